/*
 * Implements the quote editor's Print, Print Preview and Options commands.
 * AttachQuoteOutputCommands binds the menu names to handlers; both print commands run PrintQuote
 * with a different destination, which runs the editor's save step, numbers the lines through the
 * quote document and hands them with a selection formula to the report engine. The template and
 * formula follow the editor's QuotePrintOptions, which the Options dialog sets along with
 * QuoteShowCostAndMarkup.
 */
#include "quoteeditor/QuoteOutputCommands.h"

#include "core/InternalError.h"
#include "core/ProgramFolder.h"
#include "core/QuoteCodes.h"
#include "core/RuntimeError.h"
#include "printing/PrintCrystalReport.h"
#include "printing/ReportEngine.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/frmQuoteEditorOptions.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/Session.h"
#include "ui/frmPdfViewer.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
const QString kModule = QStringLiteral("mdiQuoteEd");

// The preview's Email: the editor's own e-mail command on the quote the preview shows.
void EmailPreviewedQuote(mdiQuoteEd* editor, frmQuote* quote) {
    // Either pointer is null when its window was closed after the preview opened, since PrintQuote
    // passes QPointers.
    if (!editor || !quote) {
        MsgBox(QStringLiteral("The quote shown here is no longer open in the Quote Editor. Open "
                              "it again to e-mail it."),
               MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // Activating the quote's sub-window first makes the e-mail menu command act on this quote.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(quote->parentWidget()))
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    if (QAction* email = editor->MenuItem(QStringLiteral("mnuEmailQuoteEd")))
        email->trigger();
}
} // namespace

QString AddQuoteDetailSectionsToQuoteReportSelectionFormula(int quotePrintOptions) {
    // Zero options is reported as an internal error and yields only ")".
    if (quotePrintOptions == 0) {
        ReportInternalError(kModule,
                            QStringLiteral("AddQuoteDetailSectionsToQuoteReportSelectionFormula"),
                            QStringLiteral("No sections specified for quote output."),
                            InternalError::PRINT_QUOTE_NO_SECTIONS_SPECIFIED);
        return QStringLiteral(")");
    }
    QStringList terms;
    // Example: with the Estimate and Supplementary bits set, the result is " AND (
    // {QuoteDetail.Revision} = E OR  {QuoteDetail.Revision} = S)", E and S being those views'
    // codes.
    for (int view :
         {QuoteView::Estimate, QuoteView::Sublet, QuoteView::Supplementary, QuoteView::Adjustment})
        if (quotePrintOptions & ViewOutputBit(view))
            terms.append(QStringLiteral(" {QuoteDetail.Revision} = ") + QString::number(view));
    return QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

void PrintQuote(mdiQuoteEd& editor, Session& session, int destination) {
    frmQuote* quote = editor.ActiveQuoteOrReport(QStringLiteral("PrintQuote"));
    if (!quote)
        return;
    try {
        // Runs the editor's save step first; when CancelUnload then reports true, nothing prints.
        editor.imgSaveAddQuote_MouseUp();
        if (quote->CancelUnload())
            return;
        if (!session.TavrinDB)
            return;
        quote->NoteOpenSuggestions();
        // The report prints the lines just numbered instead of reading them again.
        QuoteDocument::NumberedLines numbered = editor.ActiveDocument()->AssignSectionPrintFields();
        ReportInternalFaults(numbered.faults);

        const QString number = quote->QuoteNumberText();
        QString templateName;
        QString selection = QStringLiteral("{Quote.QuoteID}=") + number;
        // Value 1 uses QUOTE.RPT limited to Revision 0; value 0 is only reported through the
        // formula builder; any other value uses QUOINV.RPT with a Revision term for each chosen
        // section.
        if (editor.QuotePrintOptions == 1) {
            templateName = QStringLiteral("QUOTE.RPT");
            selection += QStringLiteral(" AND {QuoteDetail.Revision}=") + QStringLiteral(" 0");
        } else {
            if (editor.QuotePrintOptions == 0) {
                AddQuoteDetailSectionsToQuoteReportSelectionFormula(0);
                return;
            }
            templateName = QStringLiteral("QUOINV.RPT");
            selection +=
                AddQuoteDetailSectionsToQuoteReportSelectionFormula(editor.QuotePrintOptions);
        }
        ReportEngine rptQuote;
        rptQuote.Options.insert(QStringLiteral("showCost"), editor.QuoteShowCostAndMarkup);
        rptQuote.QuoteLines.insert(quote->QuoteID(), std::move(numbered.lines));
        rptQuote.AddOpenDatabase(*session.TavrinDB);
        rptQuote.DocumentName =
            frmPdfViewer::DocumentFileName(QStringLiteral("Quote"), number, quote->OwnerText());
        // The QPointers let the preview's Email button tell when the editor or the quote has since
        // been closed.
        rptQuote.EmailDocument = [frame = QPointer<mdiQuoteEd>(&editor),
                                  shown = QPointer<frmQuote>(quote)](QWidget*) {
            EmailPreviewedQuote(frame, shown);
        };
        if (session.ConfigDB)
            rptQuote.AddOpenDatabase(*session.ConfigDB);
        PrintCrystalReport(
            quote, rptQuote, ProgramFolder::filePath(templateName), destination, selection,
            StandardDataFiles(templateName, session.TavrinDBName, session.ConfigDBName),
            std::nullopt, std::nullopt,
            editor.findChild<QLabel*>(QStringLiteral("StatusBarPanel1")));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("PrintQuote:ErrorHandler"));
    }
}

void mnuOptionsQuoteEd_Click(mdiQuoteEd& editor, Session& session) {
    frmQuoteEditorOptions dialog([&session] { return session.IsShuttingDown; }, &editor);
    // Hide-on-unload keeps the dialog's values readable after exec returns; it is switched off
    // again at the end.
    dialog.SetHideOnUnload(true);
    dialog.SetInterfaceData(editor.QuotePrintOptions, editor.QuoteShowCostAndMarkup);
    dialog.exec();
    int cancelFlag = 0;
    // Starts from the current options so they stand if GetInterfaceData leaves the value
    // untouched; a cancel flag of -1 keeps both settings unchanged.
    int options = editor.QuotePrintOptions;
    dialog.GetInterfaceData(cancelFlag, options);
    if (cancelFlag != -1) {
        editor.QuotePrintOptions = options;
        editor.QuoteShowCostAndMarkup = dialog.ShowCostAndMarkup();
    }
    dialog.SetHideOnUnload(false);
}

void AttachQuoteOutputCommands(mdiQuoteEd& editor, Session& session) {
    // Handlers capture raw pointers, so the editor and session must outlive the commands.
    mdiQuoteEd* frame = &editor;
    Session* s = &session;
    editor.SetCommandHandler(QStringLiteral("mnuPrintQuoteEd"),
                             [frame, s] { PrintQuote(*frame, *s, ReportEngine::ToPrinter); });
    editor.SetCommandHandler(QStringLiteral("mnuPrintPreviewQuoteEd"),
                             [frame, s] { PrintQuote(*frame, *s, ReportEngine::ToWindow); });
    editor.SetCommandHandler(QStringLiteral("mnuOptionsQuoteEd"),
                             [frame, s] { mnuOptionsQuoteEd_Click(*frame, *s); });
}
