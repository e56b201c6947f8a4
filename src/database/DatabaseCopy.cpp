/*
 * Copies every table with its fields, rows, indexes and auto-increment counters, then every
 * relation and saved query, from an open database into a newly created one. The source is read
 * inside one transaction that is always rolled back, and the destination is written inside one
 * transaction that commits only at the end. Rows move in blocks taken in row-key order, and each
 * block becomes one multi-row INSERT. The progress sink advances once per block and once per
 * table, and its stop request ends the copy. After the commit, each table's rows are counted
 * again; a mismatch, a failure or a stop removes the destination.
 */
#include "database/DatabaseCopy.h"

#include "core/ProgressSink.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/EngineError.h"
#include "database/ServerConnection.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

// Thrown inside the copy when the user asked to stop.
struct Stopped {};

qint64 countRows(Connection& c, const QString& table) {
    // The table name is quoted into the text rather than bound, because a name cannot be a
    // statement parameter.
    Statement s =
        c.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(Connection::quoted(table)), false);
    s.step();
    return s.integer(0);
}

// Removes what a failed or stopped copy made; errors here would hide the first one.
void removeDestination(Database& made, const QString& destination) {
    // The database is closed before it is dropped or deleted, so nothing still holds it open. A
    // RuntimeError from closing or dropping ends the cleanup at once and removes no files, so the
    // exception the caller sees is the first one.
    try {
        made.Close();
        if (ServerConnection::isServerAddress(destination)) {
            Connection::dropServerDatabase(destination);
            return;
        }
    } catch (const RuntimeError&) {
        return;
    }
    // For a file destination this removes the database file and its -wal, -shm and -journal
    // companions; QFile::remove only returns false for those that do not exist.
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(destination + suffix);
}

// A table's rows, block by block in row-key order, written in statements of many rows.
void copyRows(Connection& from, Connection& to, const Connection::TableInfo& table,
              ProgressSink* progress) {
    QStringList columns;
    for (const FieldDef& f : table.fields)
        columns.append(Connection::quoted(f.Name));
    const int width = int(columns.size());
    // Rows per statement are capped so that one INSERT binds about 30000 values at most. With 100
    // columns, 30000 / 100 gives 300 rows instead of 500; with more than 30000 columns the
    // division gives 0 and max raises it to 1.
    const int perStatement = std::max(1, std::min(DatabaseCopy::kRowsPerStatement, 30000 / width));
    const QString key = from.rowKey();
    // Keyset paging: each read asks only for keys above the last one seen, so a block starts where
    // the previous one ended. Result column 0 is the key, and columns 1 to width are the fields in
    // table order.
    const QString read =
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 > ? ORDER BY %1 LIMIT %4")
            .arg(key, columns.join(QStringLiteral(", ")), Connection::quoted(table.name))
            .arg(perStatement);
    // One placeholder group per row, such as "(?,?,?)" for three columns; it is repeated and
    // comma-joined once for each row a block read.
    const QString row =
        QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(u',') + QLatin1Char(')');
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                               .arg(Connection::quoted(table.name), columns.join(u','));
    // Starts below every possible key, so the first read returns the table's first block.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        QVariantList values;
        int rows = 0;
        {
            // The read statement lives in its own scope, so it is released before the block is
            // written on the other connection.
            Statement s = from.prepare(read, false);
            s.bindAll({after});
            while (s.step()) {
                after = s.integer(0);
                for (int i = 1; i <= width; ++i)
                    values.append(s.read(i, std::nullopt));
                ++rows;
            }
        }
        // No rows means the table is empty, or the previous block ended exactly on the last row;
        // no INSERT is made.
        if (rows == 0)
            return;
        to.run(insert + QStringList(rows, row).join(u','), values);
        if (progress) {
            progress->advance();
            if (progress->stopRequested())
                throw Stopped();
        }
        // A short block is the last one, which saves an empty read. For example, 1200 rows at 500
        // per statement are written in blocks of 500, 500 and 200, and the loop ends after the
        // third.
        if (rows < perStatement)
            return;
    }
}

// Stages: one per table made, one per block of rows, one for the queries and relations.
int stagesOf(const QList<DatabaseCopy::TableCount>& counts, int tables) {
    // Worked example: two tables holding 1200 and 0 rows give 2 + 1 + ceil(1200 / 500) = 3 + 3 = 6
    // stages.
    qint64 stages = tables + 1;
    for (const DatabaseCopy::TableCount& c : counts)
        stages +=
            (c.source + DatabaseCopy::kRowsPerStatement - 1) / DatabaseCopy::kRowsPerStatement;
    // Clamped so that the conversion to int cannot overflow.
    return int(std::min<qint64>(stages, 1000000000));
}

} // namespace

