/*
 * Turns failed SQLite and PostgreSQL calls into the engine's numbered runtime errors, each with a
 * readable description and the same source text. fromSqlite and fromServer both sort a failure by
 * its code; a violated field rule goes through fromCheck, which reads the rule's kind and field
 * from the constraint name at the end of the message. The server path rebuilds that message so
 * both engines give the same numbers and texts for Required, zero-length, size and type rules.
 */
#include "database/EngineError.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace EngineError {

QString source() {
    return QStringLiteral("Tavrin database engine");
}

// Every error built here goes through make, so all of them carry source() as their source.
RuntimeError make(long number, const QString& description) {
    return RuntimeError(number, description, source());
}

RuntimeError itemNotFound(const QString& name) {
    return make(kItemNotFound, QStringLiteral("Item '%1' not found in this collection.").arg(name));
}

namespace {
// A violated field rule carries its kind and field in the constraint name: "r:Field".
RuntimeError fromCheck(const QString& message) {
    // The constraint name follows the last ": ". For "CHECK constraint failed: r:Price", name is
    // "r:Price" and field is "Price". With no ": " at all, name and field are empty and the whole
    // message falls through to kGeneral.
    const int at = message.lastIndexOf(QLatin1String(": "));
    const QString name = at >= 0 ? message.mid(at + 2) : QString();
    const QString field = name.mid(2);
    if (name.startsWith(QLatin1String("r:")))
        return make(kRequired,
                    QStringLiteral("The field '%1' cannot contain a Null value because the "
                                   "Required property for this field is set to True. Enter a "
                                   "value in this field.")
                        .arg(field));
    if (name.startsWith(QLatin1String("z:")))
        return make(kZeroLength,
                    QStringLiteral("Field '%1' cannot be a zero-length string.").arg(field));
    if (name.startsWith(QLatin1String("s:")))
        return make(kFieldTooSmall,
                    QStringLiteral("The field '%1' is too small to accept the amount of data you "
                                   "attempted to add. Try inserting or pasting less data.")
                        .arg(field));
    if (name.startsWith(QLatin1String("t:")))
        return make(kConversion,
                    QStringLiteral("Data type conversion error in field '%1'.").arg(field));
    // A name without one of the four prefixes, or with none, keeps the message as it came and gets
    // the general number.
    return make(kGeneral, message);
}
} // namespace

RuntimeError fromSqlite(sqlite3* db, int code, const QString& context) {
    // Without a connection there is no last message or extended code, so the text comes from the
    // code and the code itself stands in for the extended one.
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    // The context goes only into the texts chosen by the primary-code switch. The constraint cases
    // below use the bare message, so fromCheck still finds the constraint name at its end.
    const QString where = context.isEmpty() ? message : context + QLatin1String(": ") + message;
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    // Extended codes are checked first because they tell a CHECK failure from a uniqueness
    // failure, which share one primary code.
    switch (extended) {
    case SQLITE_CONSTRAINT_CHECK:
        return fromCheck(message);
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return make(kDuplicateKey,
                    QStringLiteral("The changes you requested to the table were not successful "
                                   "because they would create duplicate values in the index, "
                                   "primary key, or relationship (%1).")
                        .arg(message));
    default:
        break;
    }
    // Masking the low byte gives the primary SQLite result code, so every extended variant of
    // BUSY, CORRUPT and the others lands in its case.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return make(kNotDatabase, QStringLiteral("Unrecognized database format (%1).").arg(where));
    case SQLITE_CORRUPT:
        return make(
            kCorrupt,
            QStringLiteral("The database is damaged and needs to be repaired (%1).").arg(where));
    case SQLITE_CANTOPEN:
        return make(kFileNotFound, QStringLiteral("Could not open the file (%1).").arg(where));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return make(kLocked,
                    QStringLiteral("Could not use the database; it is locked by another user "
                                   "(%1).")
                        .arg(where));
    case SQLITE_READONLY:
        return make(
            kReadOnly,
            QStringLiteral("Cannot update. Database or object is read-only (%1).").arg(where));
    case SQLITE_TOOBIG:
        return make(kFieldTooSmall, where);
    default:
        return make(kGeneral, where);
    }
}

RuntimeError fromServer(const pg_result* result, const QString& message) {
    // An absent result or an absent diagnostic field both give an empty string, so the comparisons
    // below never see null.
    auto field = [&](int code) {
        const char* v = result ? PQresultErrorField(result, code) : nullptr;
        return v ? QString::fromUtf8(v) : QString();
    };
    const QString state = field(PG_DIAG_SQLSTATE);
    const QString primary = field(PG_DIAG_MESSAGE_PRIMARY);
    // The server's primary message is preferred over the caller's text, which is trimmed because
    // it may end in a line break.
    const QString text = primary.isEmpty() ? message.trimmed() : primary;
    if (state == QLatin1String("23514"))
        return fromCheck(QStringLiteral("CHECK constraint failed: ") +
                         field(PG_DIAG_CONSTRAINT_NAME));
    if (state == QLatin1String("23502"))
        return fromCheck(QStringLiteral("NOT NULL constraint failed: r:") +
                         field(PG_DIAG_COLUMN_NAME));
    if (state == QLatin1String("23505"))
        return make(kDuplicateKey,
                    QStringLiteral("The changes you requested to the table were not successful "
                                   "because they would create duplicate values in the index, "
                                   "primary key, or relationship (%1).")
                        .arg(text));
    if (state == QLatin1String("22001"))
        return make(kFieldTooSmall, text);
    if (state == QLatin1String("22003"))
        return make(kOverflow, QStringLiteral("Overflow (%1).").arg(text));
    if (state == QLatin1String("22P02"))
        return make(kConversion, QStringLiteral("Data type conversion error (%1).").arg(text));
    if (state == QLatin1String("25006"))
        return make(
            kReadOnly,
            QStringLiteral("Cannot update. Database or object is read-only (%1).").arg(text));
    if (state == QLatin1String("42P04"))
        return make(kDatabaseExists, text);
    if (state == QLatin1String("3D000"))
        return make(kFileNotFound, text);
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") ||
        state == QLatin1String("55P03"))
        return make(kLocked,
                    QStringLiteral("Could not use the database; it is locked by another user "
                                   "(%1).")
                        .arg(text));
    // Any other state, including an empty one when result is null, keeps the server's text under
    // the general number.
    return make(kGeneral, text);
}

} // namespace EngineError
