#pragma once

#include "database/Relation.h"
#include "database/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The structure of a quote database at the current revision: every table with its fields and
// indexes, the relations and the saved queries, both those delivered with the database and those
// the program creates when it brings an older database up to date.
namespace TavrinSchema {

struct SavedQuery {
    QString name;
    QString sql; // in the engine's dialect
};

// "010.000".
QString currentRevision();

// Every table, in creation order; `table` throws "item not found" for another name.
QList<TableDef> tables();
TableDef table(const QString& name);

QList<Relation> relations();
Relation relation(const QString& name);

// Saved queries that come with the delivered database.
QList<SavedQuery> deliveredQueries();
// Saved queries that the program creates where they are missing.
QList<SavedQuery> programQueries();
// The reasons a new LostReason table starts with, in order.
QStringList defaultLostReasons();
// Writes them into an empty LostReason table.
void AddDefaultLostReasons(Database& db);

// Either kind by name; throws "item not found" for another name.
SavedQuery query(const QString& name);

// Default percentages of the delivered `Markup` record.
struct MarkupDefaults {
    double NewMarkup = 25;
    double NonGenuineMarkup = 20;
    double SHandMarkup = 15;
    double StandardFreight = 5;
    double InterStateFreight = 10;
};

} // namespace TavrinSchema

// Creates the delivered quote database at `path` (refused when the file exists): every table
// empty except the `Info` record at the current revision and one `Markup` record of default
// percentages, the three rate types, all indexes, relations and saved queries. The file appears
// only when it is complete; on failure returns false with the reason in `error`.
bool CreateDeliveredTavrinDatabase(const QString& path, QString* error);
