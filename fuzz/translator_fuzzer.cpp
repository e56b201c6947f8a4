// Feeds arbitrary text to the dialect translator. Whatever the translator accepts must compile in
// SQLite as exactly one statement of the kind it reported, with one bound parameter per name,
// and must run without crashing; a condition must stay a read-only expression.

#include "core/RuntimeError.h"
#include "database/SqlTranslator.h"

#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

// The translator asks this lookup for table columns and saved query text. Names are lowered before
// the search, so the keys below must stay lower case.
class FuzzSchema : public SchemaLookup {
public:
    QHash<QString, QList<ColumnInfo>> tables{
        {"client",
         {{"ClientID", FieldType::Long},
          {"LastName", FieldType::Text},
          {"Notes", FieldType::Memo},
          {"Selected", FieldType::Boolean}}},
        {"vehicle",
         {{"VehicleID", FieldType::Long},
          {"ClientID", FieldType::Long},
          {"Plate", FieldType::Text},
          {"Notes", FieldType::Text}}},
        {"quote",
         {{"QuoteID", FieldType::Long},
          {"VehicleID", FieldType::Long},
          {"Date", FieldType::DateTime},
          {"Status", FieldType::Byte},
          {"Excess", FieldType::Currency},
          {"Units", FieldType::Single},
          {"Photo", FieldType::LongBinary}}},
    };
    // The saved queries include one with a declared parameter, one built on another saved query,
    // one that names itself and one whose text does not parse.
    QHash<QString, QString> queries{
        {"allclients", "SELECT * FROM Client ORDER BY LastName"},
        {"byname", "PARAMETERS parName Text; SELECT * FROM Client WHERE LastName LIKE parName"},
        {"nested", "SELECT c.*, v.Plate FROM AllClients AS c LEFT JOIN Vehicle v ON "
                   "c.ClientID = v.ClientID"},
        {"selfloop", "SELECT * FROM SelfLoop"},
        {"broken", "SELECT FROM WHERE"},
    };

    std::optional<QList<ColumnInfo>> columns(const QString& name) const override {
        const auto it = tables.find(name.toLower());
        if (it != tables.end())
            return *it;
        return std::nullopt;
    }
    std::optional<QString> savedQuerySql(const QString& name) const override {
        const auto it = queries.find(name.toLower());
        if (it != queries.end())
            return *it;
        return std::nullopt;
    }
};

// Prints the label, the detail and the translated SQL, then aborts, which the fuzzing engine
// records as a crash for this input.
[[noreturn]] void fault(const char* what, const TranslatedSql& t, const char* detail) {
    std::fprintf(stderr, "%s: %s\nSQL: %s\n", what, detail, t.sql.toUtf8().constData());
    std::abort();
}

// Counts the progress-handler calls left to the current work; check refills it before stepping and
// again before rolling back.
int progressBudget = 0;

// Opens an in-memory database whose tables match FuzzSchema, with booleans stored as -1 and 0, and
// with NULL and empty text among the rows. The dialect functions are registered before any
// translated text is prepared. The handler is installed after the setup script, so the setup runs
// while progressBudget is still 0 without being cut short.
sqlite3* openDatabase() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    registerDialectFunctions(db);
    sqlite3_exec(db,
                 "CREATE TABLE Client (ClientID INTEGER, LastName TEXT COLLATE NOCASE, Notes TEXT "
                 "COLLATE NOCASE, Selected INTEGER);"
                 "CREATE TABLE Vehicle (VehicleID INTEGER, ClientID INTEGER, Plate TEXT COLLATE "
                 "NOCASE, Notes TEXT COLLATE NOCASE);"
                 "CREATE TABLE Quote (QuoteID INTEGER, VehicleID INTEGER, Date REAL, Status "
                 "INTEGER, Excess INTEGER, Units REAL, Photo BLOB);"
                 "INSERT INTO Client VALUES (1, 'Smith', 'a', -1), (2, 'jones', NULL, 0);"
                 "INSERT INTO Vehicle VALUES (1, 1, 'ABC', ''), (2, 2, NULL, 'x');"
                 "INSERT INTO Quote VALUES (1, 1, 35168.5, 3, 1000000, 1.5, NULL);",
                 nullptr, nullptr, nullptr);
    // Bounds the work of one input: a cross join of the fuzzer's making must not hang.
    sqlite3_progress_handler(
        db, 1000, [](void* budget) { return --*static_cast<int*>(budget) < 0 ? 1 : 0; },
        &progressBudget);
    return db;
}

// In condition mode the text goes after a WHERE on Client; otherwise it is prepared as it stands.
void check(sqlite3* db, const TranslatedSql& t, bool condition) {
    const QString sql =
        condition ? QStringLiteral("SELECT ClientID FROM Client WHERE ") + t.sql : t.sql;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, &tail) != SQLITE_OK) {
        const char* message = sqlite3_errmsg(db);
        // Limits of SQLite itself are not translation faults.
        if (std::strstr(message, "too many") || std::strstr(message, "too deep") ||
            std::strstr(message, "too big") || std::strstr(message, "stack overflow"))
            return;
        fault("accepted text does not compile", t, message);
    }
    // Preparing succeeds with no statement when the text holds only whitespace or comments.
    if (!st)
        fault("accepted text compiled to no statement", t, "");
    // Only spaces may follow the first statement: for "SELECT 1; SELECT 2" the tail " SELECT 2"
    // reaches 'S' and faults.
    for (; tail && *tail; ++tail)
        if (*tail != ' ')
            fault("accepted text holds more than one statement", t, tail);
    if (sqlite3_bind_parameter_count(st) != t.parameterNames.size())
        fault("parameter count differs from the names", t, "");
    const bool readOnly = sqlite3_stmt_readonly(st);
    // Conditions and reported selects must be read-only; other kinds may write, and their changes
    // are undone below.
    if ((condition || t.kind == TranslatedSql::Kind::Select) && !readOnly)
        fault("a query or condition would write", t, "");
    // The column count is compared only in statement mode, because the condition wrapper always
    // selects one column.
    if (!condition && t.kind == TranslatedSql::Kind::Select &&
        sqlite3_column_count(st) != t.resultColumns.size())
        fault("result column count differs", t, "");
    // The savepoint undoes anything the statement writes, so every input meets the same rows. At
    // most 200 rows are stepped, and errors or interrupts simply end the loop.
    progressBudget = 2000;
    sqlite3_exec(db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
    for (int rows = 0; rows < 200 && sqlite3_step(st) == SQLITE_ROW; ++rows) {
    }
    // The statement is finalized before the rollback, so no statement is still active on the
    // connection when the rollback runs.
    sqlite3_finalize(st);
    // The budget is refilled because stepping may have spent it, and a spent budget would
    // interrupt the rollback.
    progressBudget = 2000;
    sqlite3_exec(db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The schema and the connection are made once and reused by every input.
    static FuzzSchema schema;
    static sqlite3* db = openDatabase();
    if (size < 1)
        return 0;
    // The low bit of the first byte picks the mode: 0x41 translates a condition and 0x40 a whole
    // statement. The remaining bytes are read as UTF-8.
    const bool condition = data[0] & 1;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TranslatedSql t;
    try {
        // A condition is translated against the client columns; the dereference relies on "client"
        // being a key in tables.
        if (condition)
            t = translateCondition(text, *schema.columns("client"), schema);
        else
            t = translateStatement(text, schema);
    } catch (const RuntimeError&) {
        // Rejecting text with RuntimeError is not a finding; only accepted text is checked.
        return 0;
    }
    check(db, t, condition);
    return 0;
}
