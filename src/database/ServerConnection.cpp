/*
 * Runs SQL for the database layer over one libpq connection to a PostgreSQL server. numbered turns
 * the layer's '?' placeholders into $1, $2 and caches each rewrite with flags for the statement.
 * exec then sets the session's "now" when the statement needs it and sends the statement through
 * run, or through runInSavepoint when it is inside a transaction and does not meet the rules. Both
 * keep a cache of prepared statements keyed by text and parameter types: a statement is prepared
 * on its second use, and the cache is dropped after a schema change or when it is full. Failures
 * become RuntimeErrors; a lost connection is marked and reset before the next BEGIN or before a
 * statement outside a transaction, and the recorded SET SESSION statements are replayed.
 */
#include "database/ServerConnection.h"

#include "core/Clock.h"
#include "database/EngineError.h"
#include "database/ServerAddress.h"
#include "database/ValueCodec.h"

#include <QLocale>
#include <QUrl>
#include <QUrlQuery>
#include <QVarLengthArray>
#include <cctype>
#include <cmath>
#include <libpq-fe.h>
#include <vector>

namespace {
// PostgreSQL's built-in type oids for bytea, int8 and float8; 0 lets the server infer a
// parameter's type from where it is used.
constexpr Oid kUnknown = 0;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;

// At most this many cache entries; a new key arriving at this count clears the whole cache through
// forgetPrepared.
constexpr qsizetype kPreparedLimit = 200;

// Server notices are dropped instead of going to libpq's default processor, which prints them to
// stderr.
void ignoreNotice(void*, const char*) {}

// The word must match case-insensitively as a whole word after trimming: "WITH x AS ..." matches
// "WITH" but "WITHOUT" does not. Text that is only the word itself does not match either, because
// a character must follow it.
bool startsWithWord(const QByteArray& text, const char* word) {
    const QByteArray t = text.trimmed();
    const qsizetype n = qsizetype(qstrlen(word));
    return t.size() > n && qstrnicmp(t.constData(), word, n) == 0 &&
           !std::isalnum(static_cast<unsigned char>(t.at(n)));
}

// Statements the server can keep prepared.
bool preparable(const QByteArray& text) {
    for (const char* word : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
        if (startsWithWord(text, word))
            return true;
    return false;
}

// Statements that change tables: plans kept before them may no longer fit.
bool changesSchema(const QByteArray& text) {
    for (const char* word : {"CREATE", "ALTER", "DROP", "TRUNCATE"})
        if (startsWithWord(text, word))
            return true;
    return false;
}

QString describe(const QString& address) {
    return ServerConnection::displayName(address);
}

// Why a connection failed, in words for the user. libpq gives its reasons as text only.
RuntimeError connectionError(pg_conn* conn, const QString& address) {
    // libpq gives no codes here, so the failure is sorted by matching substrings of its message.
    // The order matters: a needed password is checked first, then a refused one, then a missing
    // database, then unreachable hosts. Anything else falls back to kFileNotFound.
    const QString message = QString::fromUtf8(PQerrorMessage(conn)).simplified();
    // An address that does not parse gives an empty database, so the shown name falls back to
    // displayName.
    const ServerAddress a = ServerAddress::parse(address).value_or(ServerAddress());
    const QString user = a.user.isEmpty() ? QString::fromUtf8(PQuser(conn)) : a.user;
    const QString shown = a.database.isEmpty() ? describe(address) : a.toString();
    if (PQconnectionNeedsPassword(conn))
        return EngineError::make(EngineError::kPasswordNeeded,
                                 QStringLiteral("The server database '%1' needs the password of "
                                                "user '%2'.")
                                     .arg(shown, user));
    if (message.contains(QLatin1String("password authentication failed")))
        return EngineError::make(EngineError::kPasswordRefused,
                                 QStringLiteral("The server refused the password of user '%1' "
                                                "for the server database '%2'.")
                                     .arg(user, shown));
    if (!a.database.isEmpty() &&
        message.contains(QStringLiteral("database \"%1\" does not exist").arg(a.database)))
        return EngineError::make(
            EngineError::kFileNotFound,
            QStringLiteral("The server has no database '%1' (%2).").arg(a.database, shown));
    static const char* const unreachable[] = {"Connection refused",
                                              "could not translate host name",
                                              "timeout expired",
                                              "No route to host",
                                              "Network is unreachable",
                                              "No such file or directory",
                                              "server closed the connection",
                                              "Connection timed out"};
    for (const char* reason : unreachable)
        if (message.contains(QLatin1String(reason)))
            return EngineError::make(EngineError::kServerUnreachable,
                                     QStringLiteral("The database server of '%1' cannot be "
                                                    "reached (%2). Check that the server computer "
                                                    "is on and its name and port are right.")
                                         .arg(shown, message));
    return EngineError::make(
        EngineError::kFileNotFound,
        QStringLiteral("Could not open the server database '%1' (%2).").arg(shown, message));
}
} // namespace

ServerConnection::ServerConnection(const QString& address) {
    // A server that does not answer is given up after a while; the address may say otherwise.
    const QByteArray dbname = address.toUtf8();
    const char* const keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* const values[] = {"15", dbname.constData(), nullptr};
    // With expand_dbname set to 1, the whole address is parsed as a connection string at the
    // dbname position. Its settings come later than connect_timeout, so they win over it.
    m_conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The error reads the connection's message, so it must be built before PQfinish frees the
        // connection.
        const RuntimeError error = connectionError(m_conn, address);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw error;
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    // Text parameters are sent as UTF-8 and results are read as UTF-8, so the session must use the
    // same encoding.
    PQsetClientEncoding(m_conn, "UTF8");
    m_shownName = describe(address);
}

// Acts when failure has marked the connection lost or libpq reports it bad. PQreset reconnects
// with the same parameters. If the reset fails, m_lost stays set, so the next call tries again and
// the statement fails through failure.
void ServerConnection::reconnectIfLost() {
    if (!m_lost && PQstatus(m_conn) != CONNECTION_BAD)
        return;
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        return;
    m_lost = false;
    // The server forgot the prepared statements and the session with the old connection.
    m_prepared.clear();
    m_savepointsPrepared = false;
    PQsetClientEncoding(m_conn, "UTF8");
    // The SET SESSION statements that exec recorded bring the new session back to the old one's
    // settings.
    for (const QByteArray& setting : std::as_const(m_sessionSettings))
        PQclear(PQexec(m_conn, setting.constData()));
}

ServerConnection::~ServerConnection() {
    if (m_conn)
        PQfinish(m_conn);
}

// Idle or unknown status means no transaction. A transaction that is active, open or already
// failed counts as in one.
bool ServerConnection::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status != PQTRANS_IDLE && status != PQTRANS_UNKNOWN;
}

