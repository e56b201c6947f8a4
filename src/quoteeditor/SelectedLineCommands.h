#pragma once

#include <QObject>
#include <QSet>

class frmQuote;
class mdiQuoteEd;

// The commands on the lines selected in a quote window's "Assessment of Work" grid: the grid's
// Delete key with its confirmation and report, Action | Selected Rows | Delete (F9) which asks
// nothing, the four Move To items, and the hint shown when the user first changes the selection.
// Lines are deleted and moved through the active quote's document, each command in one
// transaction; the window shows what the document signals.
class SelectedLineCommands : public QObject {
    Q_OBJECT
public:
    explicit SelectedLineCommands(mdiQuoteEd& editor);

    // The grid's Delete key: before-delete, the delete, after-delete.
    void DeleteFromGrid(frmQuote& quote);
    void mnuDeleteItem_Click();
    void ModifyItemType(int ViewType);
    // The user changed the grid's selection.
    void dbgQuoteDetails_SelChange(frmQuote& quote);
    // Takes the Delete key and the selection changes of the window's grid.
    void Watch(frmQuote* quote);

private:
    bool dbgQuoteDetails_BeforeDelete(frmQuote& quote);
    void dbgQuoteDetails_AfterDelete();

    mdiQuoteEd& m_editor;
    // A grid delete, from its before-delete to its after-delete.
    int m_pendingDeleteCount = 0;
    bool m_deleteConfirmed = false;
    int m_deleteView = 0;
};

// Attaches Delete and the Move To items to the frame, and the grid's Delete key and selection
// hint to each quote window opened in it; they work on the frame's session.
void AttachSelectedLineCommands(mdiQuoteEd& editor);
