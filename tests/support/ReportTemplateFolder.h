#pragma once

#include "core/ProgramFolder.h"
#include "report/ReportTemplates.h"

#include <QDir>
#include <gtest/gtest.h>

// Makes the folder the program folder and writes the delivered report templates into it. For
// test programs that link the report library.
inline testing::AssertionResult SeedReportTemplates(const QString& folder) {
    ProgramFolder::setPath(folder);
    QString error;
    for (const ProgramFolder::DeliveredFile& file : ReportTemplates::DeliveredFiles())
        if (!file.create(QDir(folder).filePath(file.name), &error))
            return testing::AssertionFailure() << error.toStdString();
    return testing::AssertionSuccess();
}
