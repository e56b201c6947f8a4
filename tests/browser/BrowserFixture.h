/*
 * Gives each browser test a newly created delivered quote database in its own program folder, a
 * fixed clock, and recorders for errors and prompts, and undoes the clock and closes the database
 * afterwards. SetUp must run before any helper, since every helper reaches the database through
 * db(). The helpers splice table and field names into SQL text with arg and bind only values as
 * parameters. insert finds the new row's key by reading the table's largest ID, so it depends on a
 * new row getting the largest key.
 */
#pragma once

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "core/Clock.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The delivered quote database in a fresh program folder, a fixed "now", a recording error
// reporter and a scripted prompter, with helpers that write and read rows directly.
class BrowserFixture : public ::testing::Test {
protected:
    // A failed creation stops SetUp here with the creation error in the message, and gtest then
    // skips the test body.
    void SetUp() override {
        QString error;
        const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
        database = std::make_shared<Database>(Database::Open(path));
        // Fixes now, so anything the browser stamps with the current time is predictable; TearDown
        // puts the real clock back.
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    void TearDown() override {
        database->Close();
        Clock::reset();
    }

    Database& db() { return *database; }

    // The table name is spliced twice: "Client" gives SELECT Max(ClientID) AS Last FROM Client. On
    // an empty table Max is null, which toInt turns into 0.
    qint32 lastID(const QString& table) {
        Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT Max(%1ID) AS Last FROM %1").arg(table), RecordsetType::Snapshot);
        return rs.Fields(0).Value().toInt();
    }
    // One mark per field, so three fields give VALUES (?, ?, ?); values bind in order, so both
    // lists must match in length and order.
    qint32 insert(const QString& table, const QStringList& fields, const QVariantList& values) {
        QStringList marks;
        for (qsizetype i = 0; i < fields.size(); ++i)
            marks.append(QStringLiteral("?"));
        db().Execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
        return lastID(table);
    }
    // An empty first name is stored as null rather than as empty text.
    qint32 addClient(const QString& last, const QString& first = QString(), bool selected = false) {
        return insert(QStringLiteral("Client"),
                      {QStringLiteral("ContactLastName"), QStringLiteral("ContactFirstName"),
                       QStringLiteral("Selected")},
                      {last, first.isEmpty() ? QVariant() : QVariant(first), selected});
    }
    qint32 addVehicle(qint32 client, const QString& plate, QVariant vehicleType = QVariant()) {
        return insert(QStringLiteral("Vehicle"),
                      {QStringLiteral("ClientID"), QStringLiteral("Plate"),
                       QStringLiteral("VehicleTypeID"), QStringLiteral("Selected")},
                      {client, plate, vehicleType, false});
    }
    // Year is bracketed so the SQL dialect reads it as a column name.
    qint32 addVehicleType(const QString& make, const QString& model, const QString& year,
                          const QString& body) {
        return insert(QStringLiteral("VehicleType"),
                      {QStringLiteral("Make"), QStringLiteral("Model"), QStringLiteral("[Year]"),
                       QStringLiteral("Body")},
                      {make, model, year, body});
    }
    // The condition is spliced in as raw SQL; the default of True counts every row.
    qint64 count(const QString& table, const QString& condition = QStringLiteral("True")) {
        Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT Count(*) FROM %1 WHERE %2").arg(table, condition),
            RecordsetType::Snapshot);
        return rs.Fields(0).Value().toLongLong();
    }
    // Gives an invalid QVariant when no row has the key, for example once a record has been
    // deleted.
    QVariant field(const QString& table, qint32 id, const QString& name) {
        Recordset rs =
            db().OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %2ID = ?").arg(name, table),
                               RecordsetType::Snapshot, {id});
        return rs.IsEOF() ? QVariant() : rs.Fields(0).Value();
    }

    // Declared first, so it is destroyed last, after the database that lives inside it.
    TestProgramFolder folder;
    std::shared_ptr<Database> database;
    RecordingErrorReporter reporter;
    ScriptedPrompter prompter;
};