// The flags are worked out once per rewritten text. setsSession needs a leading SET and " SESSION
// " somewhere in the text.
ServerConnection::Numbered::Numbered(const QByteArray& text)
    : text(text), preparable(::preparable(text)), changesSchema(::changesSchema(text)),
      readsNow(text.contains("jet_now()") || text.contains("jet_date()") ||
               text.contains("jet_time()")),
      setsSession(startsWithWord(text, "SET") && text.contains(" SESSION ")) {}

// The cache is keyed by the original text. A quote character opens a quoted run that ends at the
// same character, so "a = ? AND b = '?'" becomes "a = $1 AND b = '?'". A doubled quote closes the
// run and reopens it, with the same result. Past 1000 entries the cache is cleared whole.
const ServerConnection::Numbered& ServerConnection::numbered(const QString& sql) {
    auto it = m_numbered.constFind(sql);
    if (it != m_numbered.constEnd())
        return it.value();
    // '?' outside quotes becomes $1, $2 ...
    QString out;
    out.reserve(sql.size() + 16);
    int mark = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++mark);
            continue;
        }
        out += c;
    }
    if (m_numbered.size() > 1000)
        m_numbered.clear();
    return m_numbered.insert(sql, Numbered(out.toUtf8())).value();
}

void ServerConnection::control(const QString& sql) {
    // Transaction control builds its Numbered on the spot and is never cached. The open flag is
    // cleared before a COMMIT or ROLLBACK runs, so it stays off if that run throws. After BEGIN it
    // is set only once the run has succeeded.
    const bool begins = sql == QLatin1String("BEGIN");
    if (begins)
        reconnectIfLost();
    else if (sql == QLatin1String("COMMIT") || sql == QLatin1String("ROLLBACK"))
        m_transactionOpen = false; // ended whether or not the server hears it
    run(Numbered(sql.toUtf8()), {});
    if (begins)
        m_transactionOpen = true;
}

