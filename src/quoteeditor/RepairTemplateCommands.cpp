/*
 * Wires the save-as-template and insert-template commands into the quote editor frame, and puts
 * both on each quote window's detail grid as a context menu. Save takes the selected lines of the
 * active window's view. It asks in a loop for a name that is new or confirmed for replacement,
 * then writes the lines through RepairTemplateStore. Insert lets the user pick a template in
 * frmInsertTemplate, prices its lines with RepairTemplatePricing and adds them through the
 * window's QuoteDocument. Both commands first resolve the window through the frame and do nothing
 * without an open TavrinDB.
 */
#include "quoteeditor/RepairTemplateCommands.h"

#include "database/Database.h"
#include "quote/QuoteDocument.h"
#include "quote/RepairTemplatePricing.h"
#include "quote/RepairTemplateStore.h"
#include "quoteeditor/frmInsertTemplate.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>

namespace {

const QString kModule = QStringLiteral("mdiQuoteEd");
// Dynamic property marking a window whose grid already has the menu, so a later activation adds no
// second connection; SelectedLineCommands uses a different name, so each handler marks windows on
// its own.
const char* const kWatched = "repairTemplateCommands";
const QString kSaveCaption = QStringLiteral("Save as Template");
const QString kInsertCaption = QStringLiteral("Insert Template");

// Count with a singular or plural noun: 1 gives "1 line", 3 gives "3 lines", 0 gives "0 lines".
QString LinesText(int n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

} // namespace

RepairTemplateCommands::RepairTemplateCommands(mdiQuoteEd& editor)
    : QObject(&editor), m_editor(editor) {
    // Only later activations reach this; windows open before this object exists are watched by
    // AttachRepairTemplateCommands, and a null sub window is skipped.
    connect(editor.Workspace(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub)
            Watch(qobject_cast<frmQuote*>(sub->widget()));
    });
}

void RepairTemplateCommands::Watch(frmQuote* quote) {
    if (!quote || quote->property(kWatched).toBool())
        return;
    // Marked before the grid lookup, so a window without dbgQuoteDetails is not searched again on
    // each activation.
    quote->setProperty(kWatched, true);
    auto* grid = quote->findChild<QTableView*>(QStringLiteral("dbgQuoteDetails"));
    if (!grid)
        return;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
        // Menus are refreshed first, then the frame's own two menu actions are added, so the
        // context menu shows them in the state the Action menu has; the menu lives on the stack
        // and exec blocks until it closes.
        m_editor.RefreshMenus();
        QMenu menu(grid);
        menu.setObjectName(QStringLiteral("mnuGridContext"));
        menu.addAction(m_editor.MenuItem(QStringLiteral("mnuSaveTemplateQuoteEd")));
        menu.addAction(m_editor.MenuItem(QStringLiteral("mnuInsertTemplateQuoteEd")));
        menu.exec(grid->viewport()->mapToGlobal(at));
    });
}

void RepairTemplateCommands::mnuSaveTemplateQuoteEd_Click() {
    frmQuote* quote = m_editor.ActiveQuoteOrReport(QStringLiteral("mnuSaveTemplateQuoteEd_Click"));
    if (!quote)
        return;
    try {
        const std::shared_ptr<Database> db = m_editor.session().TavrinDB;
        if (!db || !db->isOpen())
            return;
        // Lines are taken in the document's order for the view shown, keeping only those whose
        // detail ID is selected, so a selected ID outside the view contributes nothing.
        const QSet<qint32> ids = quote->SelectedQuoteDetailIDs();
        QList<RepairTemplateLine> lines;
        for (const QuoteLine& line : quote->Document().lines(quote->View()))
            if (ids.contains(line.quoteDetailId))
                lines.append(RepairTemplateLine::fromQuoteLine(line));
        if (lines.isEmpty()) {
            MsgBox(QStringLiteral("Select the lines to save as a template in the Assessment of "
                                  "Work grid first."),
                   MsgButtons::OK, MsgIcon::Information, kSaveCaption);
            return;
        }
        RepairTemplateStore store(*db);
        QString name;
        // Asks until a name is accepted; each round offers the last typed name so a rejected one
        // can be corrected rather than retyped, and cancelling the prompt leaves without saving.
        for (;;) {
            const std::optional<QString> typed = Prompter::instance().input(
                QStringLiteral("Name of the template for the ") + LinesText(int(lines.size())) +
                    QStringLiteral(" selected:"),
                kSaveCaption, name);
            if (!typed)
                return;
            name = typed->trimmed();
            // Length is checked after trimming, so "  Door  " counts as 4 characters and blank
            // input is rejected.
            if (name.isEmpty() || name.size() > RepairTemplateStore::kNameSize) {
                MsgBox(QStringLiteral("A template name has 1 to %1 characters.")
                           .arg(RepairTemplateStore::kNameSize),
                       MsgButtons::OK, MsgIcon::Warning, kSaveCaption);
                continue;
            }
            // Any answer but Yes to the replace question goes back to the prompt instead of
            // saving.
            if (store.find(name) &&
                MsgBox(QStringLiteral("A template named '") + name +
                           QStringLiteral("' already exists. Replace it?"),
                       MsgButtons::YesNo, MsgIcon::Question, kSaveCaption, 2) != MsgAnswer::Yes)
                continue;
            break;
        }
        // Reached only with a valid name that is new or confirmed for replacement.
        store.save(name, lines);
        m_editor.SetStatusText(QStringLiteral("Template '") + name + QStringLiteral("' saved (") +
                               LinesText(int(lines.size())) + QStringLiteral(")."));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("mnuSaveTemplateQuoteEd_Click:ErrorHandler"));
    }
}

