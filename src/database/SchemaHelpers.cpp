/*
 * Schema helpers that look up tables, queries, relations, fields and record counts, add a field,
 * change a field's definition and set a value. Each public helper catches RuntimeError and turns
 * it into its failure value through failed(), which fills *error only when a pointer is given.
 * ModifyFieldInTable is the involved one. It returns early when nothing differs, then runs in a
 * transaction and first lets a server convert the column in place through changedInPlace().
 * Failing that, it adds a temporary field with AddFieldToTable, copies converted values into it in
 * blocks, and swaps it for the old field.
 */
#include "database/SchemaHelpers.h"

#include "core/Currency.h"
#include "core/ProgressSink.h"
#include "database/Connection.h"
#include "database/EngineError.h"
#include "database/Statement.h"
#include "database/ValueCodec.h"

#include <algorithm>
#include <vector>

namespace {

// Gives the error for the handler when asked, and the failure value.
template <typename T>
T failed(SchemaError* error, const QString& handler, const RuntimeError& e, T failure) {
    // A null pointer means the caller does not want the reason; the failure value is returned
    // either way.
    if (error)
        *error = {handler, e};
    return failure;
}

// Gives the default as the catalog stores it, so that ModifyFieldInTable can compare it with the
// field's current DefaultValue.
QString defaultText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Currency loses trailing zeros and then a bare point: "12.50" becomes "12.5" and "3.00"
    // becomes "3".
    if (value.typeId() == qMetaTypeId<Currency>()) {
        QString s = value.value<Currency>().toString();
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    return value.toString();
}

// Only Text takes the requested size, and a size of zero or less falls back to the default; every
// other type always gets its default size. This mirrors what CreateField is expected to store, so
// the no-change check can compare sizes.
int normalisedSize(FieldType type, int size) {
    if (type != FieldType::Text)
        return FieldDef::defaultSize(type);
    return size > 0 ? size : FieldDef::defaultSize(type);
}

// A field as the helpers are asked for it.
FieldDef requestedField(const QString& fieldName, FieldType type, int size,
                        const QVariant& defaultValue, bool allowZeroLength, int attributes,
                        bool required) {
    FieldDef field = TableDef::CreateField(fieldName, type, size);
    // AllowZeroLength is set only on text fields; for other types the field keeps whatever
    // CreateField gave it.
    if (type == FieldType::Text)
        field.AllowZeroLength = allowZeroLength;
    field.DefaultValue = defaultText(defaultValue);
    field.Required = required;
    field.Attributes = attributes;
    return field;
}

// Gives false with error -19 when the database cannot be written; the message names the table and
// the database.
bool checkUpdatable(const Database& db, const QString& tableName, SchemaError* error) {
    if (db.Updatable())
        return true;
    return failed(error, QStringLiteral("ModifyFieldInTable"),
                  RuntimeError(-19, QStringLiteral("unable to add temp field to table '%1' in "
                                                   "database '%2', as the database is not "
                                                   "updatable.")
                                        .arg(tableName, db.Name())),
                  false);
}

} // namespace

bool TableExists(const Database& db, const QString& tableName, SchemaError* error) {
    try {
        for (const TableDef& t : db.TableDefs())
            if (t.Name() == tableName)
                return true;
        return false;
    } catch (const RuntimeError& e) {
        return failed(error, QStringLiteral("TableExists:TableExistsErrorHandler"), e, false);
    }
}

bool IndexExists(const TableDef& table, const QString& indexName) {
    for (const IndexDef& x : table.Indexes())
        if (x.Name == indexName)
            return true;
    return false;
}

bool QueryDefExists(const Database& db, const QString& queryName, SchemaError* error) {
    try {
        for (const QueryDef& q : db.QueryDefs())
            if (q.Name() == queryName)
                return true;
        return false;
    } catch (const RuntimeError& e) {
        return failed(error, QStringLiteral("QueryDefExists:QueryDefExistsErrorHandler"), e, false);
    }
}