ServerResult ServerConnection::exec(const QString& sql, const QVariantList& stored,
                                    bool meetsRules) {
    // Inside an open transaction there is no reconnect, so its statements never move to a fresh
    // session part-way through.
    if (!m_transactionOpen)
        reconnectIfLost();
    const Numbered& statement = numbered(sql);
    if (statement.readsNow) {
        // "Now" is the program's, as on SQLite, not the server's.
        const QDateTime now = Clock::now();
        // set_config with false sets the value for the whole session, not just the transaction.
        // The time is cut to whole seconds and sent as days with 17 significant digits.
        run(Numbered(QByteArrayLiteral("SELECT set_config('tavrin.now', $1, false)")),
            {QString::number(
                ValueCodec::toDays(QDateTime(
                    now.date(), QTime(0, 0).addSecs(now.time().msecsSinceStartOfDay() / 1000))),
                'g', 17)});
    }
    if (!inTransaction()) {
        // Outside a transaction there is nothing to protect with a savepoint. A SET SESSION
        // statement is recorded only after run has returned without throwing.
        ServerResult r = run(statement, stored);
        if (statement.setsSession)
            m_sessionSettings.append(statement.text);
        return r;
    }
    // In PostgreSQL a failed statement aborts the whole transaction. A statement that may break
    // the rules therefore runs under a savepoint, so a failure undoes only that statement.
    return meetsRules ? run(statement, stored) : runInSavepoint(statement, stored);
}

namespace {

// A statement's values in libpq's form.
struct ServerParameters {
    // values points into buffers, which are sized before the loop and never grow, so the pointers
    // stay valid while libpq reads them.
    explicit ServerParameters(const QVariantList& stored);
    int count = 0;
    std::vector<QByteArray> buffers;
    QVarLengthArray<const char*, 16> values;
    QVarLengthArray<Oid, 16> types;
    QVarLengthArray<int, 16> lengths;
    QVarLengthArray<int, 16> formats;
};

ServerParameters::ServerParameters(const QVariantList& stored)
    : count(int(stored.size())), buffers(static_cast<size_t>(count)), values(count), types(count),
      lengths(count), formats(count) {
    for (int i = 0; i < count; ++i) {
        const QVariant& v = stored.at(i);
        types[i] = kUnknown;
        lengths[i] = 0;
        formats[i] = 0;
        // A null or invalid value becomes SQL NULL as a null pointer. Integers go as text typed
        // int8 and doubles as text typed float8. Byte arrays go in binary format as bytea with
        // their length. Anything else goes as UTF-8 text of unknown type.
        if (v.isNull() || !v.isValid()) {
            values[i] = nullptr;
            continue;
        }
        QByteArray& b = buffers[size_t(i)];
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            b = QByteArray::number(v.toLongLong());
            types[i] = kInt8;
            break;
        case QMetaType::Double: {
            // The shortest text that reads back as the same number (a negative zero too).
            const double d = v.toDouble();
            b = d == 0 && std::signbit(d)
                    ? QByteArrayLiteral("-0")
                    : QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
            types[i] = kFloat8;
            break;
        }
        case QMetaType::QByteArray:
            b = v.toByteArray();
            types[i] = kBytea;
            formats[i] = 1;
            lengths[i] = int(b.size());
            break;
        default:
            b = v.toString().toUtf8();
            // Text-format values are read up to their NUL terminator, so an embedded NUL would
            // silently cut the text short.
            if (b.contains('\0'))
                throw EngineError::make(EngineError::kConversion,
                                        QStringLiteral("Text holding a NUL character cannot be "
                                                       "stored in a server database."));
            break;
        }
        values[i] = b.constData();
    }
}

