#pragma once

#include "core/ProgramFolder.h"

#include <QList>
#include <QString>
#include <QStringList>

// The files installed with the program (the manuals): in share/orlenta-tavrin beside the folder
// that holds the program, so an installed program and one run from its build folder both find
// them.
namespace InstalledData {

// "<folder of the program>/../share/orlenta-tavrin".
QString folder();

// The manuals, by the names the program opens them under.
QStringList manualNames();

// Delivered files copied from the installed data, for those of `names` that are installed (a
// missing one is left out, so the program still starts and says so when it is asked for).
QList<ProgramFolder::DeliveredFile> deliveredFiles(const QStringList& names);

} // namespace InstalledData
