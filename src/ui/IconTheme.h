#pragma once

#include <QIcon>
#include <QStringList>

// Icons by their freedesktop names. The desktop's theme gives them when it has every icon the
// program uses; otherwise the program's own theme, kept in its resources, gives them all, so the
// toolbars never mix two styles or show a blank button.
namespace IconTheme {

// "tavrin": the theme in the resources.
QString fallbackName();
// The names of the icons the program uses (every icon of its own theme).
QStringList iconNames();
// Chooses the theme as above. Call once the application object exists.
void install();
// The program's own icon: from the desktop's theme when installed there, else the resources.
QIcon applicationIcon();

} // namespace IconTheme
