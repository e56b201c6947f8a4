/*
 * Keeps a trigram full-text search over clients, vehicles, quotes and insurers. On SQLite it
 * builds one fts5 virtual table per kind, keyed by the record's key as rowid, filled once and then
 * kept current by insert, update and delete triggers. On a server it makes trigram GIN expression
 * indexes instead. Words() builds the SQL expression for a record's searchable text, and the
 * triggers, the first fill and the server indexes all use it. Ensure() first checks whether
 * everything already exists as wanted, and returns true only when it had to build something.
 */
#include "database/SearchIndex.h"

#include "core/RuntimeError.h"
#include "database/Connection.h"
#include "database/Database.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <algorithm>

namespace {

// A phone number's digits: the separators people type are left out.
QString digits(const QString& column) {
    // Wraps the column in nested replace() calls, one per separator, so "(02) 555-1234" is indexed
    // as "025551234".
    QString e = QStringLiteral("coalesce(%1, '')").arg(column);
    for (const char* separator : {" ", "-", "(", ")", ".", "+", "/"})
        e = QStringLiteral("replace(%1, '%2', '')").arg(e, QString::fromLatin1(separator));
    return e;
}

QString text(const QString& column) {
    return QStringLiteral("coalesce(%1, '')").arg(column);
}

QString joined(const QStringList& parts) {
    // Parts are joined with a space between them, so the text of adjacent columns does not run
    // together into false trigrams.
    return parts.join(QStringLiteral(" || ' ' || "));
}

// One kind of record: the columns its text is made of.
struct KindDef {
    const char* index;
    const char* table;
    const char* key;
    QStringList columns;
};

const KindDef& kindAt(int kind) {
    // The order gives the kind numbers used by Words(), the kIndexing messages and the SearchIndex
    // constants. kind is not range-checked here.
    static const KindDef all[SearchIndex::kKinds] = {
        {"__search_client",
         "Client",
         "ClientID",
         {QStringLiteral("ContactFirstName"), QStringLiteral("ContactLastName"),
          QStringLiteral("PhoneNumber"), QStringLiteral("FaxNumber")}},
        {"__search_vehicle",
         "Vehicle",
         "VehicleID",
         {QStringLiteral("Plate"), QStringLiteral("Chassis"), QStringLiteral("VehicleTypeID")}},
        {"__search_quote",
         "Quote",
         "QuoteID",
         {QStringLiteral("ClaimNo"), QStringLiteral("Assessor")}},
        {"__search_insurer", "Insurer", "InsurerID", {QStringLiteral("Name")}},
    };
    return all[kind];
}

struct SchemaObject {
    QString type;
    QString name;
    QString sql;
};

// Every table and trigger of the index, in the order they are made.
QList<SchemaObject> objects() {
    using namespace SearchIndex;
    QList<SchemaObject> all;
    // Tables come before triggers, because Ensure() creates the tables, fills them and only then
    // creates the triggers.
    for (int kind = 0; kind < kKinds; ++kind)
        all.append({QStringLiteral("table"), Index(kind),
                    QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(words, tokenize = "
                                   "'trigram')")
                        .arg(Index(kind))});
    for (int kind = 0; kind < kKinds; ++kind) {
        const QString index = Index(kind);
        const QString table = Table(kind);
        const QString key = Key(kind);
        // The index rowid is the record's key. INSERT OR REPLACE overwrites an existing entry, and
        // a row whose key is null is not indexed.
        const QString insert =
            QStringLiteral("INSERT OR REPLACE INTO %1 (rowid, words) SELECT new.%2, %3 WHERE "
                           "new.%2 IS NOT NULL;")
                .arg(index, key, Words(kind, QStringLiteral("new")));
        const QString remove =
            QStringLiteral("DELETE FROM %1 WHERE rowid = old.%2;").arg(index, key);
        all.append({QStringLiteral("trigger"), index + QStringLiteral("_insert"),
                    QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN %3 END")
                        .arg(index, table, insert)});
        // The trigger fires only when the key or one of the kind's columns changes. It deletes by
        // the old key and inserts by the new one, so a changed key moves the entry.
        all.append({QStringLiteral("trigger"), index + QStringLiteral("_update"),
                    QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE OF %2, %3 ON %4 BEGIN "
                                   "%5 %6 END")
                        .arg(index, key, kindAt(kind).columns.join(QStringLiteral(", ")), table,
                             remove, insert)});
        all.append({QStringLiteral("trigger"), index + QStringLiteral("_delete"),
                    QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN %3 END")
                        .arg(index, table, remove)});
    }
    // A vehicle's text holds its make and model: a changed or deleted type changes it.
    auto reindex = [](const QString& types) {
        // Removes and rewrites every vehicle whose type is among the given IDs. On an update both
        // the old and new type IDs are passed, which covers vehicles of either type.
        return QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT VehicleID FROM Vehicle WHERE "
                              "VehicleTypeID IN (%2)); INSERT OR REPLACE INTO %1 (rowid, words) "
                              "SELECT r.VehicleID, %3 FROM Vehicle r WHERE r.VehicleTypeID IN "
                              "(%2) AND r.VehicleID IS NOT NULL;")
            .arg(Index(Vehicle), types, Words(Vehicle, QStringLiteral("r")));
    };
    const QString types = QStringLiteral("__search_vehicletype");
    all.append({QStringLiteral("trigger"), types + QStringLiteral("_update"),
                QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE OF VehicleTypeID, Make, "
                               "Model ON VehicleType BEGIN %2 END")
                    .arg(types, reindex(QStringLiteral("old.VehicleTypeID, new.VehicleTypeID")))});
    all.append({QStringLiteral("trigger"), types + QStringLiteral("_delete"),
                QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON VehicleType BEGIN %2 END")
                    .arg(types, reindex(QStringLiteral("old.VehicleTypeID")))});
    return all;
}