bool RelationExists(const Database& db, const QString& relationName, SchemaError* error) {
    try {
        for (const Relation& r : db.Relations())
            if (r.Name == relationName)
                return true;
        return false;
    } catch (const RuntimeError& e) {
        return failed(error, QStringLiteral("RelationExists:ErrorHandler"), e, false);
    }
}

bool IsFieldInTable(const Database& db, const QString& tableName, const QString& fieldName,
                    SchemaError* error) {
    try {
        // A table that is not found leaves the loop and is thrown as item not found. That way it
        // reaches the catch and fills *error, unlike a table that exists without the field, which
        // simply gives false.
        const QList<TableDef> tables = db.TableDefs();
        for (const TableDef& t : tables) {
            if (t.Name() != tableName)
                continue;
            for (const FieldDef& f : t.Fields())
                if (f.Name == fieldName)
                    return true;
            return false;
        }
        throw EngineError::itemNotFound(tableName);
    } catch (const RuntimeError& e) {
        return failed(error, QStringLiteral("IsFieldInTable:ErrorHandler"), e, false);
    }
}

int GetTableDefIndex(const Database& db, const QString& tableName, SchemaError* error) {
    try {
        const QList<TableDef> tables = db.TableDefs();
        for (int i = 0; i < tables.size(); ++i)
            if (tables.at(i).Name() == tableName)
                return i;
        // -1 here comes without an error, whereas -1 from the catch below comes with one.
        return -1;
    } catch (const RuntimeError& e) {
        return failed(error, QStringLiteral("GetTableDefIndex:TableExistsErrorHandler"), e, -1);
    }
}

qint64 GetNumberOfRecordsInRecordSet(Database& db, const QString& tableOrQuery,
                                     SchemaError* error) {
    try {
        Recordset rs = db.OpenRecordset(tableOrQuery, RecordsetType::Snapshot);
        qint64 count = 0;
        // A recordset that is both BOF and EOF is empty and counts 0. Otherwise MoveLast is needed
        // first, because RecordCount on a snapshot only counts the rows visited so far.
        if (!(rs.IsBOF() && rs.IsEOF())) {
            rs.MoveLast();
            rs.MoveFirst();
            count = rs.RecordCount();
        }
        rs.Close();
        return count;
    } catch (const RuntimeError& e) {
        return failed(error, QStringLiteral("GetNumberOfRecordsInRecordSet:ErrorHandler"), e,
                      qint64(0));
    }
}

int GetFieldOrdinalPosition(const QString& fieldName, const Recordset* rs) {
    // A null pointer, a closed recordset or one without fields all give -1 before any name is
    // compared.
    if (!rs || !rs->isOpen() || rs->FieldCount() == 0)
        return -1;
    for (int i = 0; i < rs->FieldCount(); ++i)
        if (rs->Field(i).Name() == fieldName)
            return i;
    return -1;
}

bool AddFieldToTable(Database& db, const QString& tableName, const QString& fieldName,
                     FieldType type, int size, const QVariant& defaultValue, bool allowZeroLength,
                     bool required, int attributes, bool* alreadyExists, SchemaError* error) {
    try {
        if (!checkUpdatable(db, tableName, error))
            return false;
        // Reset only after the updatable check, so a refused call leaves *alreadyExists untouched.
        if (alreadyExists)
            *alreadyExists = false;
        TableDef table = db.TableDefs(tableName);
        for (const FieldDef& f : table.Fields()) {
            if (f.Name == fieldName) {
                if (alreadyExists)
                    *alreadyExists = true;
                // An existing field of that name counts as success, and its definition is not
                // compared with the one asked for.
                return true;
            }
        }
        // Refused with error -22 before anything is written, because AllowZeroLength only has
        // meaning for text.
        if (type != FieldType::Text && allowZeroLength)
            return failed(error, QStringLiteral("AddFieldToTable"),
                          RuntimeError(-22, QStringLiteral("attempt to create non-text field "
                                                           "with AllowZeroLength = True")),
                          false);
        table.AppendField(requestedField(fieldName, type, size, defaultValue, allowZeroLength,
                                         attributes, required));
        db.Refresh();
        return true;
    } catch (const RuntimeError& e) {
        return failed(error, QStringLiteral("AddFieldToTable:ErrorHandler"), e, false);
    }
}

