/*
 * Gives each catalogue test a fresh program folder holding a newly created quote database, opened
 * into the session, and a standard parts list of two names, with the clock fixed to one moment.
 * Helpers insert vehicle types and items through that database, then read back the highest key to
 * learn the ID just added, since the inserts return none. The dialog helpers find named child line
 * edits and buttons so tests can drive forms as a user would. TearDown closes and drops the
 * database, then undoes the fixed time set in SetUp.
 */
#pragma once

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "catalogue/MasterPartsList.h"
#include "core/Clock.h"
#include "core/Currency.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "ui/Session.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// A program folder with the delivered quote database open in the session, a small standard
// parts list, a fixed "now", a recording error reporter and a scripted prompter.
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        // A fatal assertion here ends SetUp early, with the creator's error text in the failure
        // message.
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
        session.TavrinDB = std::make_shared<Database>(Database::Open(path));
        // Later tests compare against these two names, for example expecting them plus one name a
        // dialog adds.
        ASSERT_TRUE(MasterPartsList::Create(folder.filePath(MasterPartsList::kFileName),
                                            {QStringLiteral("Bonnet"), QStringLiteral("Grille")},
                                            &error));
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    void TearDown() override {
        // The database is closed before the session's pointer is dropped.
        session.TavrinDB->Close();
        session.TavrinDB.reset();
        Clock::reset();
    }

    Database& db() { return *session.TavrinDB; }

    // The largest key is taken as the ID of the row just inserted, which holds only while keys
    // grow with each insert. Table and key are pasted into the SQL text, so they must be names
    // written in the test. An empty table gives a null Max, which toInt reads as 0.
    qint32 lastID(const QString& table, const QString& key) {
        Recordset rs =
            db().OpenRecordset(QStringLiteral("SELECT Max(%1) AS Last FROM %2").arg(key, table),
                               RecordsetType::Snapshot);
        return rs.Fields(0).Value().toInt();
    }

    qint32 addVehicleType(const QString& make, const QString& model, const QString& year,
                          const QString& body) {
        db().Execute(QStringLiteral("INSERT INTO VehicleType (Make, Model, [Year], Body) VALUES "
                                    "(?, ?, ?, ?)"),
                     {make, model, year, body});
        return lastID(QStringLiteral("VehicleType"), QStringLiteral("VehicleTypeID"));
    }

    // A part (vehicleTypeID >= 0) or an extra, last changed on 1 March 2024.
    qint32 addItem(const QString& name, const QString& abbrev, Currency cost,
                   qint32 vehicleTypeID = -1, QVariant rrUnits = QVariant()) {
        // Type is 0 for a part and 1 for an extra, and an extra stores a null VehicleTypeID.
        // RRUnits is passed through as given, so the default null QVariant leaves it null.
        db().Execute(QStringLiteral("INSERT INTO Item (Type, Name, Abbrev, CostPerUnit, "
                                    "VehicleTypeID, RRUnits, LastModified) VALUES "
                                    "(?, ?, ?, ?, ?, ?, ?)"),
                     {vehicleTypeID >= 0 ? 0 : 1, name, abbrev, QVariant::fromValue(cost),
                      vehicleTypeID >= 0 ? QVariant(vehicleTypeID) : QVariant(), rrUnits,
                      QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
        return lastID(QStringLiteral("Item"), QStringLiteral("ItemID"));
    }

    QVariant itemField(qint32 itemID, const QString& field) {
        Recordset rs =
            db().OpenRecordset(QStringLiteral("SELECT %1 FROM Item WHERE ItemID = ?").arg(field),
                               RecordsetType::Snapshot, {itemID});
        // A missing item gives a null QVariant, the same as a null field does.
        return rs.IsEOF() ? QVariant() : rs.Fields(0).Value();
    }

    static Currency dollars(double amount) { return Currency::fromDouble(amount); }

    // The template keyword is needed because findChild is called on a dependent type. EXPECT is
    // used instead of ASSERT because this helper returns a value, so a missing box is recorded and
    // nullptr is returned.
    template <class T> static QLineEdit* box(T* dialog, const char* name) {
        QLineEdit* found = dialog->template findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Here ASSERT is allowed because the function returns void, but it returns only from click, so
    // the caller carries on.
    template <class T> static void click(T* dialog, const char* name) {
        QPushButton* button = dialog->template findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    TestProgramFolder folder;
    Session session;
    // Tests read what forms reported and prompted from these two members, even though the forms
    // are never handed them.
    RecordingErrorReporter reporter;
    ScriptedPrompter prompter;
};
