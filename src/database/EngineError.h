#pragma once

#include "core/RuntimeError.h"

#include <QString>

struct sqlite3;
struct pg_result;

// Error numbers the database engine raises, with the texts it gives them.
namespace EngineError {
constexpr long kGeneral = 3000;
constexpr long kInvalidArgument = 3001;
constexpr long kItemNotFound = 3265;
constexpr long kNoCurrentRecord = 3021;
constexpr long kUpdateWithoutEdit = 3020;
constexpr long kDuplicateKey = 3022;
constexpr long kFileNotFound = 3024;
constexpr long kReadOnly = 3027;
constexpr long kCorrupt = 3049;
constexpr long kTooFewParameters = 3061;
constexpr long kObjectNotFound = 3078;
constexpr long kTableExists = 3010;
constexpr long kFieldTooSmall = 3163;
constexpr long kRecordDeleted = 3167;
constexpr long kFieldExists = 3191;
constexpr long kDatabaseExists = 3204;
constexpr long kInvalidOperation = 3219;
constexpr long kNotSupported = 3251;
constexpr long kLocked = 3260;
constexpr long kRequired = 3314;
constexpr long kZeroLength = 3315;
constexpr long kNotDatabase = 3343;
constexpr long kOverflow = 3349;
constexpr long kConversion = 3421;
constexpr long kSyntax = 3075;
constexpr long kRepairFailed = 3052;
constexpr long kNetworkFile = 3050; // a file database on a network file system
// Connecting to a server: no password given where one is needed, the password refused, the
// server not reached.
constexpr long kPasswordNeeded = 3031;
constexpr long kPasswordRefused = 3029;
constexpr long kServerUnreachable = 3151;
constexpr long kConnectionLost = 3043; // the server's connection broke while in use

// The source every engine error carries.
QString source();
RuntimeError make(long number, const QString& description);
// The error for a failed SQLite call on the connection, with the statement's context.
RuntimeError fromSqlite(sqlite3* db, int code, const QString& context = QString());
// The error a PostgreSQL server gave for a statement (its SQLSTATE decides the number).
RuntimeError fromServer(const pg_result* result, const QString& message);
RuntimeError itemNotFound(const QString& name);
} // namespace EngineError
