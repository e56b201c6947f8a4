#pragma once

#include <QString>

class Database;

// Ticking the records of a browser tab (the Boolean field Selected) in bulk, each change one
// UPDATE in one transaction. Failures throw RuntimeError.
class RecordSelection {
public:
    explicit RecordSelection(Database& db) : m_db(db) {}

    // "UPDATE <table> SET <prefix>.Selected = True|False WHERE <condition>"; the number changed.
    // The condition is the program's own text, never a typed value.
    qint64 SetRecordsSelectState(const QString& table, const QString& fieldPrefix,
                                 const QString& condition, bool selected);
    // Ticks (or clears) every record of the tab whose state differs; the number changed.
    qint64 SelectByRecordsSelectState(int tab, bool selected);
    // "Select All" / "Deselect All" on the tab: the message to show.
    QString SelectAll(int tab, bool selected);
    // Ticks every record of the tab that the criterion finds in the tab's search source (the
    // criterion is the one the user built in the query builder); the number ticked.
    qint64 SelectMatches(int tab, const QString& criterion);

private:
    Database& m_db;
};
