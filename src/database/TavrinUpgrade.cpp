#include "database/TavrinUpgrade.h"

#include "database/Connection.h"
#include "database/Database.h"
#include "database/EngineError.h"
#include "database/LineAssociations.h"
#include "database/SearchIndex.h"
#include "database/ServerFunctions.h"
#include "database/TavrinSchema.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>
#include <climits>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace {

constexpr qint64 kRecordsPerStage = 20000;
const QString kPatience =
    QStringLiteral("Please be patient, this process may take a moment to complete.");

// The value of one target column over the source row, with the values of its '?' marks.
struct Expression {
    QString sql;
    QVariantList values;
};

struct Rebuild {
    // Values of changed fields over the old row; the others keep theirs.
    QHash<QString, Expression> expressions;
    // A field numbered 1, 2, 3 ... in table order.
    QString numberField;
    // False when every value is known to keep the field rules (old values of unchanged fields,
    // Null, numbers): the rows are then written without checking them again.
    bool checked = true;
};

class StepProgress;

// A rebuild that waits for a later step (see deferRebuild).
struct PendingRebuild {
    TableDef shape;
    Rebuild how;
    // The display of its rows, made when it runs on its own.
    std::function<std::unique_ptr<StepProgress>()> progress;
};

struct Context {
    Database& db;
    QString name; // the database as shown in progress texts
    ProgressSink* shared;
    const ProgressFactory& progress;
    LinkedObjectConverter converter;
    // Indexes of rebuilt tables, made once when every step has run.
    QMap<QString, QList<IndexDef>> pendingIndexes;
    QMap<QString, PendingRebuild> pendingRebuilds;
};

// The display of one step that goes through many records: one stage per block of records.
class StepProgress {
public:
    StepProgress(const Context& ctx, const QString& panel1, qint64 total, qint64 perStage,
                 std::function<QString(qint64)> detail)
        : m_total(total), m_perStage(qMax<qint64>(1, perStage)), m_detail(std::move(detail)) {
        if (ctx.progress)
            m_sink = ctx.progress();
        if (m_sink)
            m_sink->begin(panel1, int(qMin<qint64>(total, INT_MAX)),
                          int(qMax<qint64>(1, (total + m_perStage - 1) / m_perStage)));
    }
    ~StepProgress() {
        if (m_sink)
            m_sink->end();
    }
    void setDetail(const QString& text) {
        if (m_sink)
            m_sink->setDetail(text);
    }
    // `done` records are finished.
    void reached(qint64 done) {
        if (!m_sink)
            return;
        while (m_advanced < done / m_perStage ||
               (done >= m_total && m_advanced * m_perStage < m_total)) {
            ++m_advanced;
            if (m_detail)
                m_sink->setDetail(m_detail(qMin(done, m_total)));
            m_sink->advance();
        }
    }

private:
    std::unique_ptr<ProgressSink> m_sink;
    qint64 m_total;
    qint64 m_perStage;
    std::function<QString(qint64)> m_detail;
    qint64 m_advanced = 0;
};

Connection& conn(Database& db) {
    return *db.connection();
}

bool hasTable(Database& db, const QString& name) {
    return conn(db).table(name) != nullptr;
}

bool hasQuery(Database& db, const QString& name) {
    return conn(db).query(name) != nullptr;
}

