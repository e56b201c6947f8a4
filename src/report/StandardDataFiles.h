#pragma once

#include <QList>
#include <QString>

// The slots of a template's tables that read one database file.
struct DataFileRange {
    int FirstTable = -1; // a negative value ends the list
    int LastTable = -1;
    QString DatabasePath;
};

// The data-file binding of a delivered template: quote database slots, configuration slot and
// quote database slots as each template's table list needs them. Empty for an unknown name.
QList<DataFileRange> StandardDataFiles(const QString& templateName, const QString& quoteDbPath,
                                       const QString& configDbPath);
