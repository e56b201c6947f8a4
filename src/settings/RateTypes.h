#pragma once

#include <QHash>
#include <QList>
#include <QString>

class Database;
class ProgressSink;

// The labour rate types of a quote database in RateTypeID order, which is also the order of the
// labour sections on printed quotes. Every change is one transaction: on failure it throws
// RuntimeError and the database is as it was.
class RateTypes {
public:
    struct Entry {
        qint32 id = 0;
        QString name;
        QString printName; // a Null print name reads as empty text
    };

    explicit RateTypes(Database& db) : m_db(db) {}

    QList<Entry> List() const;
    // Whether a rate type of that name exists (letter case ignored, as the engine compares).
    bool Exists(const QString& name) const;

    // What Move returns when the rate type is no longer the one shown.
    static constexpr qint32 kChangedElsewhere = -1;
    // What the window says then.
    static QString ChangedElsewhereText();

    // The new rate type's RateTypeID.
    qint32 Add(const QString& name, const QString& printName);
    // Each change below names the rate type by its key and the name shown for it: when another
    // workstation renamed, reordered or deleted it since, so that the key stands for another
    // type or none, nothing is written and false comes back.
    bool Rename(qint32 id, const QString& shownName, const QString& name);
    bool SetPrintName(qint32 id, const QString& shownName, const QString& printName);
    // Stores an empty print name in place of a Null one.
    void ClearNullPrintName(qint32 id);
    // Rates and quote lines of a deleted rate type keep its number.
    bool Delete(qint32 id, const QString& shownName);

    // Swaps the rate type with its previous (direction -1) or next (+1) neighbour: the names and
    // print names change places, the keys stay, and every rate and quote line of the two types
    // follows its type. Returns the moved type's new RateTypeID, 0 when there is no neighbour,
    // or kChangedElsewhere. The rate types are held from the first read to the end, so a labour
    // line written at another workstation waits, and a second move waits and sees this one.
    // `progress` follows the tables, `records` the quote lines (see UpdateRateIDsInRateTable).
    qint32 Move(qint32 id, const QString& shownName, int direction, const QString& databaseName,
                ProgressSink* progress, ProgressSink* records = nullptr);

private:
    Database& m_db;
};

// The progress text while the rate types of the table ("Rates", "QuoteDetail") are re-pointed.
QString RateTypeProgressText(const QString& table, const QString& databaseName);

// The second progress text while the quote lines are re-pointed in chunks.
QString RateTypeRecordsText(qint64 first, qint64 last, qint64 count);

// Re-points every Rate, RepairTemplateLine and QuoteDetail row whose RateTypeID is a key of
// `moves` to its value, and the labour the quotes taught (LineAssociations::FollowRateTypes).
// Each statement maps all moves at once, so a row is changed at most once (a swap A->B, B->A
// moves each row once). The quote lines go in chunks of 100 by QuoteDetailID, each shown on
// `records` ("Processing records first to last of count"). Runs inside the caller's
// transaction; throws RuntimeError on failure.
void UpdateRateIDsInRateTable(Database& db, const QHash<qint32, qint32>& moves,
                              const QString& databaseName, ProgressSink* progress,
                              ProgressSink* records = nullptr);
