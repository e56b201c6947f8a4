#pragma once

#include "database/Database.h"
#include "report/ReportConfig.h"
#include "report/ReportData.h"
#include "report/SelectionFormula.h"

#include <QStringList>

// The data of the browser's record lists: the records of the template's first table that the
// formula selects, each with the records of the template's other tables that it refers to by key
// ("{{Client.ContactLastName}}" in a vehicle's entry).
class RecordListSource {
public:
    RecordListSource(Database db, ReportConfig config);

    // The tables the lists know, with the order they are listed in.
    static bool knowsTable(const QString& table);

    // `tables`: the template's tables, the listed one first. Throws RuntimeError.
    ReportData records(const QString& title, const QStringList& tables,
                       const SelectionFormula& formula);

private:
    Database m_db;
    ReportConfig m_config;
};
