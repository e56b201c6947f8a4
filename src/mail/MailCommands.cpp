/*
 * Wires the quote editor's e-mail commands to a mail session that is rebuilt each time a command
 * runs. MailSessionOf returns a source that copies the main window's databases, names and program
 * folder into a fresh MailSession on every call, and every session it returns shares one
 * MailPassword. AttachMailCommands registers handlers on each editor frame; each handler calls
 * that source and passes the result to EmailQuote, SetEmailPassword or the link-objects dialog.
 * EmailQuote saves the active quote, gathers its linked files, chooses a report template and
 * selection formula, and hands the request to EmailCrystalReport.
 */
#include "mail/MailCommands.h"

#include "core/FileHelpers.h"
#include "core/ProgramFolder.h"
#include "database/Database.h"
#include "mail/EmailCrystalReport.h"
#include "mail/MailConfig.h"
#include "mail/frmPassword.h"
#include "mailtransport/MailPassword.h"
#include "photographs/LinkedObjects.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/QuoteOutputCommands.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "report/ExportFormat.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"
#include "ui/ErrorReporter.h"

#include <QDir>
#include <QLabel>
#include <QPointer>

namespace {
// Module name given to the error reporter for failures in this file.
const QString kModule = QStringLiteral("mdiQuoteEd");

// The quote's linked files that can be attached; a warning for each one that cannot.
QString LinkedAttachments(const QuoteDocument& document, Prompter& prompts) {
    // Read before any message: the quote window may close while one is shown.
    const QStringList links = document.linkedObjects();
    QStringList files;
    for (const QString& stored : links) {
        if (stored.isEmpty())
            continue;
        const QString shortPath = GetShortPath(stored);
        if (FileExists(stored) && !shortPath.isEmpty() && FileExists(shortPath)) {
            files << shortPath;
            continue;
        }
        prompts.message({QStringLiteral("Warning: the linked object '") +
                             QDir::toNativeSeparators(stored) +
                             QStringLiteral("' was not found and cannot be automatically attached "
                                            "to this Email. \n\nNote: you can attach additional "
                                            "files manually in the Email Details dialog."),
                         kProgramCaption, MsgIcon::Information});
    }
    return files.join(QLatin1Char(';'));
}
} // namespace

void EmailQuote(mdiQuoteEd& editor, const MailSession& session) {
    // The QPointer becomes null if the quote window is destroyed while it is being saved or while
    // a message is shown, so it is tested again after each such step.
    QPointer<frmQuote> quote = editor.ActiveQuoteOrReport(QStringLiteral("EmailQuote"));
    if (!quote)
        return;
    try {
        // Saves first so the report is built from the stored record; the guard below then stops if
        // saving closed the window, if CancelUnload is set or if either database is missing.
        editor.imgSaveAddQuote_MouseUp();
        if (quote && !quote->CancelUnload() && session.QuoteDB && session.ConfigDB) {
            quote->ReloadQuoteRecord();
            quote->NoteOpenSuggestions();
            QuoteDocument& document = quote->Document();
            // Section print numbers are assigned before the report is built; any faults go to the
            // internal-fault reporter and do not stop the send.
            ReportInternalFaults(document.AssignSectionPrintFields().faults);
            EmailReportRequest request;
            request.CallingForm = &editor;
            // The id keeps a leading space: for quote 42 with print option 1 the formula becomes
            // "{Quote.QuoteID}= 42 AND {QuoteDetail.Revision}= 0".
            const QString quoteId = QLatin1Char(' ') + QString::number(document.quoteId());
            request.Attachments = LinkedAttachments(document, session.prompts());
            if (!quote)
                return;

            request.SelectionFormula = QStringLiteral("{Quote.QuoteID}=") + quoteId;
            QString templateName;
            if (editor.QuotePrintOptions == 1) {
                templateName = QStringLiteral("QUOTE.RPT");
                request.SelectionFormula +=
                    QStringLiteral(" AND {QuoteDetail.Revision}=") + QStringLiteral(" 0");
            } else if (editor.QuotePrintOptions == 0) {
                AddQuoteDetailSectionsToQuoteReportSelectionFormula(0);
                return;
            } else {
                templateName = QStringLiteral("QUOINV.RPT");
                request.SelectionFormula +=
                    AddQuoteDetailSectionsToQuoteReportSelectionFormula(editor.QuotePrintOptions);
            }
            // A null format setting falls back to the text export code; the template name is then
            // adjusted for that format and resolved inside the program folder.
            const QVariant format = MailConfig::Read(*session.ConfigDB).QuoteExportFormat;
            templateName = ExportFormat::templateFor(
                templateName, format.isNull() ? ExportCode::Text : format.toInt());
            request.ReportFileName = QDir(session.ProgramFolder).filePath(templateName);
            request.ReportKind = QStringLiteral("Quote");
            request.DataFiles =
                StandardDataFiles(templateName, session.QuoteDBName, session.ConfigDBName);
            request.Quote = MailedQuoteOf(*quote);
            request.StatusPanel = editor.findChild<QLabel*>(QStringLiteral("StatusBarPanel1"));
            EmailCrystalReport(session, request);
        }
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("EmailQuote:ErrorHandler"));
    }
    // Focus goes back only when the quote still exists and is still the editor's active one.
    if (quote && editor.ActiveQuote() == quote)
        quote->setFocus();
}

