#pragma once

#include <QString>

// False when the desktop has no program set up for the file's type: its opener would then start,
// find nothing and say nothing. True when that cannot be told.
bool DesktopHasProgramFor(const QString& path);
