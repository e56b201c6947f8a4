/*
 * Handles deletes and view moves of the selected lines in a quote window's detail grid, plus a
 * selection hint. A grid delete runs in three steps sharing member state.
 * dbgQuoteDetails_BeforeDelete confirms and records the count and view, the document deletes the
 * selected IDs, and dbgQuoteDetails_AfterDelete reports the count by view and resets it. The menu
 * delete and the Move To items go instead to the frame's active document. Switches in the config
 * database decide whether the delete warning and the selection hint appear.
 */
#include "quoteeditor/SelectedLineCommands.h"

#include "core/InternalError.h"
#include "core/QuoteCodes.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmGenSetting.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString kEditorModule = QStringLiteral("mdiQuoteEd");
const QString kQuoteModule = QStringLiteral("frmQuote");
// Marks a window already watched so its signals are connected once; the name differs from the
// repair template handler's, so each handler marks windows on its own.
const char* const kWatched = "selectedLineCommands";

// Reports a view code outside the four known views as an internal error, with the code in its
// text.
void ReportBadView(const QString& procedure, int view) {
    ReportInternalError(kQuoteModule, procedure,
                        QStringLiteral("'Revision' refers to a revision other than estimate, "
                                       "supplementary, sublet or adjustment, - value = '") +
                            QString::number(view) + QLatin1Char('\''),
                        InternalError::INVALID_QUOTEDETAIL_REVISION);
}

} // namespace

SelectedLineCommands::SelectedLineCommands(mdiQuoteEd& editor)
    : QObject(&editor), m_editor(editor) {
    // A null sub window is skipped; windows open before this object exists are watched by
    // AttachSelectedLineCommands.
    connect(editor.Workspace(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub)
            Watch(qobject_cast<frmQuote*>(sub->widget()));
    });
}

void SelectedLineCommands::Watch(frmQuote* quote) {
    if (!quote || quote->property(kWatched).toBool())
        return;
    quote->setProperty(kWatched, true);
    // The lambdas capture the window pointer; Qt drops these connections when either the window or
    // this object is destroyed.
    connect(quote, &frmQuote::gridDeleteRequested, this, [this, quote] { DeleteFromGrid(*quote); });
    connect(quote, &frmQuote::gridSelectionChangedByUser, this,
            [this, quote] { dbgQuoteDetails_SelChange(*quote); });
}

void SelectedLineCommands::DeleteFromGrid(frmQuote& quote) {
    // A refused or cancelled before-delete leaves the document untouched and shows nothing more.
    if (!dbgQuoteDetails_BeforeDelete(quote))
        return;
    try {
        quote.Document().DeleteLines(quote.SelectedQuoteDetailIDs());
    } catch (const RuntimeError& err) {
        // A failed delete clears the pending count so no success message can follow, and refreshes
        // menus here because after-delete is skipped.
        m_pendingDeleteCount = 0;
        ReportNonCriticalError(kQuoteModule, err,
                               QStringLiteral("dbgQuoteDetails_AfterDelete:ErrorHandler"));
        m_editor.RefreshMenus();
        return;
    }
    dbgQuoteDetails_AfterDelete();
}

