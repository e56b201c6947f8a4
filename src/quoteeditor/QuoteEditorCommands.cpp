#include "quoteeditor/QuoteEditorCommands.h"

#include "core/ErrorReporter.h"
#include "core/QuoteCodes.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "quoteeditor/QuoteOutputCommands.h"
#include "quoteeditor/frmEditQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"
#include "ui/Session.h"

#include <QApplication>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

Session*& EditorSession() {
    static Session* session = nullptr;
    return session;
}

QPointer<mdiQuoteEd>& Frame() {
    static QPointer<mdiQuoteEd> frame;
    return frame;
}

// Named, so a part attaching its commands twice replaces its own step.
std::vector<std::pair<QString, std::function<void(mdiQuoteEd&)>>>& SetUps() {
    static std::vector<std::pair<QString, std::function<void(mdiQuoteEd&)>>> setUps;
    return setUps;
}

struct StatusList {
    const char* caption;
    const char* infoText;
    const char* infoField;
};
const StatusList kLists[] = {
    {"Current (Estimated) Jobs", "Quotation date and time:", "Date"},
    {"Current (Authorised) Jobs", "Authorisation date and time:", "AuthDate"},
    {"Outstanding (Invoiced) Accounts", "Invoice date and time:", "InvoiceDate"},
    {"Paid Accounts", "Settlement date and time:", "PaidDate"}};

// The View menu's lists of the editor frame.
const std::pair<const char*, int> kListCommands[] = {
    {"mnuEstimatedJobsQuoteEd", JobStatus::Quoted},
    {"mnuAuthorisedJobsQuoteEd", JobStatus::Authorised},
    {"mnuInvoicedAccountsQuoteEd", JobStatus::Invoiced},
    {"mnuPaidAccountsQuoteEd", JobStatus::Paid}};

} // namespace

void SetQuoteEditorSession(Session& session) {
    EditorSession() = &session;
}

mdiQuoteEd* QuoteEditor() {
    return Frame().data();
}

mdiQuoteEd* ShowQuoteEditor() {
    if (!Frame()) {
        auto* frame = new mdiQuoteEd(*EditorSession());
        Frame() = frame;
        AttachQuoteOutputCommands(*frame, *EditorSession());
        for (const auto& command : kListCommands) {
            const int status = command.second;
            frame->SetCommandHandler(QString::fromLatin1(command.first),
                                     [status] { ViewQuoteList(status); });
        }
        for (const auto& [name, setUp] : SetUps())
            setUp(*frame);
        if (!frame->MDIForm_Load())
            return nullptr;
    }
    Frame()->showMaximized();
    Frame()->raise();
    Frame()->activateWindow();
    return Frame().data();
}

void ViewQuoteList(const QString& Caption, int LoStatus, int HiStatus, const QString& InfoText,
                   const QString& InfoField) {
    try {
        frmEditQuote finder(*EditorSession(), QApplication::activeWindow());
        finder.SetInterfaceData(LoStatus, HiStatus, InfoText, InfoField);
        finder.setWindowTitle(Caption);
        finder.exec();
        const frmEditQuote::Result result = finder.GetInterfaceData();
        if (result.CancelFlag == 0) {
            if (mdiQuoteEd* editor = ShowQuoteEditor())
                editor->EditQuote(result.QuoteID);
        }
        QApplication::processEvents();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(QStringLiteral("modTavrinProcs"), err,
                               QStringLiteral("ViewQuoteList:ErrorHandler"));
    }
}

void ViewQuoteList(int status) {
    if (status < JobStatus::Quoted || status > JobStatus::Paid)
        return;
    const StatusList& l = kLists[status];
    ViewQuoteList(QString::fromLatin1(l.caption), status, status, QString::fromLatin1(l.infoText),
                  QString::fromLatin1(l.infoField));
}

void AddQuoteEditorSetUp(const QString& name, std::function<void(mdiQuoteEd&)> setUp) {
    for (auto& [existing, step] : SetUps()) {
        if (existing == name) {
            step = std::move(setUp);
            return;
        }
    }
    SetUps().emplace_back(name, std::move(setUp));
}

void AttachQuoteEditor(frmQMain& main, Session& session) {
    SetQuoteEditorSession(session);
    main.SetCommandHandler(QStringLiteral("mnuQuoteQMain"), [] { ShowQuoteEditor(); });
    main.SetViewQuoteListHandler(
        [](const QString& caption, int lo, int hi, const QString& infoText,
           const QString& infoField) { ViewQuoteList(caption, lo, hi, infoText, infoField); });
}