// Any other status fails, including a null result, which libpq reports as a fatal error.
bool succeeded(const PGresult* r) {
    const ExecStatusType status = PQresultStatus(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The key of a statement among the prepared ones: its text and the types of its values.
QByteArray preparedKey(const QByteArray& text, const ServerParameters& p) {
    QByteArray key = text;
    key.append('\0');
    key.append(reinterpret_cast<const char*>(p.types.data()), qsizetype(p.count * sizeof(Oid)));
    return key;
}

} // namespace

// Takes ownership of r and clears it. With a null r, the connection's own message is used.
RuntimeError ServerConnection::failure(pg_result* r) {
    const QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn));
    // Connection failures (class 08) and the server shutting down (57P0x) end the session.
    const QByteArray state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    // libpq's own failures carry no state: a send that failed finds the end of the connection on
    // reading.
    if (state.isEmpty())
        PQconsumeInput(m_conn);
    if (PQstatus(m_conn) == CONNECTION_BAD || state.startsWith("08") || state.startsWith("57P0"))
        m_lost = true;
    const RuntimeError error =
        m_lost ? EngineError::make(
                     EngineError::kConnectionLost,
                     QStringLiteral("The connection to the server database '%1' was lost (%2). A "
                                    "change being saved then was kept whole or not at all. Try "
                                    "again once the server is running, or close the database and "
                                    "open it again.")
                         .arg(m_shownName, message.trimmed().section(u'\n', 0, 0).trimmed()))
               : EngineError::fromServer(r, message);
    PQclear(r);
    return error;
}

// Each call counts one use. The returned pointer stays valid only until m_prepared changes again.
ServerConnection::Prepared* ServerConnection::preparedFor(const QByteArray& key) {
    if (m_prepared.size() >= kPreparedLimit && !m_prepared.contains(key))
        forgetPrepared();
    Prepared& p = m_prepared[key];
    ++p.uses;
    return &p;
}