bool SelectedLineCommands::dbgQuoteDetails_BeforeDelete(frmQuote& quote) {
    // Starts cancelled, so every path that does not reach a valid view refuses the delete,
    // including an empty view and an exception.
    bool cancel = true;
    m_deleteConfirmed = false;
    quote.FocusGrid();
    try {
        // With no lines in the view the delete is refused without asking.
        if (quote.ViewLineCount() > 0) {
            // The count is the selection size taken before any dialog: three selected rows give
            // "You are about to delete 3 item(s)".
            m_pendingDeleteCount = int(quote.SelectedQuoteDetailIDs().size());
            const std::shared_ptr<Database> config = m_editor.session().ConfigDB;
            const QString warning = QStringLiteral("DisplayWarningBeforeQuoteDetailDelete");
            // With no config database, or with the switch off, the delete goes ahead unasked.
            if (config && ConfigStore(*config).Flag(warning)) {
                frmGenSetting dialog(&quote);
                dialog.SetupMainCaption(
                    QStringLiteral("You are about to delete ") +
                    QString::number(m_pendingDeleteCount) + QStringLiteral(" item(s) ") +
                    QStringLiteral("from the Assessment of Work grid. This operation cannot be "
                                   "undone.\r\n\r\nProceed with delete?"));
                dialog.SetupCheckBox(QStringLiteral("Do not display this warning again"), true, 1);
                dialog.SetupCommandButton(0, QStringLiteral("&Yes"), true, true, false);
                dialog.SetupCommandButton(1, QStringLiteral("&No"), true, false, true);
                dialog.exec();
                // Closing the dialog leaves the delete unconfirmed and the switch unchanged;
                // otherwise a ticked box turns the warning off for later deletes, whichever button
                // was pressed.
                if (!dialog.GetCancelledState()) {
                    if (dialog.GetCheckBoxValue())
                        ConfigStore(*config).Save(warning, false);
                    m_deleteConfirmed = dialog.GetCommandButtonValue() == 0;
                }
            } else {
                m_deleteConfirmed = true;
            }
            if (m_deleteConfirmed) {
                // Only a known view lets the delete proceed, and that view is kept for the
                // after-delete message.
                if (IsValidView(quote.View())) {
                    cancel = false;
                    m_deleteView = quote.View();
                } else {
                    ReportBadView(QStringLiteral("dbgQuoteDetails_BeforeDelete"), quote.View());
                }
            }
        }
    } catch (const RuntimeError& err) {
        cancel = true;
        ReportNonCriticalError(kQuoteModule, err,
                               QStringLiteral("dbgQuoteDetails_BeforeDelete:ErrorHandler"));
    }
    // A refused delete must not leave a count that a later after-delete would report.
    if (cancel)
        m_pendingDeleteCount = 0;
    return !cancel;
}

void SelectedLineCommands::dbgQuoteDetails_AfterDelete() {
    // Nothing is reported when no count is pending or the delete was not confirmed.
    if (m_pendingDeleteCount <= 0 || !m_deleteConfirmed)
        return;
    QString suffix;
    // The message follows the view stored at before-delete: two estimate lines give "2 estimate
    // item(s) deleted."
    switch (m_deleteView) {
    case QuoteView::Estimate:
        suffix = QStringLiteral(" estimate item(s) deleted.");
        break;
    case QuoteView::Supplementary:
        suffix = QStringLiteral(" supplementary item(s) deleted.");
        break;
    case QuoteView::Sublet:
        suffix = QStringLiteral(" sublet item(s) deleted.");
        break;
    case QuoteView::Adjustment:
        suffix = QStringLiteral(" adjustment item(s) deleted.");
        break;
    default:
        ReportBadView(QStringLiteral("dbgQuoteDetails_AfterDelete"), m_deleteView);
        return;
    }
    // The text is built before the count is cleared; the selection is cleared and menus are
    // refreshed before the message box blocks.
    const QString text = QString::number(m_pendingDeleteCount) + suffix;
    m_editor.DeselectAll(true);
    m_editor.RefreshMenus();
    m_pendingDeleteCount = 0;
    MsgBox(text, MsgButtons::OK, MsgIcon::Information);
}