bool hasRelation(Database& db, const QString& name) {
    for (const Relation& r : db.Relations())
        if (r.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool onServer(Database& db) {
    return conn(db).isServer();
}

qint64 scalar(Database& db, const QString& sql, const QVariantList& values = {}) {
    Statement s = conn(db).prepare(sql);
    s.bindAll(values);
    return s.step() ? s.integer(0) : 0;
}

QString q(const QString& identifier) {
    return Connection::quoted(identifier);
}

void createQueryIfMissing(Database& db, const QString& name) {
    if (!hasQuery(db, name))
        db.CreateQueryDef(name, TavrinSchema::query(name).sql);
}

void createRelationIfMissing(Database& db, const QString& name) {
    if (!hasRelation(db, name))
        db.AppendRelation(TavrinSchema::relation(name));
}

// The indexes of a table, with those still to be made.
QList<IndexDef> indexesOf(Context& ctx, const QString& table) {
    // A table that waits for its rebuild keeps none of its present indexes.
    if (ctx.pendingRebuilds.contains(table))
        return ctx.pendingIndexes.value(table);
    return ctx.db.TableDefs(table).Indexes() + ctx.pendingIndexes.value(table);
}

// The table as the steps so far left it, with the rebuild and the indexes that still wait.
TableDef shapeOf(Context& ctx, const QString& table) {
    const auto pending = ctx.pendingRebuilds.constFind(table);
    const TableDef now =
        pending != ctx.pendingRebuilds.cend() ? pending->shape : ctx.db.TableDefs(table);
    TableDef shape(now.Name());
    for (const FieldDef& f : now.Fields())
        shape.AppendField(f);
    for (const IndexDef& x : indexesOf(ctx, table))
        shape.AppendIndex(x);
    return shape;
}

// A copy: the catalog is read again after every schema change.
std::optional<FieldDef> findField(Context& ctx, const QString& table, const QString& field) {
    const TableDef shape = shapeOf(ctx, table);
    for (const FieldDef& f : shape.Fields())
        if (f.Name.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

// For a table with no rebuild waiting.
void addFieldIfMissing(Context& ctx, const QString& table, const FieldDef& field) {
    if (!findField(ctx, table, field.Name))
        ctx.db.TableDefs(table).AppendField(field);
}

bool hasIndex(Context& ctx, const QString& table, const QString& name) {
    for (const IndexDef& x : indexesOf(ctx, table))
        if (x.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void deleteIndex(Context& ctx, const QString& table, const QString& name) {
    auto pending = ctx.pendingIndexes.find(table);
    if (pending != ctx.pendingIndexes.end() && pending->removeIf([&](const IndexDef& x) {
            return x.Name.compare(name, Qt::CaseInsensitive) == 0;
        }) > 0)
        return;
    ctx.db.TableDefs(table).DeleteIndex(name);
}

void addIndexIfMissing(Context& ctx, const QString& table, const QString& name,
                       const QStringList& fields, bool primary = false) {
    if (hasIndex(ctx, table, name))
        return;
    IndexDef x;
    x.Name = name;
    x.Primary = primary;
    x.Unique = primary;
    x.Fields = fields;
    if (ctx.pendingIndexes.contains(table))
        ctx.pendingIndexes[table].append(x);
    else
        ctx.db.TableDefs(table).AppendIndex(x);
}

void addIndexIfMissing(Context& ctx, const QString& table, const QString& name,
                       const QString& field, bool primary = false) {
    addIndexIfMissing(ctx, table, name, QStringList{field}, primary);
}

void makePendingIndexes(Context& ctx) {
    for (auto it = ctx.pendingIndexes.cbegin(); it != ctx.pendingIndexes.cend(); ++it) {
        TableDef live = ctx.db.TableDefs(it.key());
        for (const IndexDef& x : it.value())
            live.AppendIndex(x);
    }
    ctx.pendingIndexes.clear();
}

// A table of the current structure without the fields named.
TableDef currentTableWithout(const QString& name, const QStringList& leaveOut) {
    const TableDef full = TavrinSchema::table(name);
    TableDef t(full.Name());
    for (const FieldDef& f : full.Fields())
        if (!leaveOut.contains(f.Name))
            t.AppendField(f);
    for (const IndexDef& x : full.Indexes())
        t.AppendIndex(x);
    return t;
}

bool sameDefinition(const FieldDef& a, const FieldDef& b) {
    return a.Type == b.Type && (a.Type != FieldType::Text || a.Size == b.Size) &&
           a.DefaultValue == b.DefaultValue && a.AllowZeroLength == b.AllowZeroLength &&
           a.Required == b.Required && a.Attributes == b.Attributes;
}

// While it lives, the SQL function upgrade_row_number() gives 1, 2, 3 ... in the order it is
// called: an insert that reads its source in table order numbers its rows with it.
class RowNumbers {
public:
    explicit RowNumbers(Database& db) : m_handle(conn(db).handle()) {
        const int rc = sqlite3_create_function_v2(m_handle, kName, 0, SQLITE_UTF8, &m_last, &next,
                                                  nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw EngineError::fromSqlite(m_handle, rc, QString::fromLatin1(kName));
    }
    ~RowNumbers() {
        sqlite3_create_function_v2(m_handle, kName, 0, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    RowNumbers(const RowNumbers&) = delete;
    RowNumbers& operator=(const RowNumbers&) = delete;
    static constexpr const char* kName = "upgrade_row_number";

private:
    static void next(sqlite3_context* context, int, sqlite3_value**) {
        auto* last = static_cast<qint64*>(sqlite3_user_data(context));
        sqlite3_result_int64(context, ++*last);
    }
    sqlite3* m_handle;
    qint64 m_last = 0;
};

// Copies the rows of `from` into `to` (both SQL names) in blocks in table order, one expression
// per target column. The column at `numberAt` (if any) is numbered 1, 2, 3 ... in that order.
// On a server the row keys are copied too, and the numbers come from the rows' place in the
// block after the ones already numbered.
void copyRows(Database& db, const QString& from, const QString& to, const QStringList& columns,
              const QList<Expression>& expressions, qsizetype numberAt, qint64 total,
              StepProgress* progress) {
    const bool server = onServer(db);
    const QString key = conn(db).rowKey();
    std::optional<RowNumbers> numbers;
    if (numberAt >= 0 && !server)
        numbers.emplace(db);
    QStringList into, select;
    if (server) {
        into.append(key);
        select.append(key);
    }
    for (const QString& c : columns)
        into.append(q(c));
    // The values before the numbered column, and after it.
    QVariantList before, after;
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        if (i == numberAt) {
            select.append(server ? QStringLiteral("? + row_number() OVER (ORDER BY %1)").arg(key)
                                 : QString::fromLatin1(RowNumbers::kName) + QStringLiteral("()"));
            continue;
        }
        select.append(expressions[i].sql);
        (numberAt >= 0 && i > numberAt ? after : before) += expressions[i].values;
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5 > ? "
                       "AND %5 <= ? ORDER BY %5")
            .arg(to, into.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")), from, key);
    const QString boundary = QStringLiteral("SELECT max(%3) FROM (SELECT %3 FROM %1 WHERE "
                                            "%3 > ? ORDER BY %3 LIMIT %2) AS block")
                                 .arg(from)
                                 .arg(kRecordsPerStage)
                                 .arg(key);
    qint64 last = std::numeric_limits<qint64>::min();
    qint64 done = 0;
    while (done < total) {
        const qint64 upTo = scalar(db, boundary, {last});
        if (upTo <= last)
            break;
        QVariantList values = before;
        if (server && numberAt >= 0)
            values.append(done);
        done += conn(db).run(insert, values + after + QVariantList{last, upTo});
        last = upTo;
        if (progress)
            progress->reached(qMin(done, total));
    }
}

// Writes rows without the field rules while it lives (for rows that already passed them).
class UncheckedWrites {
public:
    explicit UncheckedWrites(Database& db) : m_db(db) {
        conn(m_db).exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    }
    ~UncheckedWrites() {
        try {
            conn(m_db).exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        } catch (const RuntimeError&) {
            // The connection is gone; nothing is left to protect.
        }
    }
    UncheckedWrites(const UncheckedWrites&) = delete;
    UncheckedWrites& operator=(const UncheckedWrites&) = delete;

private:
    Database& m_db;
};

// The sequence of a server table's numbered column, quoted for SQL; empty when it has none.
QString serverSequence(Database& db, const QString& table, const QString& column) {
    Statement s = conn(db).prepare(QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"));
    s.bindAll({q(table), column});
    return s.step() ? s.read(0, FieldType::Text).toString() : QString();
}

// The numbered columns of a server table (the row key and the auto-numbers), each with the
// highest number it has given.
QHash<QString, qint64> numbersGiven(Database& db, const QString& table) {
    QStringList columns{conn(db).rowKey()};
    const TableDef def = db.TableDefs(table);
    for (const FieldDef& f : def.Fields())
        if (f.isAutoIncrement())
            columns.append(f.Name);
    QHash<QString, qint64> given;
    for (const QString& c : columns) {
        const QString sequence = serverSequence(db, table, c);
        if (sequence.isEmpty())
            continue;
        given.insert(c, scalar(db, QStringLiteral("SELECT CASE WHEN is_called THEN last_value "
                                                  "ELSE 0 END FROM %1")
                                       .arg(sequence)));
    }
    return given;
}

// A rebuilt server table numbers on after the old one's numbers and its own rows.
void continueNumbers(Database& db, const QString& table, const QHash<QString, qint64>& given) {
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        const QString sequence = serverSequence(db, table, it.key());
        if (sequence.isEmpty())
            continue;
        scalar(db,
               QStringLiteral("SELECT setval('%1', greatest(?, (SELECT coalesce(max(%2), 0) FROM "
                              "%3)) + 1, false)")
                   .arg(sequence, q(it.key()), q(table)),
               {it.value()});
    }
}

// Builds the table again with the fields of `shape`, keeping the order of the rows and the
// auto-number; its indexes are made after the rows are in. The old table is set aside under a
// scratch name outside the catalog and its rows are copied once.
void copyIntoNewShape(Context& ctx, const TableDef& shape, const Rebuild& how,
                      StepProgress* progress) {
    Database& db = ctx.db;
    const QString name = shape.Name();
    const qint64 total = db.TableDefs(name).RecordCount();
    const bool server = onServer(db);
    qint64 sequence = -1;
    QHash<QString, qint64> serverNumbers;
    if (server)
        serverNumbers = numbersGiven(db, name);
    else if (scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                       "'sqlite_sequence'")) > 0)
        sequence = scalar(db,
                          QStringLiteral("SELECT coalesce((SELECT seq FROM sqlite_sequence "
                                         "WHERE name = ?), -1)"),
                          {name});

    QStringList columns;
    QList<Expression> expressions;
    qsizetype numberAt = -1;
    for (const FieldDef& f : shape.Fields()) {
        if (f.Name == how.numberField)
            numberAt = columns.size();
        columns.append(f.Name);
        expressions.append(how.expressions.value(f.Name, Expression{q(f.Name), {}}));
    }
    const QString old = q(QStringLiteral("__upgrade_") + name);
    conn(db).exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(old));
    conn(db).exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(name), old));
    // A stand-in under the old name lets the catalog drop the old definition.
    conn(db).exec(QStringLiteral("CREATE TABLE %1 (x integer)").arg(q(name)));
    db.DeleteTableDef(name);

    TableDef target(name);
    for (const FieldDef& f : shape.Fields())
        target.AppendField(f);
    db.AppendTableDef(target);
    {
        // A server checks every row: the rules are cheap there next to the copy itself.
        std::optional<UncheckedWrites> unchecked;
        if (!how.checked && !server)
            unchecked.emplace(db);
        copyRows(db, old, q(name), columns, expressions, numberAt, total, progress);
    }
    conn(db).exec(QStringLiteral("DROP TABLE %1").arg(old));
    if (server)
        continueNumbers(db, name, serverNumbers);
    else if (sequence >= 0)
        conn(db).run(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                     {sequence, name});
    ctx.pendingIndexes[name] = shape.Indexes();
}

// Rebuilds the table, together with a rebuild of it that waits (see deferRebuild).
void rebuildTable(Context& ctx, const TableDef& shape, const Rebuild& how, StepProgress* progress) {
    const auto pending = ctx.pendingRebuilds.find(shape.Name());
    if (pending == ctx.pendingRebuilds.end()) {
        copyIntoNewShape(ctx, shape, how, progress);
        return;
    }
    // The later rebuild's shape was made from the waiting one's; both read the old row.
    Rebuild merged = pending->how;
    for (auto it = how.expressions.cbegin(); it != how.expressions.cend(); ++it)
        merged.expressions.insert(it.key(), it.value());
    if (!how.numberField.isEmpty())
        merged.numberField = how.numberField;
    merged.checked = merged.checked || how.checked;
    ctx.pendingRebuilds.erase(pending);
    copyIntoNewShape(ctx, shape, merged, progress);
}

// Lets a rebuild of a large table wait, so that a later step that builds the same table again
// copies its rows once for both.
void deferRebuild(Context& ctx, const TableDef& shape, const Rebuild& how,
                  std::function<std::unique_ptr<StepProgress>()> progress) {
    ctx.pendingRebuilds.insert(shape.Name(), PendingRebuild{shape, how, std::move(progress)});
    ctx.pendingIndexes[shape.Name()] = shape.Indexes();
}

// Runs the rebuilds that still wait.
void finishDeferredRebuilds(Context& ctx) {
    while (!ctx.pendingRebuilds.isEmpty()) {
        const QString name = ctx.pendingRebuilds.firstKey();
        const TableDef shape = shapeOf(ctx, name);
        const PendingRebuild pending = ctx.pendingRebuilds.take(name);
        const std::unique_ptr<StepProgress> progress =
            pending.progress ? pending.progress() : nullptr;
        copyIntoNewShape(ctx, shape, pending.how, progress.get());
    }
}

// The table as it is, with one field changed to `field` (keeping its place) and the given
// conversion of the old value.
TableDef withField(Context& ctx, const QString& table, const FieldDef& field) {
    const TableDef now = shapeOf(ctx, table);
    TableDef shape(now.Name());
    for (const FieldDef& f : now.Fields())
        shape.AppendField(f.Name.compare(field.Name, Qt::CaseInsensitive) == 0 ? field : f);
    for (const IndexDef& x : now.Indexes())
        shape.AppendIndex(x);
    return shape;
}

FieldDef field(const QString& name, FieldType type, int size, const QString& defaultValue,
               bool allowZeroLength, bool required, int attributes) {
    FieldDef f = TableDef::CreateField(name, type, size);
    f.DefaultValue = defaultValue;
    f.AllowZeroLength = allowZeroLength;
    f.Required = required;
    f.Attributes = attributes;
    return f;
}

QString textOf(const QString& column) {
    return QStringLiteral("nullif(CAST(%1 AS TEXT), '')").arg(q(column));
}

// Changes a text field to a new definition, keeping every value as its text. A value longer
// than the new width is cut to it: the row is kept.
void changeTextField(Context& ctx, const QString& table, const FieldDef& target,
                     const QString& expression) {
    Rebuild how;
    how.expressions.insert(
        target.Name, {QStringLiteral("substr(%1, 1, %2)").arg(expression).arg(target.Size), {}});
    rebuildTable(ctx, withField(ctx, table, target), how, nullptr);
}

void StructureFixes(Context& ctx) {
    Database& db = ctx.db;
    const FieldDef postcode = field(QStringLiteral("Postcode"), FieldType::Text, 20, {}, false,
                                    true, FieldDef::kVariable);
    const std::optional<FieldDef> current =
        findField(ctx, QStringLiteral("PostCode"), postcode.Name);
    if (!current)
        throw EngineError::itemNotFound(postcode.Name);
    if (!sameDefinition(*current, postcode)) {
        // A post code row without a code cannot be kept under the required field.
        db.Execute(QStringLiteral("DELETE FROM PostCode WHERE Trim(Postcode & \"\") = \"\""));
        FieldDef target = postcode;
        target.Name = current->Name;
        changeTextField(ctx, QStringLiteral("PostCode"), target,
                        QStringLiteral("trim(%1)").arg(textOf(current->Name)));
    }

    for (const char* pic : {"Pic1", "Pic2", "Pic3", "Pic4"})
        addFieldIfMissing(ctx, QStringLiteral("Quote"),
                          field(QString::fromLatin1(pic), FieldType::LongBinary, 0, {}, false,
                                false, FieldDef::kUpdatable));
    addFieldIfMissing(ctx, QStringLiteral("Quote"),
                      field(QStringLiteral("LastModifiedDate"), FieldType::DateTime, 0,
                            QStringLiteral("0"), false, false, FieldDef::kUpdatable));

    const std::optional<FieldDef> name =
        findField(ctx, QStringLiteral("Item"), QStringLiteral("Name"));
    if (!name)
        throw EngineError::itemNotFound(QStringLiteral("Name"));
    if (name->Type != FieldType::Text || name->Size != 255) {
        if (hasIndex(ctx, QStringLiteral("Item"), QStringLiteral("Name")))
            deleteIndex(ctx, QStringLiteral("Item"), QStringLiteral("Name"));
        // An item without a name keeps its place in the catalogue under a visible name.
        changeTextField(
            ctx, QStringLiteral("Item"),
            field(name->Name, FieldType::Text, 255, {}, false, true, FieldDef::kVariable),
            QStringLiteral("coalesce(%1, '(no name)')").arg(textOf(name->Name)));
        addIndexIfMissing(ctx, QStringLiteral("Item"), QStringLiteral("Name"),
                          QStringLiteral("Name"));
    }
}

void FixQuoteDetailTable(Context& ctx, qint64 count) {
    const QString id = QStringLiteral("QuoteDetailID");
    const std::optional<FieldDef> current = findField(ctx, QStringLiteral("QuoteDetail"), id);
    if (current && current->Type == FieldType::Long)
        return;
    const TableDef now = shapeOf(ctx, QStringLiteral("QuoteDetail"));
    TableDef shape(now.Name());
    shape.AppendField(field(id, FieldType::Long, 0, {}, false, true, FieldDef::kUpdatable));
    for (const FieldDef& f : now.Fields())
        if (f.Name.compare(id, Qt::CaseInsensitive) != 0)
            shape.AppendField(f);
    for (const IndexDef& x : now.Indexes())
        if (!x.Fields.contains(id, Qt::CaseInsensitive))
            shape.AppendIndex(x);
    Rebuild how;
    how.numberField = id;
    how.checked = false;
    // The rate type step builds the table again for its new fields: both are done in one copy.
    deferRebuild(ctx, shape, how, [&ctx, count] {
        return std::make_unique<StepProgress>(
            ctx, QStringLiteral("Updating 'QuoteDetail' table in database '%1'.").arg(ctx.name),
            count, kRecordsPerStage, [count](qint64 n) {
                return QStringLiteral("Processing record %1 of %2.").arg(qMin(n, count)).arg(count);
            });
    });
}

void ConvertQuoteOLEFieldsToText(Context& ctx, qint64 count) {
    Database& db = ctx.db;
    const QStringList pics = {QStringLiteral("Pic1"), QStringLiteral("Pic2"),
                              QStringLiteral("Pic3"), QStringLiteral("Pic4")};
    QStringList objects; // picture fields still holding linked objects
    for (const QString& pic : pics) {
        const std::optional<FieldDef> f = findField(ctx, QStringLiteral("Quote"), pic);
        if (f && f->Type != FieldType::Text)
            objects.append(pic);
    }
    if (objects.isEmpty())
        return;
    StepProgress progress(
        ctx,
        QStringLiteral("Converting OLE fields to text fields in the 'Quote' table in database "
                       "'%1'.")
            .arg(ctx.name),
        count, 1000, [count](qint64 n) {
            return QStringLiteral("Processing Quote record %1 of %2.").arg(n).arg(count);
        });

    // The paths, by quote, of the objects that yield one.
    QHash<qint64, QStringList> paths;
    {
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT QuoteID, %1 FROM Quote ORDER BY QuoteID")
                                 .arg(objects.join(QStringLiteral(", "))),
                             RecordsetType::Snapshot);
        qint64 n = 0;
        while (!rs.IsEOF()) {
            QStringList row;
            bool any = false;
            for (const QString& pic : objects) {
                const QVariant v = rs.Fields(pic).Value();
                QString path;
                if (!v.isNull() && ctx.converter)
                    path = ctx.converter(v.toByteArray());
                any = any || !path.isEmpty();
                row.append(path);
            }
            if (any)
                paths.insert(rs.Fields(QStringLiteral("QuoteID")).Value().toLongLong(), row);
            rs.MoveNext();
            progress.reached(++n);
        }
    }

    const TableDef now = shapeOf(ctx, QStringLiteral("Quote"));
    TableDef shape(now.Name());
    Rebuild how;
    how.checked = false;
    for (const FieldDef& f : now.Fields()) {
        if (objects.contains(f.Name, Qt::CaseInsensitive)) {
            shape.AppendField(field(f.Name, FieldType::Text, 255, {}, true, false, 0));
            how.expressions.insert(f.Name, {QStringLiteral("NULL"), {}});
        } else {
            shape.AppendField(f);
        }
    }
    for (const IndexDef& x : now.Indexes())
        shape.AppendIndex(x);
    rebuildTable(ctx, shape, how, nullptr);

    QStringList sets;
    for (const QString& pic : objects)
        sets.append(q(pic) + QStringLiteral(" = ?"));
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                               .arg(q(QStringLiteral("Quote")), sets.join(QStringLiteral(", ")),
                                    q(QStringLiteral("QuoteID")));
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        QVariantList values;
        for (const QString& path : it.value())
            values.append(path.isEmpty() ? QVariant() : QVariant(path.left(255)));
        values.append(it.key());
        conn(db).run(update, values);
    }
}

void CreateStatsReportingFramework(Context& ctx) {
    Database& db = ctx.db;
    for (const char* name : {"QuoteCountByDate", "QuoteCountByRevisionAndDate",
                             "SumOfQuoteDetailsByRevisionAndQuoteDate"})
        createQueryIfMissing(db, QString::fromLatin1(name));
    if (!hasTable(db, QStringLiteral("StatsSummaryTable")))
        db.AppendTableDef(TavrinSchema::table(QStringLiteral("StatsSummaryTable")));
}

void AddInsurerTable(Context& ctx) {
    Database& db = ctx.db;
    if (!hasTable(db, QStringLiteral("Insurer")))
        db.AppendTableDef(
            currentTableWithout(QStringLiteral("Insurer"), {QStringLiteral("EmailAddress")}));
    createQueryIfMissing(db, QStringLiteral("AllInsurers"));
}

void CreateNewDBBrowserQueryDefs(Context& ctx) {
    createQueryIfMissing(ctx.db, QStringLiteral("AllVehiclesByClientAndVehDetails"));
}

void AddRateTypeTableAndAssociatedDatabaseObjects(Context& ctx) {
    Database& db = ctx.db;
    if (!hasTable(db, QStringLiteral("RateType"))) {
        db.AppendTableDef(TavrinSchema::table(QStringLiteral("RateType")));
        for (const char* name : {"Repair", "Remove and Replace", "Refinishing"})
            db.Execute(QStringLiteral("INSERT INTO RateType (Name, PrintName) VALUES (?, ?)"),
                       {QString::fromLatin1(name), QString::fromLatin1(name)});
    }
    createQueryIfMissing(db, QStringLiteral("AllRateTypes"));
    addIndexIfMissing(ctx, QStringLiteral("RateType"), QStringLiteral("Primary"),
                      QStringLiteral("RateTypeID"), true);
}

void AddNewDatabaseObjectsToRateTable(Context& ctx) {
    Database& db = ctx.db;
    addFieldIfMissing(
        ctx, QStringLiteral("Rate"),
        TavrinSchema::table(QStringLiteral("Rate")).Field(QStringLiteral("RateTypeID")));
    addIndexIfMissing(ctx, QStringLiteral("Rate"), QStringLiteral("Secondary"),
                      QStringLiteral("RateTypeID"));
    createRelationIfMissing(db, QStringLiteral("Rate-RateType"));
    createQueryIfMissing(db, QStringLiteral("AllRatesByRateType"));
    const QString details = QStringLiteral("RateDetailsGivenClass");
    if (hasQuery(db, details))
        db.DeleteQueryDef(details);
    db.CreateQueryDef(details, TavrinSchema::query(details).sql);
}

// The key of the rate type of that name, -1 when there is none.
qint64 rateTypeId(Database& db, const QString& name) {
    Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT RateTypeID FROM RateType WHERE Name = ?"),
                         RecordsetType::Snapshot, {name});
    return rs.IsEOF() ? -1 : rs.Fields(0).Value().toLongLong();
}

// Labour of the older kinds (3 repair, 4 refinishing) becomes labour (2) of the matching rate
// type; labour that was already 2 is remove and replace.
void assignRateTypes(Database& db, const QString& table, StepProgress& progress) {
    const QList<std::pair<int, QString>> kinds = {{2, QStringLiteral("Remove and Replace")},
                                                  {3, QStringLiteral("Repair")},
                                                  {4, QStringLiteral("Refinishing")}};
    qint64 done = 0;
    for (const auto& [type, name] : kinds) {
        const qint64 id = rateTypeId(db, name);
        db.Execute(
            QStringLiteral("UPDATE %1 SET RateTypeID = ?, Type = 2 WHERE Type = ?").arg(table),
            {id, type});
        progress.reached(++done);
    }
}

void AddNewDatabaseObjectsToQuoteDetailTableAndUpdate(Context& ctx) {
    Database& db = ctx.db;
    const QString table = QStringLiteral("QuoteDetail");
    const TableDef current = TavrinSchema::table(table);
    const QString rateType = QStringLiteral("RateTypeID");
    QList<FieldDef> missing;
    for (const QString& name :
         {rateType, QStringLiteral("SectionPrintNumber"), QStringLiteral("SectionPrintText")})
        if (!findField(ctx, table, name))
            missing.append(current.Field(name));
    const qint64 count = db.TableDefs(table).RecordCount();
    if (!missing.isEmpty() && count == 0 && !ctx.pendingRebuilds.contains(table)) {
        for (const FieldDef& f : missing)
            addFieldIfMissing(ctx, table, f);
    } else if (!missing.isEmpty()) {
        // The table is built again with the new fields holding their defaults, which is far
        // quicker than adding them one by one to many records.
        TableDef shape = shapeOf(ctx, table);
        Rebuild how;
        how.checked = false;
        for (const FieldDef& f : missing) {
            shape.AppendField(f);
            how.expressions.insert(
                f.Name, {f.DefaultValue.isEmpty() ? QStringLiteral("NULL") : f.DefaultValue, {}});
        }
        std::optional<StepProgress> progress;
        if (missing.first().Name == rateType) {
            // Labour of the older kinds (3 repair, 4 refinishing) becomes labour (2) of the
            // matching rate type; labour that was already 2 is remove and replace.
            how.expressions.insert(
                QStringLiteral("Type"),
                {QStringLiteral("CASE WHEN \"Type\" IN (2, 3, 4) THEN 2 ELSE \"Type\" END"), {}});
            how.expressions.insert(
                rateType, {QStringLiteral("CASE \"Type\" WHEN 2 THEN ? WHEN 3 THEN ? WHEN 4 THEN ? "
                                          "ELSE -1 END"),
                           {rateTypeId(db, QStringLiteral("Remove and Replace")),
                            rateTypeId(db, QStringLiteral("Repair")),
                            rateTypeId(db, QStringLiteral("Refinishing"))}});
            progress.emplace(ctx,
                             QStringLiteral("Updating 'Rate Type' fields in the 'QuoteDetail' "
                                            "table in database '%1'.")
                                 .arg(ctx.name),
                             count, kRecordsPerStage, nullptr);
            progress->setDetail(
                QStringLiteral("Please be patient, this process may take several minutes to "
                               "complete."));
        }
        rebuildTable(ctx, shape, how, progress ? &*progress : nullptr);
    }

    if (hasIndex(ctx, table, QStringLiteral("Secondary"))) {
        deleteIndex(ctx, table, QStringLiteral("Secondary"));
        addIndexIfMissing(ctx, table, QStringLiteral("Name"), QStringLiteral("Name"));
    }
    addIndexIfMissing(ctx, table, QStringLiteral("Tertiary"), QStringLiteral("RateTypeID"));
    // New line numbers and finding a line by its number look it up.
    addIndexIfMissing(ctx, table, QStringLiteral("QuoteDetailID"), QStringLiteral("QuoteDetailID"));
    createRelationIfMissing(db, QStringLiteral("RateType-QuoteDetail"));
}

void UpdateRateTableRateIDField(Context& ctx) {
    Database& db = ctx.db;
    if (!findField(ctx, QStringLiteral("Rate"), QStringLiteral("RateTypeID")))
        return;
    Recordset first = db.OpenRecordset(
        QStringLiteral("SELECT RateTypeID FROM Rate ORDER BY RateID"), RecordsetType::Snapshot);
    if (first.IsEOF())
        return;
    const QVariant id = first.Fields(0).Value();
    first.Close();
    if (!id.isNull() && id.toLongLong() > 0)
        return;
    const qint64 count = db.TableDefs(QStringLiteral("Rate")).RecordCount();
    StepProgress progress(
        ctx,
        QStringLiteral("Updating 'Rate Type' fields in the 'Rate' table in database '%1'.")
            .arg(ctx.name),
        3, 1, {});
    assignRateTypes(db, QStringLiteral("Rate"), progress);
    progress.setDetail(QStringLiteral("Processing record %1 of %2.").arg(count).arg(count));
}

void AddEmailSupportFramework(Context& ctx) {
    Database& db = ctx.db;
    const FieldDef email =
        TavrinSchema::table(QStringLiteral("Client")).Field(QStringLiteral("EmailAddress"));
    for (const char* table : {"Client", "Supplier", "Insurer"})
        addFieldIfMissing(ctx, QString::fromLatin1(table), email);
    if (!hasTable(db, QStringLiteral("EmailHistory")))
        db.AppendTableDef(TavrinSchema::table(QStringLiteral("EmailHistory")));
    createQueryIfMissing(db, QStringLiteral("EmailHistoryPartialMatch"));
}

// The payments received for each quote.
void AddPaymentTable(Context& ctx) {
    if (!hasTable(ctx.db, QStringLiteral("Payment")))
        ctx.db.AppendTableDef(TavrinSchema::table(QStringLiteral("Payment")));
}

// Repair templates: named sets of quote lines.
void AddRepairTemplateTables(Context& ctx) {
    for (const char* name : {"RepairTemplate", "RepairTemplateLine"})
        if (!hasTable(ctx.db, QString::fromLatin1(name)))
            ctx.db.AppendTableDef(TavrinSchema::table(QString::fromLatin1(name)));
}

// What the workshop's quotes hold together, learned from the quotes already there.
void AddLineAssociationTables(Context& ctx) {
    if (hasTable(ctx.db, QStringLiteral("LineKey")))
        return;
    for (const char* name : {"LineKey", "LinePair", "QuoteLineKey", "SuggestionDismissal"})
        if (!hasTable(ctx.db, QString::fromLatin1(name)))
            ctx.db.AppendTableDef(TavrinSchema::table(QString::fromLatin1(name)));
    const std::unique_ptr<ProgressSink> progress = ctx.progress ? ctx.progress() : nullptr;
    LineAssociations(ctx.db).LearnAll(progress.get());
}

// Closing a quote as lost: its reason and day on the quote, and the list of reasons offered,
// which starts with the usual ones.
void AddLostQuoteFields(Context& ctx) {
    const TableDef quote = TavrinSchema::table(QStringLiteral("Quote"));
    for (const char* name : {"LostReason", "LostDate"})
        addFieldIfMissing(ctx, QStringLiteral("Quote"), quote.Field(QString::fromLatin1(name)));
    if (!hasTable(ctx.db, QStringLiteral("LostReason"))) {
        ctx.db.AppendTableDef(TavrinSchema::table(QStringLiteral("LostReason")));
        TavrinSchema::AddDefaultLostReasons(ctx.db);
    }
}

// The browser and the lists walk the clients by name, one record a step.
void AddClientNameIndex(Context& ctx) {
    addIndexIfMissing(
        ctx, QStringLiteral("Client"), QStringLiteral("ContactName"),
        QStringList{QStringLiteral("ContactLastName"), QStringLiteral("ContactFirstName")});
}

// The search box's index over clients, vehicles, quotes and insurers, with the triggers that
// keep it current; made again whenever a part of it is missing (a rebuilt table loses its
// triggers).
void AddSearchIndex(Context& ctx) {
    SearchIndex::Ensure(ctx.db, ctx.progress);
}

// The saved queries work out a line's subtotal with the program's own formula (LineSubtotal)
// instead of a copy of it in floating point; a query's other text is kept as it is.
void UseLineSubtotalFunction(Context& ctx) {
    // AdjustedCharge * Units * (1 + Markup + Freight), the fields named with or without their
    // table, alone or inside CCur( ).
    static const QRegularExpression copy(
        QStringLiteral(R"((CCur\(\s*)?(QuoteDetail\.)?AdjustedCharge\s*\*\s*(QuoteDetail\.)?Units)"
                       R"(\s*\*\s*\(\s*1(\.0)?\s*\+\s*(QuoteDetail\.)?Markup\s*\+\s*)"
                       R"((QuoteDetail\.)?Freight\s*\)(?(1)\s*\)))"),
        QRegularExpression::CaseInsensitiveOption);
    if (conn(ctx.db).isServer())
        for (const QString& ddl : serverFunctionDdl())
            conn(ctx.db).exec(ddl);
    for (QueryDef query : ctx.db.QueryDefs()) {
        QString sql = query.SQL();
        sql.replace(copy, QStringLiteral(R"(LineSubtotal(\2AdjustedCharge, \3Units, \5Markup, )"
                                         R"(\6Freight))"));
        if (sql != query.SQL())
            query.SetSQL(sql);
    }
}

// A larger page cache and scratch tables in memory while the upgrade copies large tables.
class LargeWorkSettings {
public:
    explicit LargeWorkSettings(Database& db) : m_db(db) {
        if (onServer(m_db))
            return;
        m_cacheSize = scalar(m_db, QStringLiteral("PRAGMA cache_size"));
        conn(m_db).exec(QStringLiteral("PRAGMA cache_size = -131072"));
        conn(m_db).exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    }
    ~LargeWorkSettings() {
        if (onServer(m_db))
            return;
        try {
            conn(m_db).exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize));
            conn(m_db).exec(QStringLiteral("PRAGMA temp_store = DEFAULT"));
        } catch (const RuntimeError&) {
            // The connection is gone with its settings.
        }
    }
    LargeWorkSettings(const LargeWorkSettings&) = delete;
    LargeWorkSettings& operator=(const LargeWorkSettings&) = delete;

