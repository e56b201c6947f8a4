#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Database;

// Find Record of the browser: the field entries the query builder offers for a tab, and the
// records a condition built there finds in the tab's search source. The condition is the text
// the user built or typed in the query builder (that is its purpose); keys are bound.
class RecordFinder {
public:
    struct FieldEntry {
        QString entry;
        int type = 0; // field type code
    };

    explicit RecordFinder(Database& db) : m_db(db) {}

    // The saved query searched for a tab (vehicles, items and rates with their related fields).
    static QString SearchSource(int tab);
    // Headers and field entries: the tab's table, then the related tables.
    QList<FieldEntry> FieldList(int tab);
    // The keys of the records of the search source that meet the condition, in its order.
    // Throws RuntimeError when the engine cannot process the condition.
    QList<QVariant> MatchingKeys(int tab, const QString& criterion);

private:
    void AddTable(QList<FieldEntry>& list, int tab, const QString& table, const QString& header);

    Database& m_db;
};
