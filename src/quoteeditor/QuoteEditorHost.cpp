/*
 * Owns the single quote editor frame, building it on first Show and bringing it forward on later
 * calls. Building the frame attaches the output commands, the four View list commands and every
 * named set-up step, then loads it. OpenQuote and the View lists both go through Show, so a quote
 * is always opened in that one frame. The status lists use frmFindQuote, and a chosen quote opens
 * in the editor.
 */
#include "quoteeditor/QuoteEditorHost.h"

#include "core/QuoteCodes.h"
#include "quoteeditor/QuoteOutputCommands.h"
#include "quoteeditor/frmFindQuote.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/ErrorReporter.h"
#include "ui/Session.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

struct StatusList {
    const char* caption;
    const char* infoText;
    const char* infoField;
};
// ViewQuoteList(int) indexes this array by the status code itself, so its entries must stay in the
// order of the codes from Quoted to Paid.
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

QuoteEditorHost::QuoteEditorHost(Session& session, QObject* parent)
    : QObject(parent), m_session(session) {}

QuoteEditorHost::~QuoteEditorHost() {
    // The QPointer turns null if the frame was already destroyed elsewhere, and deleting null does
    // nothing.
    delete m_frame.data();
}

mdiQuoteEd* QuoteEditorHost::Current() const {
    return m_frame.data();
}

mdiQuoteEd* QuoteEditorHost::Show() {
    // Set-up runs only while a frame is being built. A step added after the frame exists reaches
    // only a frame built later.
    if (!m_frame) {
        auto* frame = new mdiQuoteEd(m_session);
        m_frame = frame;
        AttachQuoteOutputCommands(*frame, m_session);
        for (const auto& command : kListCommands) {
            const int status = command.second;
            frame->SetCommandHandler(QString::fromLatin1(command.first),
                                     [this, status] { ViewQuoteList(status); });
        }
        for (const auto& [name, setUp] : m_setUps)
            setUp(*frame);
        // If the frame fails to load, null is returned and the frame is not shown.
        if (!frame->MDIForm_Load())
            return nullptr;
    }
    m_frame->showMaximized();
    m_frame->raise();
    m_frame->activateWindow();
    return m_frame.data();
}

mdiQuoteEd* QuoteEditorHost::OpenQuote(qint32 quoteId) {
    mdiQuoteEd* editor = Show();
    if (!editor)
        return nullptr;
    // A window already showing the quote is activated through its sub-window instead of being
    // opened a second time.
    for (frmQuote* quote : editor->QuoteWindows()) {
        if (quote->QuoteID() == quoteId) {
            editor->Workspace()->setActiveSubWindow(
                qobject_cast<QMdiSubWindow*>(quote->parentWidget()));
            return editor;
        }
    }
    editor->EditQuote(quoteId);
    return editor;
}

void QuoteEditorHost::AddSetUp(const QString& name, SetUp setUp) {
    // A step replaced under an existing name keeps its original place in the running order.
    for (auto& [existing, step] : m_setUps) {
        if (existing == name) {
            step = std::move(setUp);
            return;
        }
    }
    m_setUps.emplace_back(name, std::move(setUp));
}

void QuoteEditorHost::ViewQuoteList(const QString& Caption, int LoStatus, int HiStatus,
                                    const QString& InfoText, const QString& InfoField) {
    try {
        frmFindQuote finder(m_session, QApplication::activeWindow());
        finder.SetInterfaceData(LoStatus, HiStatus, InfoText, InfoField);
        finder.setWindowTitle(Caption);
        finder.exec();
        const frmFindQuote::Result result = finder.GetInterfaceData();
        // Only a CancelFlag of 0 opens the chosen quote, and nothing opens if the editor fails to
        // load.
        if (result.CancelFlag == 0) {
            if (mdiQuoteEd* editor = Show())
                editor->EditQuote(result.QuoteID);
        }
        QApplication::processEvents();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(QStringLiteral("modTavrinProcs"), err,
                               QStringLiteral("ViewQuoteList:ErrorHandler"));
    }
}

void QuoteEditorHost::ViewQuoteList(int status) {
    // Codes outside Quoted to Paid are ignored without a message. A valid status is passed as both
    // the low and the high bound.
    if (status < JobStatus::Quoted || status > JobStatus::Paid)
        return;
    const StatusList& l = kLists[status];
    ViewQuoteList(QString::fromLatin1(l.caption), status, status, QString::fromLatin1(l.infoText),
                  QString::fromLatin1(l.infoField));
}
