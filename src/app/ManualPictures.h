#pragma once

#include <QString>
#include <QStringList>

// Pictures of the program's windows for the manuals, taken offscreen with the sample workshop
// open: the main window, its job board and dashboard, the quote editor with the first sample quote,
// the database browser and others.
// Each is written as a PNG file named as the manuals name it ("main-window.png" ...).
namespace ManualPictures {

QStringList fileNames();

// Takes every picture into `folder` (created when missing), working in `programFolder` (a scratch
// folder that receives the sample workshop and a configuration). False with the reason in
// `error` when a window cannot be shown or a picture cannot be written.
bool take(const QString& programFolder, const QString& folder, QString* error);

// Lays the pictures of the main window, the quote editor and the browser taken into `folder` out
// as one picture of the program's main windows (the main window's bar above the other two) and
// writes it as a PNG file to `path`. False with the reason in `error`.
bool composeMainWindows(const QString& folder, const QString& path, QString* error);

} // namespace ManualPictures
