/*
 * Reads and edits the RateType table, and renumbers the rows that refer to rate types when two are
 * swapped. Rename, SetPrintName and Delete match both the id and the name the user was shown. A
 * row changed at another workstation is then left alone, and the false result tells the caller to
 * show ChangedElsewhereText. Move swaps the names and print names of two neighbouring ids instead
 * of the ids. UpdateRateIDsInRateTable then maps each referring row's RateTypeID across, so every
 * rate stays with its name.
 */
#include "settings/RateTypes.h"

#include "core/ProgressSink.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/LineAssociations.h"
#include "database/Recordset.h"
#include "database/Transaction.h"

#include <algorithm>

namespace {

// "IIf(RateTypeID = ?, ?, IIf(... , RateTypeID))" with the moves' values in order.
QString mappingExpression(const QList<qint32>& from, const QHash<qint32, qint32>& moves,
                          QVariantList& values) {
    // Built from the inside out, so the first id in from is the outermost test. For from {2, 5}
    // with moves 2 to 5 and 5 to 2, the expression is IIf(RateTypeID = ?, ?, IIf(RateTypeID = ?,
    // ?, RateTypeID)). values gets 2, 5, 5, 2, matching the placeholders left to right.
    QString expression = QStringLiteral("RateTypeID");
    for (auto it = from.crbegin(); it != from.crend(); ++it)
        expression = QStringLiteral("IIf(RateTypeID = ?, ?, %1)").arg(expression);
    for (qint32 old : from)
        values << old << moves.value(old);
    return expression;
}

} // namespace

QList<RateTypes::Entry> RateTypes::List() const {
    QList<Entry> entries;
    Recordset rs = m_db.OpenRecordset(QStringLiteral("AllRateTypes"), RecordsetType::Snapshot);
    for (; !rs.IsEOF(); rs.MoveNext())
        entries.append({rs.Fields(QStringLiteral("RateTypeID")).Value().toInt(),
                        rs.Fields(QStringLiteral("Name")).Value().toString(),
                        rs.Fields(QStringLiteral("PrintName")).Value().toString()});
    return entries;
}

bool RateTypes::Exists(const QString& name) const {
    Recordset rs =
        m_db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM RateType WHERE Name = ?"),
                           RecordsetType::Snapshot, {name});
    return rs.Fields(0).Value().toInt() > 0;
}

qint32 RateTypes::Add(const QString& name, const QString& printName) {
    Transaction t = m_db.BeginTransaction();
    m_db.Execute(QStringLiteral("INSERT INTO RateType (Name, PrintName) VALUES (?, ?)"),
                 {name, printName});
    // Read in the same transaction as the insert, taking the largest RateTypeID as the new id.
    Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT Max(RateTypeID) FROM RateType"),
                                      RecordsetType::Snapshot);
    const qint32 id = rs.Fields(0).Value().toInt();
    rs.Close();
    t.Commit();
    return id;
}

QString RateTypes::ChangedElsewhereText() {
    return QStringLiteral("The rate types were changed at another workstation after this list was "
                          "shown, so nothing was changed. The list now shows them as they are; "
                          "choose the rate type again.");
}

bool RateTypes::Rename(qint32 id, const QString& shownName, const QString& name) {
    return m_db.Execute(
               QStringLiteral("UPDATE RateType SET Name = ? WHERE RateTypeID = ? AND Name = ?"),
               {name, id, shownName}) > 0;
}

bool RateTypes::SetPrintName(qint32 id, const QString& shownName, const QString& printName) {
    return m_db.Execute(QStringLiteral("UPDATE RateType SET PrintName = ? WHERE RateTypeID = ? "
                                       "AND Name = ?"),
                        {printName, id, shownName}) > 0;
}

// Only a NULL print name is changed, to an empty one; a stored print name is kept.
void RateTypes::ClearNullPrintName(qint32 id) {
    m_db.Execute(
        QStringLiteral(
            "UPDATE RateType SET PrintName = '' WHERE RateTypeID = ? AND PrintName IS NULL"),
        {id});
}

bool RateTypes::Delete(qint32 id, const QString& shownName) {
    return m_db.Execute(QStringLiteral("DELETE FROM RateType WHERE RateTypeID = ? AND Name = ?"),
                        {id, shownName}) > 0;
}

