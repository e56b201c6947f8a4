#pragma once

#include "core/ProgramFolder.h"

#include <QStringList>

// The report templates delivered with the program, written into a new program folder.
class ReportTemplates {
public:
    static QStringList names();
    static QList<ProgramFolder::DeliveredFile> DeliveredFiles();
};
