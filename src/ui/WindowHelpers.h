#pragma once

#include <QRect>
#include <QString>

class QWidget;

// Closes every loaded window other than `keep` (each one's close handling runs and may refuse),
// letting events run after each. Windows meant to be destroyed when closed carry
// Qt::WA_DeleteOnClose. True when every one of them closed.
bool UnloadAllFormsExcept(QWidget* keep);
// True while UnloadAllFormsExcept closes the windows: a window that refuses the user's close
// (a progress window, say) closes then.
bool UnloadingAllForms();

// True when `window` is one of the program's loaded top-level windows (false for none).
bool IsFormInFormsCollection(const QWidget* window);

// Centres a top-level window on its screen, or with `relativeToEditor` on the quote editor frame
// (the window named "mdiQuoteEd"); a window inside the frame is centred in its workspace.
void CentreForm(QWidget* window, bool relativeToEditor);

// Makes a top-level window fit `area` (its screen's free area when none is given): shrinks it to
// the area, never below its minimum size, and moves it so that its frame lies inside, keeping
// its top-left corner, and so its title bar and buttons, on the area first.
void FitOnScreen(QWidget* window, const QRect& area = QRect());

// Waits the given seconds (fractions allowed) on the monotonic clock while letting events run.
void Delay(double seconds);

// The absolute, cleaned form of a path in the platform's notation; empty if it cannot be formed.
QString GetAbsolutePath(const QString& path);

bool FolderExists(const QString& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(const QString& path);