bool inPlace(Connection& c, const SchemaObject& object) {
    // The stored SQL must match the wanted text exactly, so any difference in the definition
    // counts as missing and leads to a full rebuild.
    Statement s = c.prepare(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ? AND name = ?"), false);
    s.bindAll({object.type, object.name});
    return s.step() && s.read(0, FieldType::Text).toString() == object.sql;
}

// The trigram indexes over the texts the server's search compares.
bool ensureOnServer(Connection& c) {
    using namespace SearchIndex;
    struct ServerIndex {
        QString name, table, expression;
    };
    QList<ServerIndex> wanted;
    for (int kind = 0; kind < kKinds; ++kind)
        wanted.append({Index(kind), Table(kind), Words(kind, QString(), true)});
    wanted.append({QStringLiteral("__search_vehicletype"), QStringLiteral("VehicleType"),
                   TypeWords(QString(), true)});
    // Only the index names are checked, not their definitions. If every name exists, nothing is
    // made and false is returned.
    const bool complete = std::all_of(wanted.begin(), wanted.end(), [&](const ServerIndex& x) {
        Statement s = c.prepare(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname "
                                               "= current_schema() AND indexname = ?"),
                                false);
        s.bindAll({x.name});
        return s.step() && s.read(0, FieldType::Long).toLongLong() > 0;
    });
    if (complete)
        return false;
    // Without the extension (a server that refuses it) the search reads the tables instead.
    c.begin();
    try {
        c.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
        for (const ServerIndex& x : wanted)
            c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" USING gin ((%3) "
                                  "gin_trgm_ops)")
                       .arg(x.name, x.table, x.expression));
        c.commit();
    } catch (const RuntimeError&) {
        c.rollback();
        return false;
    }
    return true;
}

} // namespace

