#pragma once

#include <QObject>

class frmQuote;
class mdiQuoteEd;

// Repair templates in the quote editor: Action | Save as Template... stores the lines selected in
// the active quote window under a name (asking before it replaces a template of that name), and
// Action | Insert Template... adds a template's lines to the view shown, priced from the current
// catalogue and the quote's rate class, through the quote's document. Both are on the grid's
// context menu too.
class RepairTemplateCommands : public QObject {
    Q_OBJECT
public:
    explicit RepairTemplateCommands(mdiQuoteEd& editor);

    void mnuSaveTemplateQuoteEd_Click();
    void mnuInsertTemplateQuoteEd_Click();
    // Gives the window's grid the context menu with both commands.
    void Watch(frmQuote* quote);

private:
    mdiQuoteEd& m_editor;
};

// Attaches both commands to the frame and the context menu to each quote window opened in it.
void AttachRepairTemplateCommands(mdiQuoteEd& editor);
