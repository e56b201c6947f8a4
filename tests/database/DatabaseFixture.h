#pragma once

#include "core/Currency.h"
#include "core/RuntimeError.h"
#include "database/Database.h"

#include "PostgresServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

enum class TestEngine { SQLite, PostgreSQL };

inline void PrintTo(TestEngine engine, std::ostream* out) {
    *out << (engine == TestEngine::SQLite ? "SQLite" : "PostgreSQL");
}

// A fresh database in a temporary folder, with a small typed table "Item".
class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override { createDatabase(TestEngine::SQLite); }

    // A new file database, or a new database on the test server (which must be running).
    void createDatabase(TestEngine engine) {
        ASSERT_TRUE(dir.isValid());
        if (engine == TestEngine::PostgreSQL) {
            PostgresServer& server = PostgresServer::instance();
            ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
            path = server.newDatabaseAddress();
        } else {
            path = dir.filePath(QStringLiteral("TEST.MDB"));
        }
        db = Database::Create(path);
    }
    void TearDown() override { db.Close(); }

    // Item(ItemID auto, Name Text 10 required no ZLS, Price Currency, Qty Single, Seen Date,
    // Active Boolean default True, Note Memo), primary key ItemID, unique index on Name.
    void createItemTable() {
        TableDef t = db.CreateTableDef(QStringLiteral("Item"));
        FieldDef id = TableDef::CreateField(QStringLiteral("ItemID"), FieldType::Long);
        id.Attributes |= FieldDef::kAutoIncrement;
        t.AppendField(id);
        FieldDef name = TableDef::CreateField(QStringLiteral("Name"), FieldType::Text, 10);
        name.Required = true;
        t.AppendField(name);
        t.AppendField(TableDef::CreateField(QStringLiteral("Price"), FieldType::Currency));
        t.AppendField(TableDef::CreateField(QStringLiteral("Qty"), FieldType::Single));
        t.AppendField(TableDef::CreateField(QStringLiteral("Seen"), FieldType::DateTime));
        FieldDef active = TableDef::CreateField(QStringLiteral("Active"), FieldType::Boolean);
        active.DefaultValue = QStringLiteral("True");
        t.AppendField(active);
        FieldDef note = TableDef::CreateField(QStringLiteral("Note"), FieldType::Memo);
        note.AllowZeroLength = true;
        t.AppendField(note);
        t.AppendIndex({QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("ItemID")}});
        t.AppendIndex({QStringLiteral("Name"), false, true, {QStringLiteral("Name")}});
        db.AppendTableDef(t);
    }

    void addItem(const QString& name, qint64 priceCents, const QVariant& qty = QVariant()) {
        Recordset rs = db.OpenRecordset(QStringLiteral("Item"), RecordsetType::Dynaset);
        rs.AddNew();
        rs.Fields(QStringLiteral("Name")).SetValue(name);
        rs.Fields(QStringLiteral("Price"))
            .SetValue(QVariant::fromValue(Currency::fromCents(priceCents)));
        rs.Fields(QStringLiteral("Qty")).SetValue(qty);
        rs.Update();
    }

    QStringList names(Recordset rs) {
        QStringList out;
        if (rs.IsBOF() && rs.IsEOF())
            return out;
        rs.MoveFirst();
        while (!rs.IsEOF()) {
            out.append(rs.Fields(QStringLiteral("Name")).Value().toString());
            rs.MoveNext();
        }
        return out;
    }

    QTemporaryDir dir;
    QString path;
    Database db;
};

// The same tests on each engine: instantiated once per engine as SQLite/... and PostgreSQL/...
class EngineTest : public DatabaseFixture, public ::testing::WithParamInterface<TestEngine> {
protected:
    void SetUp() override { createDatabase(GetParam()); }
    bool onServer() const { return GetParam() == TestEngine::PostgreSQL; }
};

#define TAVRIN_ON_EACH_ENGINE(suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(SQLite, suite, ::testing::Values(TestEngine::SQLite));                \
    INSTANTIATE_TEST_SUITE_P(PostgreSQL, suite, ::testing::Values(TestEngine::PostgreSQL))

// Runs `action` and returns the engine error number it throws (0 when it does not throw).
template <typename F> long engineErrorOf(F&& action) {
    try {
        action();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}
