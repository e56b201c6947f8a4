#pragma once

#include <QString>

// Opens a file with the program the desktop associates with it. A file that no program opens is
// reported (handler "OpenDocument:ErrorHandler") and gives false.
bool OpenDocument(const QString& path);