ServerResult ServerConnection::run(const Numbered& statement, const QVariantList& stored) {
    const QByteArray& text = statement.text;
    const ServerParameters params(stored);
    const int n = params.count;
    PGresult* r = nullptr;
    // Use 1 goes through PQexecParams unnamed. Use 2 prepares the statement as tavrin_N and runs
    // it prepared, as do later uses. A failed prepare removes the entry, so its count starts
    // again.
    if (statement.preparable) {
        const QByteArray key = preparedKey(text, params);
        Prepared& p = *preparedFor(key);
        if (p.uses >= 2 && p.name.isEmpty()) {
            const QByteArray name = "tavrin_" + QByteArray::number(++m_preparedNames);
            PGresult* made =
                PQprepare(m_conn, name.constData(), text.constData(), n, params.types.data());
            if (!succeeded(made)) {
                m_prepared.remove(key);
                throw failure(made);
            }
            PQclear(made);
            p.name = name;
        }
        if (!p.name.isEmpty()) {
            // The name is copied because removing the key below frees p.
            const QByteArray name = p.name;
            r = PQexecPrepared(m_conn, name.constData(), n, params.values.data(),
                               params.lengths.data(), params.formats.data(), 0);
            if (!succeeded(r) && r &&
                qstrcmp(PQresultErrorField(r, PG_DIAG_SQLSTATE), "0A000") == 0) {
                // Its tables changed shape under it (another connection altered them): made
                // again next time, and run as it is now when no transaction is spoiled.
                m_prepared.remove(key);
                // Inside a transaction the failure has already aborted the transaction, so it is
                // reported. Outside one, the server's copy is deallocated and the text runs
                // unprepared below.
                if (inTransaction())
                    throw failure(r);
                PQclear(r);
                PQclear(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
                r = nullptr;
            }
        }
    }
    if (!r)
        r = PQexecParams(m_conn, text.constData(), n, params.types.data(), params.values.data(),
                         params.lengths.data(), params.formats.data(), 0);
    if (!succeeded(r))
        throw failure(r);
    // The cache is dropped only after a schema change has succeeded, because a failed one throws
    // above.
    if (!m_prepared.isEmpty() && statement.changesSchema)
        forgetPrepared();
    return ServerResult(r);
}

// The savepoint, the statement (prepared first when it is due) and the savepoint's release go
// to the server together and come back together: one round trip instead of three.
ServerResult ServerConnection::runInSavepoint(const Numbered& statement,
                                              const QVariantList& stored) {
    const QByteArray& text = statement.text;
    const ServerParameters params(stored);
    const int n = params.count;
    QByteArray key;
    QByteArray name;
    bool preparing = false;
    if (statement.preparable) {
        key = preparedKey(text, params);
        Prepared& p = *preparedFor(key);
        if (p.uses >= 2 && p.name.isEmpty()) {
            // The name is given to the cache entry before sending. If the send fails, the entry is
            // removed so it is not taken as prepared.
            p.name = "tavrin_" + QByteArray::number(++m_preparedNames);
            preparing = true;
        }
        name = p.name;
    }
    if (!m_savepointsPrepared) {
        // Kept prepared too, so that the server does not parse them for each statement; a
        // failure here shows again as the savepoint's own.
        PGresult* savepoint =
            PQprepare(m_conn, "tavrin_savepoint", "SAVEPOINT __statement", 0, nullptr);
        PGresult* release =
            PQprepare(m_conn, "tavrin_release", "RELEASE SAVEPOINT __statement", 0, nullptr);
        // If either prepare fails, each savepoint step is sent as text instead. A fault then shows
        // in the pipeline as the savepoint's own failure.
        m_savepointsPrepared = succeeded(savepoint) && succeeded(release);
        PQclear(savepoint);
        PQclear(release);
    }
    const auto sendPrepared = [this](const char* prepared, const char* text) {
        return (m_savepointsPrepared
                    ? PQsendQueryPrepared(m_conn, prepared, 0, nullptr, nullptr, nullptr, 0)
                    : PQsendQueryParams(m_conn, text, 0, nullptr, nullptr, nullptr, nullptr, 0)) !=
               0;
    };
    // Pipeline mode needs an idle connection with no results waiting.
    if (!PQenterPipelineMode(m_conn))
        throw failure(nullptr);
    bool sent = sendPrepared("tavrin_savepoint", "SAVEPOINT __statement");
    if (sent && preparing)
        sent =
            PQsendPrepare(m_conn, name.constData(), text.constData(), n, params.types.data()) != 0;
    if (sent && !name.isEmpty())
        sent = PQsendQueryPrepared(m_conn, name.constData(), n, params.values.data(),
                                   params.lengths.data(), params.formats.data(), 0) != 0;
    else if (sent)
        sent = PQsendQueryParams(m_conn, text.constData(), n, params.types.data(),
                                 params.values.data(), params.lengths.data(), params.formats.data(),
                                 0) != 0;
    if (sent)
        sent = sendPrepared("tavrin_release", "RELEASE SAVEPOINT __statement");
    if (!sent || !PQpipelineSync(m_conn)) {
        // The error is taken from the connection's message before leavePipeline reads and drops
        // what is pending.
        const RuntimeError error = failure(nullptr);
        leavePipeline();
        if (preparing)
            m_prepared.remove(key);
        throw error;
    }
    // Each query's result is followed by a null; the synchronisation point's is not.
    const auto next = [this] {
        PGresult* r = PQgetResult(m_conn);
        if (r && PQresultStatus(r) != PGRES_PIPELINE_SYNC)
            PQclear(PQgetResult(m_conn));
        return r;
    };
    PGresult* savepoint = next();
    PGresult* made = preparing ? next() : nullptr;
    PGresult* r = next();
    PGresult* release = next();
    const bool whole = succeeded(savepoint) && (!preparing || succeeded(made)) && succeeded(r) &&
                       succeeded(release);
    leavePipeline();
    if (whole) {
        PQclear(savepoint);
        PQclear(made);
        PQclear(release);
        // As in run, the cache is dropped only after a schema change has succeeded.
        if (!m_prepared.isEmpty() && statement.changesSchema)
            forgetPrepared();
        return ServerResult(r);
    }
    // A statement prepared is kept when only its run failed (preparing is not undone by the
    // savepoint); one whose tables changed shape is made again next time.
    const bool planChanged = r && PQresultStatus(r) == PGRES_FATAL_ERROR &&
                             qstrcmp(PQresultErrorField(r, PG_DIAG_SQLSTATE), "0A000") == 0;
    // A prepare that failed means nothing of that name exists on the server, so the entry goes. A
    // changed plan means the server's copy no longer fits, so that entry goes too.
    if (!key.isEmpty() && ((preparing && !succeeded(made)) || planChanged))
        m_prepared.remove(key);
    // The first failure is the one to tell; what came after it was skipped.
    PGresult* first = nullptr;
    for (PGresult* each : {savepoint, made, r, release}) {
        // Steps after the first failure come back PIPELINE_ABORTED and are cleared. If no result
        // qualifies, first stays null and failure reads the connection's message.
        if (!first && each && !succeeded(each) && PQresultStatus(each) != PGRES_PIPELINE_ABORTED)
            first = each;
        else
            PQclear(each);
    }
    const RuntimeError error = failure(first);
    // Rolling back to the savepoint undoes the failed statement and makes the transaction usable
    // again. This is only tried when the savepoint was made and the connection is still alive.
    if (!m_lost && savepoint && PQresultStatus(savepoint) == PGRES_COMMAND_OK) {
        run(Numbered(QByteArrayLiteral("ROLLBACK TO SAVEPOINT __statement")), {});
        run(Numbered(QByteArrayLiteral("RELEASE SAVEPOINT __statement")), {});
    }
    throw error;
}

// PQexitPipelineMode refuses while results are pending, so they are read and cleared until it
// succeeds. A null result on a connection that is no longer OK ends the loop instead of spinning.
void ServerConnection::leavePipeline() {
    // Whatever is still on its way back up to the synchronisation point is dropped.
    while (PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF && !PQexitPipelineMode(m_conn)) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            if (PQstatus(m_conn) != CONNECTION_OK)
                break;
            continue;
        }
        PQclear(r);
    }
}

// DEALLOCATE ALL is sent only when something is actually prepared on the server, either named
// entries or the savepoint statements. The savepoint flag is cleared, so those statements are
// prepared again on next use.
void ServerConnection::forgetPrepared() {
    bool named = false;
    for (const Prepared& p : std::as_const(m_prepared))
        named = named || !p.name.isEmpty();
    m_prepared.clear();
    if (named || m_savepointsPrepared)
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
    m_savepointsPrepared = false;
}

// The same prefixes that ServerAddress::parse accepts, matched case-insensitively.
bool ServerConnection::isServerAddress(const QString& name) {
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// The password is removed from both places it can appear, the user part and the query.
QString ServerConnection::displayName(const QString& address) {
    QUrl url(address);
    url.setPassword(QString());
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString();
}

// The same address with its database replaced by "postgres"; host, user and query items are kept.
QString ServerConnection::maintenanceAddress(const QString& address) {
    QUrl url(address);
    url.setPath(QStringLiteral("/postgres"));
    return url.toString();
}

QString ServerConnection::databaseName(const QString& address) {
    return QUrl(address).path().mid(1);
}
