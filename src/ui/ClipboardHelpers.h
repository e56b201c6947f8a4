#pragma once

#include <QString>

class QAction;
class QObject;
class QWidget;

// Cut, Copy, Paste and Delete on the control that has the focus: line edits, multi-line text
// boxes, combo boxes (editable or not), list and tree views and table views, plain or over a
// record-bound model. Each helper returns -1 (True) when the command applies to that control and
// carries it out only when doIt is true, so a call with doIt false only asks. Any other control,
// or none focused, gives 0 (False).

// Copies the selection (a combo's or a list's chosen item, a table's selected cells as
// tab-separated rows) as plain text. Password boxes are never copied.
int Clip_Copy(bool doIt);
// Deletes the selection, or the character after the caret, without touching the clipboard; in a
// table, clears the selected cells. Nothing to delete, or a read-only control: False.
int Clip_Cut(bool doIt);
// Clip_Copy and, when that applied, Clip_Cut; the result of the last one called.
int Clip_CutToClipboard(bool doIt);
// Pastes the clipboard's plain text over the selection or at the caret. The caret stays where it
// was unless the text was appended at the end, which moves it to the end. In a table, tab- and
// line-separated text fills the cells from the first selected one.
int Clip_Paste(bool doIt);
// Pastes the given text as Clip_Paste pastes the clipboard's, leaving the clipboard alone.
int PasteTextIntoActiveControl(const QString& text, bool doIt);

// Enables each given action (null ones are skipped) when its command applies now: cut by
// Clip_CutToClipboard, copy by Clip_Copy, paste by Clip_Paste (also with an empty clipboard),
// delete by Clip_Cut.
void EnableEditMenuItems(QAction* cutItem, QAction* copyItem, QAction* pasteItem,
                         QAction* deleteItem = nullptr);

// The first object (control or action) under the window named `name`; null for an empty name or
// no match.
QObject* FindControlOnFormByName(QWidget* window, const QString& name);
