/*
 * Builds a database file in a temporary folder, with a Client table holding a field of each type
 * and an Item table that points at clients. It fills in three clients and two items, then installs
 * a SQLite progress handler on the connection. The handler spends m_budget, which fuzz targets
 * refill through renewBudget before each statement they want to run. An input that makes a
 * statement run long is therefore interrupted instead of hanging the target.
 */
#pragma once

#include "core/Currency.h"
#include "database/Connection.h"
#include "database/Database.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <sqlite3.h>

// A small database for the fuzz targets: Client and Item tables of every field type, a few rows,
// and a bound on the work one statement may do, so that a cross join of the fuzzer's making ends.
class FuzzDatabase {
public:
    FuzzDatabase() {
        // The database file lies in m_folder, which is declared before m_db, so the folder exists
        // first and is removed only after the database has been destroyed.
        m_db = Database::Create(m_folder.filePath(QStringLiteral("FUZZ.MDB")));
        TableDef client = m_db.CreateTableDef(QStringLiteral("Client"));
        FieldDef id = TableDef::CreateField(QStringLiteral("ClientID"), FieldType::Long);
        // ClientID numbers itself, which is why the inserts below leave it out of their column
        // lists.
        id.Attributes |= FieldDef::kAutoIncrement;
        client.AppendField(id);
        client.AppendField(TableDef::CreateField(QStringLiteral("LastName"), FieldType::Text, 30));
        client.AppendField(TableDef::CreateField(QStringLiteral("Selected"), FieldType::Boolean));
        client.AppendField(TableDef::CreateField(QStringLiteral("Excess"), FieldType::Currency));
        client.AppendField(TableDef::CreateField(QStringLiteral("Since"), FieldType::DateTime));
        client.AppendField(TableDef::CreateField(QStringLiteral("Units"), FieldType::Single));
        client.AppendField(TableDef::CreateField(QStringLiteral("Rate"), FieldType::Double));
        client.AppendField(TableDef::CreateField(QStringLiteral("Visits"), FieldType::Integer));
        client.AppendField(TableDef::CreateField(QStringLiteral("Notes"), FieldType::Memo));
        client.AppendIndex(
            {QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("ClientID")}});
        m_db.AppendTableDef(client);
        TableDef item = m_db.CreateTableDef(QStringLiteral("Item"));
        FieldDef itemId = TableDef::CreateField(QStringLiteral("ItemID"), FieldType::Long);
        itemId.Attributes |= FieldDef::kAutoIncrement;
        item.AppendField(itemId);
        item.AppendField(TableDef::CreateField(QStringLiteral("Type"), FieldType::Byte));
        item.AppendField(TableDef::CreateField(QStringLiteral("Name"), FieldType::Text, 50));
        item.AppendField(TableDef::CreateField(QStringLiteral("ClientID"), FieldType::Long));
        m_db.AppendTableDef(item);
        const QDateTime since(QDate(2009, 1, 1), QTime(8, 30));
        // Each row gives the eight non-key Client fields in the order the INSERT names them. The
        // second row leaves Notes null, and the third leaves every field but LastName null.
        const QVariantList rows[] = {
            {QStringLiteral("Smith"), true, QVariant::fromValue(Currency::fromCents(25000)), since,
             1.5, 0.1, 3, QStringLiteral("A1 claim")},
            {QStringLiteral("O'Brien"), false, QVariant::fromValue(Currency::fromCents(0)),
             since.addDays(400), 0.0, 2.5, 0, QVariant()},
            {QStringLiteral("Jones*"), false, QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant(), QVariant()},
        };
        for (const QVariantList& row : rows)
            m_db.Execute(QStringLiteral("INSERT INTO Client (LastName, Selected, Excess, Since, "
                                        "Units, Rate, Visits, Notes) VALUES (?, ?, ?, ?, ?, ?, "
                                        "?, ?)"),
                         row);
        m_db.Execute(QStringLiteral("INSERT INTO Item (Type, Name, ClientID) VALUES (0, 'Bonnet', "
                                    "1)"));
        m_db.Execute(QStringLiteral("INSERT INTO Item (Type, Name, ClientID) VALUES (1, 'Paint', "
                                    "2)"));
        // SQLite calls the handler about every 1000 virtual machine steps. Each call takes one
        // from m_budget, and a non-zero return interrupts the statement, so a budget of 5000
        // allows about 5,000,000 steps. Once it is spent, every later statement is interrupted at
        // its first call until renewBudget runs. The inserts above run before the handler is
        // installed and are never cut short.
        sqlite3_progress_handler(
            m_db.connection()->handle(), 1000,
            [](void* budget) { return --*static_cast<int*>(budget) < 0 ? 1 : 0; }, &m_budget);
    }

    Database& db() { return m_db; }
    // Allows the next statements some work again.
    void renewBudget() { m_budget = 5000; }

private:
    QTemporaryDir m_folder;
    Database m_db;
    int m_budget = 5000;
};