void SetEmailPassword(mdiQuoteEd& editor, const MailSession& session) {
    // Without a password holder there is nowhere to keep the value, so the dialog is not shown.
    if (!session.Password)
        return;
    frmPassword dialog(session.prompts(), &editor);
    dialog.exec();
    if (dialog.Cancelled())
        return;
    QString text = dialog.Password();
    session.Password->set(text);
}

void AttachMailCommands(QuoteEditorHost& editors, MailSessionSource session) {
    // Each handler captures the frame and the session source, so the session is built when the
    // menu item is chosen, not when the frame opens.
    editors.AddSetUp(QStringLiteral("mail"), [session](mdiQuoteEd& editor) {
        mdiQuoteEd* frame = &editor;
        editor.SetCommandHandler(QStringLiteral("mnuEmailQuoteEd"),
                                 [frame, session] { EmailQuote(*frame, session()); });
        editor.SetCommandHandler(QStringLiteral("mnuSetEmailPasswordQuoteEd"),
                                 [frame, session] { SetEmailPassword(*frame, session()); });
        editor.SetCommandHandler(QStringLiteral("mnuLinkObjectsQuoteEd"), [frame, session] {
            mnuPhotosQuoteEd_Click(*frame, session().prompts());
        });
    });
}

MailSessionSource MailSessionOf(frmQMain& main,
                                std::function<QString(int tab, QWidget* parent)> pickEmailAddress) {
    // The password is created once for each source; every session it returns points at the same
    // MailPassword, which lives as long as any copy of the lambda does. The main window is
    // captured by reference, so it must outlive the source.
    const auto password = std::make_shared<MailPassword>();
    return [&main, password, pickEmailAddress = std::move(pickEmailAddress)] {
        const AppState& state = main.State();
        MailSession mail;
        mail.QuoteDB = state.TavrinDB;
        mail.ConfigDB = state.ConfigDB;
        mail.QuoteDBName = state.TavrinDBName;
        mail.ConfigDBName = state.ConfigDBName;
        mail.ProgramFolder = ProgramFolder::path();
        mail.prompter = &Prompter::instance();
        mail.Password = password.get();
        mail.PickEmailAddress = pickEmailAddress;
        return mail;
    };
}

EmailReportFunction JobDocumentMailer(MailSessionSource session, QuoteEditorHost& editors) {
    return [session = std::move(session),
            &editors](QWidget* callingForm, const QString& reportFileName,
                      const QString& selectionFormula, const QString& reportKind,
                      const QList<DataFileRange>& dataFiles, QLabel* statusPanel) {
        // The host's current frame is looked up when a document is sent, not when the mailer is
        // made.
        return EmailJobDocument(session(), editors.Current(), callingForm, reportFileName,
                                selectionFormula, reportKind, dataFiles, statusPanel);
    };
}