void RepairTemplateCommands::mnuInsertTemplateQuoteEd_Click() {
    frmQuote* quote =
        m_editor.ActiveQuoteOrReport(QStringLiteral("mnuInsertTemplateQuoteEd_Click"));
    if (!quote)
        return;
    try {
        const std::shared_ptr<Database> db = m_editor.session().TavrinDB;
        if (!db || !db->isOpen())
            return;
        RepairTemplateStore store(*db);
        // Checked before the dialog opens, so an empty store gives a hint instead of an empty
        // choice.
        if (store.list().isEmpty()) {
            MsgBox(QStringLiteral("There are no templates yet. Select lines of a quote and use "
                                  "Action | Save as Template to make one."),
                   MsgButtons::OK, MsgIcon::Information, kInsertCaption);
            return;
        }
        qint32 templateId = 0;
        QString name;
        {
            frmInsertTemplate dialog(quote);
            if (!dialog.SetInterfaceData(&store))
                return;
            dialog.exec();
            if (!dialog.GetInterfaceData(templateId, name))
                return;
        }
        QuoteDocument& document = quote->Document();
        // Filled by store.lines with the names of the rate types the template's lines use, then
        // handed on to InsertLines.
        QHash<qint32, QString> rateTypeNames;
        // Prices come from the quote's ID, the view shown and its RateClass field; lines that get
        // no price are listed in unpriced.
        const RepairTemplatePricing::Priced priced = RepairTemplatePricing::price(
            *db, store.lines(templateId, &rateTypeNames), document.quoteId(), quote->View(),
            document.field(QStringLiteral("RateClass")).toString());
        // With nothing to insert the command ends silently.
        if (priced.lines.isEmpty())
            return;
        const QuoteDocument::LinesInsert inserted =
            document.InsertLines(priced.lines, rateTypeNames);
        // A refused line stops the whole template and shows the document's refusal text; any other
        // failure is reported as runtime error -1.
        if (inserted.failure == QuoteDocument::LineFailure::Refused) {
            MsgBox(QStringLiteral("The template '") + name +
                       QStringLiteral("' was not inserted: the line '") + inserted.name +
                       QStringLiteral("' is refused. ") + inserted.refusal,
                   MsgButtons::OK, MsgIcon::Warning, kInsertCaption);
            return;
        }
        if (!inserted.ok()) {
            ReportNonCriticalError(kModule,
                                   RuntimeError(-1,
                                                QStringLiteral("error adding the template line '") +
                                                    inserted.name + QLatin1Char('\''),
                                                kModule),
                                   QStringLiteral("mnuInsertTemplateQuoteEd_Click:ErrorHandler"));
            return;
        }
        // Totals are updated only after a successful insert, and the status shows the count the
        // document reports as added.
        quote->UpdateTotals();
        m_editor.SetStatusText(QStringLiteral("Template '") + name +
                               QStringLiteral("' inserted (") + LinesText(inserted.added) +
                               QStringLiteral(")."));
        if (!priced.unpriced.isEmpty())
            MsgBox(QStringLiteral("These lines were inserted with a price of zero; enter their "
                                  "prices:\n\n") +
                       priced.unpriced.join(QLatin1Char('\n')),
                   MsgButtons::OK, MsgIcon::Information, kInsertCaption);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("mnuInsertTemplateQuoteEd_Click:ErrorHandler"));
    }
    // Returns inside the try skip this refresh, so it runs only after a full insert or a caught
    // error.
    m_editor.RefreshMenus();
}

void AttachRepairTemplateCommands(mdiQuoteEd& editor) {
    // The constructor parents the object to the editor, which therefore owns it; the handlers hold
    // the raw pointer.
    auto* commands = new RepairTemplateCommands(editor);
    editor.SetCommandHandler(QStringLiteral("mnuSaveTemplateQuoteEd"),
                             [commands] { commands->mnuSaveTemplateQuoteEd_Click(); });
    editor.SetCommandHandler(QStringLiteral("mnuInsertTemplateQuoteEd"),
                             [commands] { commands->mnuInsertTemplateQuoteEd_Click(); });
    // Windows already open are watched here, since the activation signal covers only later ones.
    for (frmQuote* quote : editor.QuoteWindows())
        commands->Watch(quote);
}