namespace {

// The value converted to the new field's type; Null when it cannot be.
QVariant converted(const QVariant& value, FieldType oldType, const FieldDef& target) {
    // Null stays Null. A Boolean is first made a real bool from its stored number (-1 or 0 give
    // true or false), so toStorage converts a truth value rather than the integer.
    if (value.isNull())
        return QVariant();
    QVariant v = value;
    if (oldType == FieldType::Boolean)
        v = QVariant(value.toInt() != 0);
    try {
        return ValueCodec::toStorage(v, target);
    } catch (const RuntimeError&) {
        return QVariant();
    }
}

// Whether two stored values are the same value of the same kind (integers of any width alike).
bool sameStored(const QVariant& a, const QVariant& b) {
    // Null equals only Null. Int and LongLong compare by value, so 5 as Int equals 5 as LongLong,
    // while 1 as Int and 1.0 as Double differ because their types differ.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto integral = [](const QVariant& v) {
        return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
    };
    if (integral(a) && integral(b))
        return a.toLongLong() == b.toLongLong();
    return a.typeId() == b.typeId() && a == b;
}

// On a server the values are converted in place by the server where it converts them as the
// program does; false when the table is to be rebuilt instead (nothing then changed).
bool changedInPlace(ProgressSink* progress, Database& db, const QString& tableName,
                    const FieldDef& old, const FieldDef& target) {
    std::shared_ptr<Connection> c = db.connection();
    // A local database cannot change a column in place, so it always takes the rebuild path.
    if (!c->isServer())
        return false;
    qint64 total = 0;
    // Rows are counted only when there is somewhere to show progress.
    if (progress) {
        Statement s = c->prepare(QStringLiteral("SELECT count(*) FROM %1")
                                     .arg(Connection::quoted(db.TableDefs(tableName).Name())));
        s.step();
        total = s.integer(0);
    }
    const bool progressShown = progress && total > 0;
    if (progressShown)
        progress->begin(QStringLiteral("Updating field '%1' in table '%2' in database "
                                       "'%3'. \r\nPlease be patient, this process may take "
                                       "several minutes to complete.")
                            .arg(old.Name, tableName, db.Name()),
                        int(total), int(total));
    bool changed = false;
    try {
        changed = c->changeFieldInPlace(tableName, old.Name, target);
    } catch (const RuntimeError& e) {
        // A value only the program converts, or a server that cannot: the table is rebuilt.
        if (progressShown)
            progress->end();
        // A lost connection is passed on to ModifyFieldInTable's handler. Any other error just
        // means the rebuild path is taken.
        if (e.number() == EngineError::kConnectionLost)
            throw;
        return false;
    }
    if (progressShown) {
        // The server converts every row in one call, so progress is stepped through only
        // afterwards, and only when the change succeeded.
        for (qint64 i = 0; i < total && changed; ++i) {
            progress->setDetail(QStringLiteral("Processing record %1 of %2.").arg(i).arg(total));
            progress->advance();
        }
        progress->end();
    }
    return changed;
}

} // namespace

