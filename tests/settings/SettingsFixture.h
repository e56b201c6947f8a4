/*
 * Shared fixture for the settings tests. Each test starts from freshly created delivered quote and
 * configuration databases in a temporary program folder, opened through shared Database handles
 * that a test may replace. Helpers read single values and the ordered rate type list back from
 * those databases, so tests can compare them.
 */
#pragma once

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/Recordset.h"
#include "database/TavrinSchema.h"
#include "shell/ConfigDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Lets googletest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A program folder with the delivered quote database (rate types Repair, Remove and Replace,
// Refinishing) and an up-to-date configuration database, a scripted prompter and a recording
// error reporter.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // An ASSERT in SetUp stops the test if either delivered database cannot be created, and
        // shows the reason.
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(quotePath(), &error)) << error.toStdString();
        ASSERT_TRUE(ConfigStore::CreateDelivered(folder.filePath(kConfigDatabaseFileName), &error))
            << error.toStdString();
        quoteDB = std::make_shared<Database>(Database::Open(quotePath()));
        configDB =
            std::make_shared<Database>(Database::Open(folder.filePath(kConfigDatabaseFileName)));
        // Brings the configuration table up to date before any test reads it.
        ASSERT_TRUE(UpdateConfigTable(*configDB));
    }
    void TearDown() override {
        // The null checks cover a SetUp that failed before opening; a test may also have reopened
        // quoteDB with a new handle.
        if (quoteDB)
            quoteDB->Close();
        if (configDB)
            configDB->Close();
    }

    QString quotePath() const { return folder.filePath(QStringLiteral("TAVRIN2.MDB")); }

    QVariant scalar(Database& db, const QString& sql, const QVariantList& values = {}) {
        Recordset rs = db.OpenRecordset(sql, RecordsetType::Snapshot, values);
        // An empty result gives a null QVariant, so callers can test isNull.
        return rs.IsEOF() ? QVariant() : rs.Fields(0).Value();
    }
    QVariant config(const QString& field) {
        return scalar(*configDB, QStringLiteral("SELECT %1 FROM Config").arg(field));
    }
    // "id:Name:PrintName" of every rate type in order.
    QStringList rateTypes() {
        QStringList list;
        // Opens the saved query AllRateTypes by name rather than SQL text.
        Recordset rs =
            quoteDB->OpenRecordset(QStringLiteral("AllRateTypes"), RecordsetType::Snapshot);
        for (; !rs.IsEOF(); rs.MoveNext())
            list << QStringLiteral("%1:%2:%3")
                        .arg(rs.Fields(QStringLiteral("RateTypeID")).Value().toInt())
                        .arg(rs.Fields(QStringLiteral("Name")).Value().toString(),
                             rs.Fields(QStringLiteral("PrintName")).Value().toString());
        return list;
    }

    TestProgramFolder folder;
    std::shared_ptr<Database> quoteDB;
    std::shared_ptr<Database> configDB;
    RecordingErrorReporter reporter;
};