void SelectedLineCommands::dbgQuoteDetails_SelChange(frmQuote& quote) {
    quote.FocusGrid();
    try {
        const std::shared_ptr<Database> config = m_editor.session().ConfigDB;
        const QString hint = QStringLiteral("ShowMultiSelectDialog");
        // Shown while the switch is on; closing the dialog leaves it on.
        if (config && ConfigStore(*config).Flag(hint)) {
            frmGenSetting dialog(&quote);
            dialog.SetupMainCaption(
                QStringLiteral("To select multiple items in the Asessment of Work Grid ") +
                QStringLiteral(
                    "hold down the CTRL key and click on the row selectors (arrow on the left of "
                    "each row). Note that you can de-select ") +
                QStringLiteral(
                    "an item by clicking anywhere inside the grid, and edit an item by double "
                    "clicking its row selector. You can also select all of the rows in the grid "
                    "using the menu item Edit | Select all, and ") +
                QStringLiteral("deselect all of thhe selected rows in the grid using the menu item "
                               "Edit | Deselect all."));
            dialog.SetupCheckBox(QStringLiteral("Do not display this dialog again"), true, 1);
            // Button 0 gets no caption, so OK is the only labelled button.
            dialog.SetupCommandButton(0, QString(), false, false, false);
            dialog.SetupCommandButton(1, QStringLiteral("&OK"), true, true, true);
            dialog.exec();
            // Saves the inverse of the box: ticked saves false and stops the hint, unticked keeps
            // it true.
            if (!dialog.GetCancelledState())
                ConfigStore(*config).Save(hint, !dialog.GetCheckBoxValue());
        }
        // Totals are recomputed only when setting the totals caption returns nonzero.
        if (quote.SetViewTotalsFrameCaption() != 0)
            quote.UpdateTotals();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kQuoteModule, err,
                               QStringLiteral("dbgQuoteDetails_SelChange:ErrorHandler"));
    }
    // Menus are refreshed after every selection change, even after an error.
    m_editor.RefreshMenus();
}

void SelectedLineCommands::mnuDeleteItem_Click() {
    frmQuote* quote = m_editor.ActiveQuoteOrReport(QStringLiteral("mnuDeleteItem_Click"));
    if (!quote)
        return;
    const QSet<qint32> ids = quote->SelectedQuoteDetailIDs();
    // An empty selection returns before the document or the menus are touched.
    if (ids.isEmpty())
        return;
    try {
        m_editor.ActiveDocument()->RemoveLines(ids);
    } catch (const RuntimeError& err) {
        // An error numbered 3426 ends the delete without a report, and any other error is
        // reported; menus are refreshed either way.
        if (err.number() != 3426)
            ReportNonCriticalError(kEditorModule, err,
                                   QStringLiteral("mnuDeleteItem_Click:ErrorHandler"));
    }
    m_editor.RefreshMenus();
}

void SelectedLineCommands::ModifyItemType(int ViewType) {
    frmQuote* quote = m_editor.ActiveQuoteOrReport(QStringLiteral("ModifyItemType"));
    if (!quote)
        return;
    // The count is shown before the revision question.
    bool told = false;
    // MoveLines calls this with the moved count; the flag records whether it ran.
    const auto tell = [&told, ViewType](int count) {
        told = true;
        MsgBox(QString::number(count) + QStringLiteral(" item(s) moved to the ") +
                   ViewName(ViewType) + QStringLiteral(" view."),
               MsgButtons::OK, MsgIcon::Information);
    };
    try {
        const QSet<qint32> ids = quote->SelectedQuoteDetailIDs();
        if (!ids.isEmpty())
            m_editor.ActiveDocument()->MoveLines(ids, ViewType, tell);
        // When nothing was selected or MoveLines never called back, a zero count is still shown;
        // an exception skips this and is reported instead.
        if (!told)
            tell(0);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kEditorModule, err, QStringLiteral("ModifyItemType:ErrorHandler"));
    }
    m_editor.RefreshMenus();
}

void AttachSelectedLineCommands(mdiQuoteEd& editor) {
    auto* commands = new SelectedLineCommands(editor);
    editor.SetCommandHandler(QStringLiteral("mnuDeleteItem"),
                             [commands] { commands->mnuDeleteItem_Click(); });
    // Each Move To menu name paired with the view its lines go to.
    const std::pair<const char*, int> moves[] = {
        {"mnuMakeEstimate", QuoteView::Estimate},
        {"mnuMakeSublet", QuoteView::Sublet},
        {"mnuMakeAdjustment", QuoteView::Adjustment},
        {"mnuMakeSupplementary", QuoteView::Supplementary}};
    for (const auto& [name, view] : moves) {
        // Copied to a plain int for the capture, since a lambda cannot capture a structured
        // binding before C++20.
        const int code = view;
        editor.SetCommandHandler(QString::fromLatin1(name),
                                 [commands, code] { commands->ModifyItemType(code); });
    }
    // Windows already open are watched here; later ones are watched through the activation signal.
    for (frmQuote* quote : editor.QuoteWindows())
        commands->Watch(quote);
}