bool ModifyFieldInTable(ProgressSink* progress, Database& db, const QString& tableName,
                        const QString& fieldName, FieldType type, int size,
                        const QVariant& defaultValue, bool allowZeroLength, int attributes,
                        bool required, SchemaError* error) {
    const QString temp = QStringLiteral("__temp__");
    bool progressShown = false;
    try {
        if (!checkUpdatable(db, tableName, error))
            return false;
        const FieldDef old = db.TableDefs(tableName).Field(fieldName);
        // Returns true without a transaction when the requested definition, normalised as the
        // catalog stores it, equals the current one.
        if (old.Type == type && old.Size == normalisedSize(type, size) &&
            old.DefaultValue == defaultText(defaultValue) &&
            old.AllowZeroLength == allowZeroLength && old.Required == required &&
            old.Attributes == attributes)
            return true;
        // All or nothing: a failure leaves the table as it was.
        Transaction transaction = db.BeginTransaction();
        // The in-place attempt is skipped for a non-text field asking for AllowZeroLength;
        // AddFieldToTable then refuses that same request below.
        if ((type == FieldType::Text || !allowZeroLength) &&
            changedInPlace(progress, db, tableName, old,
                           requestedField(fieldName, type, size, defaultValue, allowZeroLength,
                                          attributes, required))) {
            transaction.Commit();
            db.Refresh();
            return true;
        }
        // The new definition is first built as a field named "__temp__", so the old column stays
        // readable while its values are copied.
        if (!AddFieldToTable(db, tableName, temp, type, size, defaultValue, allowZeroLength,
                             required, attributes, nullptr, error))
            return false;
        const FieldDef target = db.TableDefs(tableName).Field(temp);

        std::shared_ptr<Connection> c = db.connection();
        const QString table = Connection::quoted(db.TableDefs(tableName).Name());
        // Each row's value converted; when no value changes, the old column's values are
        // taken over as they are by the table's rebuild instead of being written row by row.
        std::vector<std::pair<qint64, QVariant>> rows;
        bool unchanged = true;
        {
            Statement s = c->prepare(QStringLiteral("SELECT %1, %2 FROM %3")
                                         .arg(c->rowKey(), Connection::quoted(old.Name), table),
                                     false);
            // Every row's key and converted value are read into memory before anything is written.
            // unchanged stays true only if every converted value is stored exactly as the raw one.
            while (s.step()) {
                const QVariant value = converted(s.read(1, old.Type), old.Type, target);
                unchanged = unchanged && sameStored(value, s.read(1, std::nullopt));
                rows.emplace_back(s.integer(0), value);
            }
        }
        const qint64 total = qint64(rows.size());
        if (progress && total > 0) {
            progress->begin(QStringLiteral("Updating field '%1' in table '%2' in database "
                                           "'%3'. \r\nPlease be patient, this process may take "
                                           "several minutes to complete.")
                                .arg(fieldName, tableName, db.Name()),
                            int(total), int(total));
            progressShown = true;
        }
        // Written in blocks: on a server each block is one statement.
        constexpr qint64 kBlock = 1000;
        // The loop runs only when there is something to write or progress to show. With 2500 rows
        // it handles rows 0 to 999, then 1000 to 1999, then 2000 to 2499, the last block cut short
        // by std::min.
        for (qint64 first = 0; first < total && (!unchanged || progressShown); first += kBlock) {
            const qint64 last = std::min(total, first + kBlock);
            if (!unchanged)
                c->writeColumn(db.TableDefs(tableName).Name(), temp, rows, size_t(first),
                               size_t(last - first));
            for (qint64 i = first; i < last && progressShown; ++i) {
                progress->setDetail(
                    QStringLiteral("Processing record %1 of %2.").arg(i).arg(total));
                progress->advance();
            }
        }
        // Cleared after end() so the catch below cannot end the progress a second time.
        if (progressShown) {
            progress->end();
            progressShown = false;
        }
        // The old field goes and the new one takes its name (as the table's last field).
        c->replaceField(tableName, old.Name, temp, unchanged);
        transaction.Commit();
        db.Refresh();
        return true;
    } catch (const RuntimeError& e) {
        // Progress left open by a failure while writing is closed before the error is reported.
        if (progressShown)
            progress->end();
        return failed(error, QStringLiteral("ModifyFieldInTable:ErrorHandler"), e, false);
    }
}

bool SetFieldValue(Database& db, const QString& tableName, const QString& fieldName,
                   const QVariant& value, SchemaError* error) {
    try {
        // The table-type recordset stands on its first record, which is the one Edit and Update
        // change.
        Recordset rs = db.OpenRecordset(tableName, RecordsetType::Table);
        rs.Edit();
        rs.Fields(fieldName).SetValue(value);
        rs.Update();
        rs.Close();
        return true;
    } catch (const RuntimeError& e) {
        return failed(error, QStringLiteral("SetFieldValue:FieldEditError"), e, false);
    }
}