qint64 DatabaseCopy::Result::records() const {
    // After a stop every copied count has been reset, so the total is 0.
    qint64 n = 0;
    for (const TableCount& c : tables)
        n += c.copied;
    return n;
}

DatabaseCopy::Result DatabaseCopy::Copy(Database& source, const QString& destination,
                                        ProgressSink* progress) {
    Connection& from = *source.connection();
    Result result;
    // One moment of the source: a server database is read as of the first statement.
    const bool serverSource = from.isServer();
    // The isolation level is set for the session before the transaction begins, so every read
    // inside it sees the snapshot taken at its first statement. endReading rolls back, since
    // nothing is written to the source, and returns the session to READ COMMITTED.
    if (serverSource)
        from.exec(QStringLiteral(
            "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    Transaction reading = source.BeginTransaction();
    const auto endReading = [&] {
        reading.Rollback();
        if (serverSource)
            from.exec(QStringLiteral(
                "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    };

    QList<Connection::TableInfo> tables;
    try {
        // Definitions and counts are read inside the reading transaction, so the counts compared
        // at the end come from the same moment as the copied rows.
        for (const QString& name : from.tableNames()) {
            tables.append(from.requireTable(name));
            result.tables.append({name, countRows(from, name), 0});
        }
    } catch (...) {
        endReading();
        throw;
    }

    Database made;
    try {
        // The destination is made only after the source has been read; if making it fails, the
        // reading transaction must still end before the exception is rethrown.
        made = Database::Create(destination);
    } catch (...) {
        endReading();
        throw;
    }
    if (progress)
        progress->begin(
            QStringLiteral("Copying database '%1' to '%2'").arg(from.path(), made.Name()),
            stagesOf(result.tables, int(tables.size())),
            stagesOf(result.tables, int(tables.size())));
    // The guard ends the progress display on every exit, including exceptions and a stop.
    const auto endProgress = qScopeGuard([progress] {
        if (progress)
            progress->end();
    });
    try {
        Connection& to = *made.connection();
        {
            Transaction writing = made.BeginTransaction();
            for (const Connection::TableInfo& t : tables) {
                if (progress)
                    progress->setDetail(t.name);
                // Indexes after the rows: each row then goes in without updating them.
                to.createTable(t.name, t.fields, {});
                copyRows(from, to, t, progress);
                for (const IndexDef& x : t.indexes)
                    to.addIndex(t.name, x);
                // Counters are set after the rows have gone in, so the next record added to the
                // copy gets the number the source would have given.
                for (const FieldDef& f : t.fields)
                    if (f.isAutoIncrement())
                        to.setNextNumber(t.name, f, from.nextNumber(t.name, f));
                if (progress) {
                    progress->advance();
                    if (progress->stopRequested())
                        throw Stopped();
                }
            }
            // Relations and queries are saved only once every table exists in the copy.
            for (const Relation& r : from.relations())
                to.saveRelation(r);
            for (const QString& name : from.queryNames())
                to.saveQuery(name, from.query(name)->sql, true);
            // Nothing is committed before this point; an exception leaves the writing transaction
            // to roll back when it goes out of scope.
            writing.Commit();
        }
        if (progress)
            progress->advance();
        // The source transaction ends here because the counts below read only the destination.
        endReading();
        QStringList differences;
        for (TableCount& c : result.tables) {
            c.copied = countRows(to, c.table);
            if (c.copied != c.source)
                differences.append(
                    QStringLiteral("The copy of table '%1' holds %2 records, the source %3.")
                        .arg(c.table)
                        .arg(c.copied)
                        .arg(c.source));
        }
        // The mismatch error is caught by the catch-all below, which removes the destination
        // before rethrowing.
        if (!differences.isEmpty())
            throw EngineError::make(EngineError::kGeneral, differences.join(u' '));
        made.Close();
    } catch (const Stopped&) {
        // isActive keeps endReading from running twice when the stop or failure comes after the
        // normal end of reading.
        if (reading.isActive())
            endReading();
        removeDestination(made, destination);
        // A stop is reported in the result rather than thrown, and the copied counts are zeroed
        // because the destination is gone.
        result.stopped = true;
        for (TableCount& c : result.tables)
            c.copied = 0;
    } catch (...) {
        if (reading.isActive())
            endReading();
        removeDestination(made, destination);
        throw;
    }
    return result;
}