private:
    Database& m_db;
    qint64 m_cacheSize = 0;
};

bool hasInfo(Database& db) {
    return hasTable(db, QStringLiteral("Info"));
}

} // namespace

QString ReadTavrinRevision(Database& db) {
    Recordset rs = db.OpenRecordset(QStringLiteral("Info"), RecordsetType::Table);
    if (rs.IsEOF())
        throw EngineError::make(EngineError::kNoCurrentRecord,
                                QStringLiteral("The 'Info' table holds no record."));
    return rs.Fields(QStringLiteral("Revision")).Value().toString();
}

void WriteTavrinRevision(Database& db, const QString& revision) {
    Recordset rs = db.OpenRecordset(QStringLiteral("Info"), RecordsetType::Table);
    if (rs.IsEOF())
        rs.AddNew();
    else
        rs.Edit();
    rs.Fields(QStringLiteral("Revision")).SetValue(revision);
    rs.Update();
}

bool IsKnownTavrinRevision(const QString& revision) {
    static const QRegularExpression form(QStringLiteral("^\\d{3}\\.\\d{3}$"));
    return form.match(revision).hasMatch() && revision >= QLatin1String("001.000") &&
           revision <= TavrinSchema::currentRevision();
}

TavrinUpgradeResult UpgradeTavrinDatabase(Database& db, const QString& revision,
                                          ProgressSink* shared, const ProgressFactory& progress,
                                          const LinkedObjectConverter& converter) {
    using Status = TavrinUpgradeResult::Status;
    TavrinUpgradeResult result;
    result.revision = revision;
    if (!IsKnownTavrinRevision(revision) || !db.isOpen() || !hasInfo(db)) {
        result.status = Status::InvalidRevision;
        result.error = EngineError::make(
            EngineError::kInvalidOperation,
            QStringLiteral("The database holds no known structure revision ('%1').").arg(revision));
        return result;
    }

    Context ctx{db,
                QDir::toNativeSeparators(db.Name()),
                shared,
                progress,
                converter ? converter : LinkedObjectConverter(LinkedObjectSourcePath),
                {},
                {}};
    QString reached = revision;
    auto raise = [&](const char* to) { reached = qMax(reached, QString::fromLatin1(to)); };
    QString step = QStringLiteral("StructureFixes");
    try {
        LargeWorkSettings settings(db);
        Transaction transaction = db.BeginTransaction();
        StructureFixes(ctx);
        raise("002.000");

        const qint64 details = db.TableDefs(QStringLiteral("QuoteDetail")).RecordCount();
        const qint64 quotes = db.TableDefs(QStringLiteral("Quote")).RecordCount();
        if (shared) {
            shared->begin(QStringLiteral("Analysing database '%1' to see if any updates are "
                                         "needed.")
                              .arg(ctx.name),
                          10, 10);
            shared->setDetail(kPatience);
            shared->advance();
        }
        auto run = [&](const QString& name, const std::function<void()>& work, const char* to) {
            step = name;
            work();
            if (to)
                raise(to);
            if (shared)
                shared->advance();
        };
        run(
            QStringLiteral("FixQuoteDetailTable"), [&] { FixQuoteDetailTable(ctx, details); },
            "003.000");
        run(
            QStringLiteral("ConvertQuoteOLEFieldsToText"),
            [&] { ConvertQuoteOLEFieldsToText(ctx, quotes); }, "004.000");
        run(
            QStringLiteral("CreateStatsReportingFramework"),
            [&] { CreateStatsReportingFramework(ctx); }, "005.000");
        run(
            QStringLiteral("AddInsurerTable"), [&] { AddInsurerTable(ctx); }, "006.000");
        run(
            QStringLiteral("CreateNewDBBrowserQueryDefs"),
            [&] { CreateNewDBBrowserQueryDefs(ctx); }, "007.000");
        step = QStringLiteral("AddRateTypeTableAndAssociatedDatabaseObjects");
        AddRateTypeTableAndAssociatedDatabaseObjects(ctx);
        step = QStringLiteral("AddNewDatabaseObjectsToRateTable");
        AddNewDatabaseObjectsToRateTable(ctx);
        step = QStringLiteral("AddNewDatabaseObjectsToQuoteDetailTableAndUpdate");
        AddNewDatabaseObjectsToQuoteDetailTableAndUpdate(ctx);
        run(
            QStringLiteral("UpdateRateTableRateIDField"), [&] { UpdateRateTableRateIDField(ctx); },
            "008.000");
        run(
            QStringLiteral("AddEmailSupportFramework"), [&] { AddEmailSupportFramework(ctx); },
            nullptr);
        step = QStringLiteral("AddPaymentTable");
        AddPaymentTable(ctx);
        step = QStringLiteral("AddClientNameIndex");
        AddClientNameIndex(ctx);
        step = QStringLiteral("UseLineSubtotalFunction");
        UseLineSubtotalFunction(ctx);
        step = QStringLiteral("AddRepairTemplateTables");
        AddRepairTemplateTables(ctx);
        step = QStringLiteral("AddLineAssociationTables");
        AddLineAssociationTables(ctx);
        step = QStringLiteral("AddLostQuoteFields");
        AddLostQuoteFields(ctx);
        if (reached <= QLatin1String("009.000"))
            reached = TavrinSchema::currentRevision();

        finishDeferredRebuilds(ctx);
        makePendingIndexes(ctx);
        step = QStringLiteral("AddSearchIndex");
        AddSearchIndex(ctx);
        step = QStringLiteral("WriteTavrinRevision");
        if (reached != revision)
            WriteTavrinRevision(db, reached);
        transaction.Commit();
    } catch (const RuntimeError& e) {
        result.status = step == QLatin1String("StructureFixes") ? Status::StructureFixFailed
                                                                : Status::StepFailed;
        result.step = step;
        result.error = e;
        return result;
    }
    result.revision = reached;
    return result;
}