qint32 RateTypes::Move(qint32 id, const QString& shownName, int direction,
                       const QString& databaseName, ProgressSink* progress, ProgressSink* records) {
    Transaction t = m_db.BeginTransaction();
    // Writes every row back unchanged inside the transaction before the list is read and the shown
    // name checked.
    m_db.Execute(QStringLiteral("UPDATE RateType SET RateTypeID = RateTypeID"));
    const QList<Entry> entries = List();
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].id == id)
            at = i;
    // If the id is gone or its name is no longer the one shown, this returns kChangedElsewhere. A
    // move past either end of the list returns 0 and changes nothing.
    if (at < 0 || entries[at].name != shownName)
        return kChangedElsewhere;
    // A negative direction moves toward the previous entry in List's order; any other value moves
    // toward the next.
    const qsizetype other = at + (direction < 0 ? -1 : 1);
    if (other < 0 || other >= entries.size())
        return 0;
    const Entry& moved = entries[at];
    const Entry& neighbour = entries[other];

    const QString swap =
        QStringLiteral("UPDATE RateType SET Name = ?, PrintName = ? WHERE RateTypeID = ?");
    m_db.Execute(swap, {neighbour.name, neighbour.printName, moved.id});
    m_db.Execute(swap, {moved.name, moved.printName, neighbour.id});
    UpdateRateIDsInRateTable(m_db, {{moved.id, neighbour.id}, {neighbour.id, moved.id}},
                             databaseName, progress, records);
    t.Commit();
    // The neighbour's id now carries the moved name, so the caller can select it.
    return neighbour.id;
}

QString RateTypeProgressText(const QString& table, const QString& databaseName) {
    return QStringLiteral("Adjusting field 'RateTypeID' in '") + table +
           QStringLiteral("' table in Tavrin database '") + databaseName +
           QStringLiteral("'.\n Please be patient, this process may take a few minutes.");
}

QString RateTypeRecordsText(qint64 first, qint64 last, qint64 count) {
    return QStringLiteral("Processing records %1 to %2 of %3").arg(first).arg(last).arg(count);
}

void UpdateRateIDsInRateTable(Database& db, const QHash<qint32, qint32>& moves,
                              const QString& databaseName, ProgressSink* progress,
                              ProgressSink* records) {
    // Moves to 0 or to the same id are dropped. The rest are sorted so the expression and the IN
    // list follow a fixed order.
    QList<qint32> from;
    for (auto it = moves.cbegin(); it != moves.cend(); ++it)
        if (it.value() != 0 && it.value() != it.key())
            from.append(it.key());
    if (from.isEmpty())
        return;
    std::sort(from.begin(), from.end());
    QStringList marks;
    for (qsizetype i = 0; i < from.size(); ++i)
        marks << QStringLiteral("?");
    // Appends the expression's values, then the IN list's, in the order their placeholders appear.
    // A caller's extra condition adds its own values after these.
    const auto statement = [&](const QString& table, const QString& extra, QVariantList& values) {
        const QString expression = mappingExpression(from, moves, values);
        for (qint32 old : from)
            values << old;
        return QStringLiteral("UPDATE %1 SET RateTypeID = %2 WHERE RateTypeID IN (%3)%4")
            .arg(table, expression, marks.join(QStringLiteral(", ")), extra);
    };

    // The outer progress has two steps: the rate and template tables first, then the quote
    // details.
    if (progress)
        progress->begin(RateTypeProgressText(QStringLiteral("Rates"), databaseName), 2, 2);
    {
        QVariantList values;
        db.Execute(statement(QStringLiteral("Rate"), QString(), values), values);
    }
    // Template labour keeps its kind of work, and so does what the quotes taught.
    if (db.connection()->table(QStringLiteral("RepairTemplateLine"))) {
        QVariantList values;
        db.Execute(statement(QStringLiteral("RepairTemplateLine"), QString(), values), values);
    }
    LineAssociations(db).FollowRateTypes(moves);
    if (progress)
        progress->advance();

    QList<qint64> keys;
    {
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT QuoteDetailID FROM QuoteDetail ORDER BY QuoteDetailID"),
            RecordsetType::ForwardOnly);
        for (; !rs.IsEOF(); rs.MoveNext())
            keys.append(rs.Fields(0).Value().toLongLong());
    }
    if (!keys.isEmpty()) {
        // Quote details are updated in runs of 100 keys, each bounded by an id range. ORDER BY
        // makes each run's first and last keys its smallest and largest. For example, 250 keys
        // give 3 runs covering keys 0–99, 100–199 and 200–249.
        constexpr qsizetype kChunk = 100;
        const int chunks = int((keys.size() + kChunk - 1) / kChunk);
        if (records)
            records->begin(RateTypeProgressText(QStringLiteral("QuoteDetail"), databaseName),
                           chunks, chunks);
        for (qsizetype at = 0; at < keys.size(); at += kChunk) {
            const qint64 first = keys.at(at);
            const qint64 last = keys.at(std::min(at + kChunk, keys.size()) - 1);
            if (records)
                records->setDetail(RateTypeRecordsText(first, last, keys.size()));
            QVariantList values;
            const QString sql =
                statement(QStringLiteral("QuoteDetail"),
                          QStringLiteral(" AND QuoteDetailID >= ? AND QuoteDetailID <= ?"), values);
            values << first << last;
            db.Execute(sql, values);
            if (records)
                records->advance();
        }
        if (records)
            records->end();
    }
    if (progress) {
        progress->advance();
        progress->end();
    }
}
