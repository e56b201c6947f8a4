#pragma once

#include <QList>
#include <QString>

class Database;
class ProgressSink;

// Copies a whole database into a new one on the other engine (or the same): a file database onto
// a server, or a server database into a new file. Every table with its fields, indexes and rows,
// the relations and the saved queries; auto-increment numbers go on where the source's would.
// All or nothing: on a failure or a stop the new database is removed again.
//
//   DatabaseCopy::Result r = DatabaseCopy::Copy(tavrinDb, "postgresql://host/workshop", &sink);
//   if (!r.stopped) ... r.tables lists each table's records in the source and in the copy
//
// The source is read in one transaction, so the copy is of one moment even while other
// workstations write to it.
class DatabaseCopy {
public:
    struct TableCount {
        QString table;
        qint64 source = 0;
        qint64 copied = 0;
    };
    struct Result {
        bool stopped = false;
        QList<TableCount> tables;
        qint64 records() const;
    };

    // Rows written per statement at most.
    static constexpr int kRowsPerStatement = 500;

    // `destination` is a file path or a server address (postgresql://...); it must not exist yet.
    // The progress display, when given, gets one stage per block of rows and its stop request
    // ends the copy (Result::stopped, nothing left behind). Throws RuntimeError on failure,
    // including counts that differ at the end ("... holds N records, the source M.").
    static Result Copy(Database& source, const QString& destination,
                       ProgressSink* progress = nullptr);
};