QString LinkedObjectSourcePath(const QByteArray& object) {
    const auto* data = reinterpret_cast<const uchar*>(object.constData());
    const qsizetype size = object.size();
    qsizetype at = 0;
    auto u16 = [&](qsizetype pos) { return qFromLittleEndian<quint16>(data + pos); };
    auto u32 = [&](qsizetype pos) { return qFromLittleEndian<quint32>(data + pos); };
    // The desktop engine's own header in front of the object.
    if (size >= 4 && u16(0) == 0x1C15) {
        at = u16(2);
        if (at > size)
            return {};
    }
    // An OLE 1.0 object: version, format (1 linked, 2 embedded) and three counted strings.
    auto counted = [&](QString* out) {
        if (at + 4 > size)
            return false;
        const quint32 length = u32(at);
        at += 4;
        if (length > quint32(size - at))
            return false;
        QByteArray bytes(object.constData() + at, qsizetype(length));
        at += length;
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        *out = QString::fromLatin1(bytes);
        return true;
    };
    if (at + 8 > size)
        return {};
    const quint32 format = u32(at + 4);
    at += 8;
    QString className, topic, item;
    if (!counted(&className) || !counted(&topic) || !counted(&item))
        return {};
    if (format == 1)
        return topic.trimmed();
    if (format == 2 && className == QLatin1String("Package") && at + 4 <= size) {
        // A package: native size, then a marker, the label and the original file's path.
        at += 4 + 2;
        auto zeroEnded = [&](QString* out) {
            const qsizetype end = object.indexOf('\0', at);
            if (at > size || end < 0)
                return false;
            *out = QString::fromLatin1(object.mid(at, end - at));
            at = end + 1;
            return true;
        };
        QString label, path;
        if (zeroEnded(&label) && zeroEnded(&path))
            return path.trimmed();
    }
    return {};
}
