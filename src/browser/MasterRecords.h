#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

class Database;
class Recordset;

// Writing and deleting the records of the browser's tabs (tables Client ... Insurer) with the
// checks that go with them. The window reads its boxes into values and shows what comes back.
// Every save and every delete is one transaction; keys are always bound. Failures throw
// RuntimeError.
class MasterRecords {
public:
    explicit MasterRecords(Database& db) : m_db(db) {}

    // The tab's record check for required fields, on the boxes' texts by field name (the
    // vehicle's owner under "ClientID"): its message when one is empty, else nothing.
    static std::optional<QString> MissingRequired(int tab, const QHash<QString, QString>& texts);
    // The first required field of the tab whose text is empty; empty when none is.
    static QString FirstMissingField(int tab, const QHash<QString, QString>& texts);

    // Adds a record to `records` or changes its current one to the values (field -> value, a
    // null value for an empty box). A rate added gets Type 2. A rate or item gets LastModified =
    // now when added or when its Rate / CostPerUnit is among the values and differs from the
    // stored amount. An unchanged record is not written (false). After adding, `records` stands
    // on the new record.
    bool Save(Recordset& records, int tab, bool adding, const QHash<QString, QVariant>& values,
              const QDateTime& now);

    // What still uses the record (a vehicle of the client, a quote of the vehicle or employee,
    // an item of the supplier): the message that refuses its deletion, or nothing.
    std::optional<QString> DeleteRefusal(int tab, const QVariant& key);

    struct DeleteResult {
        int deleted = 0;
        QString refusal; // empty when nothing refused
    };
    // Deletes the record with the key, or each ticked record of the tab in the order of the
    // tab's source, stopping at the first one that something still uses.
    DeleteResult Delete(int tab, bool selectedRecords, const QVariant& currentKey);

    // Two stored values are the same (null and empty text alike; amounts exactly).
    static bool SameValue(const QVariant& a, const QVariant& b);

private:
    bool DeleteOne(int tab, const QVariant& key, DeleteResult& result);

    Database& m_db;
};