namespace SearchIndex {

QString Index(int kind) {
    return QString::fromLatin1(kindAt(kind).index);
}
QString Table(int kind) {
    return QString::fromLatin1(kindAt(kind).table);
}
QString Key(int kind) {
    return QString::fromLatin1(kindAt(kind).key);
}

namespace {

// An empty row gives a bare quoted name; otherwise the alias is prefixed, as in r."Plate". On a
// server the collation is added to every text column.
QString column(const QString& row, const char* name, bool server) {
    return (row.isEmpty() ? QString() : row + QLatin1Char('.')) + QLatin1Char('"') +
           QString::fromLatin1(name) + QLatin1Char('"') +
           (server ? QStringLiteral(" COLLATE \"default\"") : QString());
}

} // namespace

QString TypeWords(const QString& row, bool server) {
    return joined({text(column(row, "Make", server)), text(column(row, "Model", server))});
}

QString Words(int kind, const QString& row, bool server) {
    auto col = [&](const char* name) { return column(row, name, server); };
    switch (kind) {
    case Client:
        return joined({text(col("ContactFirstName")), text(col("ContactLastName")),
                       digits(col("PhoneNumber")), digits(col("FaxNumber"))});
    case Vehicle: {
        // The plate appears twice, as stored and with its spaces removed, so "AB 123" contributes
        // both "AB 123" and "AB123".
        QStringList parts = {text(col("Plate")),
                             QStringLiteral("replace(%1, ' ', '')").arg(text(col("Plate"))),
                             text(col("Chassis"))};
        // On SQLite the vehicle's text also holds its type's make and model, read by subquery. On
        // a server that part is left out, and VehicleType gets its own index over TypeWords
        // instead.
        if (!server)
            parts.append(QStringLiteral("coalesce((SELECT %1 FROM \"VehicleType\" t WHERE "
                                        "t.\"VehicleTypeID\" = %2), '')")
                             .arg(TypeWords(QStringLiteral("t"), false), col("VehicleTypeID")));
        return joined(parts);
    }
    case Quote:
        // QuoteID goes in as text and without the server collation, since a collation applies only
        // to text.
        return joined({QStringLiteral("CAST(%1 AS TEXT)").arg(column(row, "QuoteID", false)),
                       text(col("ClaimNo")), text(col("Assessor"))});
    // Insurer, and any kind number beyond the first three, is indexed by its Name alone.
    default:
        return text(col("Name"));
    }
}

bool Ensure(Database& db, const std::function<std::unique_ptr<ProgressSink>()>& progress) {
    Connection& c = *db.connection();
    if (c.isServer())
        return ensureOnServer(c);
    // If any of the five tables is missing, nothing is built and false is returned.
    for (const char* table : {"Client", "Vehicle", "VehicleType", "Quote", "Insurer"})
        if (!c.table(QString::fromLatin1(table)))
            return false;
    const QList<SchemaObject> wanted = objects();
    if (std::all_of(wanted.begin(), wanted.end(),
                    [&](const SchemaObject& o) { return inPlace(c, o); }))
        return false;

    QStringList triggers;
    {
        // The '!' escape makes the underscores literal. Every trigger whose name starts with
        // "__search_" is dropped, including any not in the wanted list.
        Statement s = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                               "'trigger' AND name LIKE '!_!_search!_%' "
                                               "ESCAPE '!'"),
                                false);
        while (s.step())
            triggers.append(s.read(0, FieldType::Text).toString());
    }
    for (const QString& name : triggers)
        c.exec(QStringLiteral("DROP TRIGGER %1").arg(Connection::quoted(name)));
    for (int kind = 0; kind < kKinds; ++kind)
        c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Index(kind)));
    for (const SchemaObject& o : wanted) {
        if (o.type != QLatin1String("table"))
            continue;
        c.exec(o.sql);
    }
    // The progress display is only created once a rebuild is certain, and only if a factory was
    // given.
    std::unique_ptr<ProgressSink> display = progress ? progress() : nullptr;
    if (display)
        display->begin(QStringLiteral("Building the search index of database '%1'.")
                           .arg(QDir::toNativeSeparators(db.Name())),
                       kKinds, kKinds);
    static const char* const kIndexing[kKinds] = {"Indexing the clients.", "Indexing the vehicles.",
                                                  "Indexing the quotes.", "Indexing the insurers."};
    for (int kind = 0; kind < kKinds; ++kind) {
        if (display)
            display->setDetail(QString::fromLatin1(kIndexing[kind]));
        // Each kind is filled with one INSERT ... SELECT over its whole table, skipping rows with
        // a null key, as the insert trigger does.
        c.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (rowid, words) SELECT r.%2, %3 FROM %4 r "
                              "WHERE r.%2 IS NOT NULL")
                   .arg(Index(kind), Key(kind), Words(kind, QStringLiteral("r")), Table(kind)));
        if (display)
            display->advance();
    }
    if (display)
        display->end();
    // The triggers are created last, after the indexes have been filled.
    for (const SchemaObject& o : wanted)
        if (o.type == QLatin1String("trigger"))
            c.exec(o.sql);
    return true;
}

} // namespace SearchIndex
