/*
 * Tests the routines that bring the Config table of the configuration database up to its current
 * layout and then read or write its settings. Each test starts from a delivered file written by
 * ConfigStore::CreateDelivered in a temporary program folder and opened as config. The value and
 * set helpers read and edit the table's single record. UpdateConfigTable is run against older,
 * current, partly updated, tableless and unchangeable files. PromptForKeyConfigValues is driven by
 * a ScriptedPrompter and an options-tab callback that records which tab it is asked to open, and
 * CheckAndUpdateLastBackupDateTime runs under a fixed Clock.
 */
#include "core/Clock.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "shell/ConfigDatabase.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class ConfigDatabaseTest : public testing::Test {
protected:
    // ASSERT_TRUE stops the set-up before Open when the delivered file could not be written, and
    // the streamed error text explains why.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(ConfigStore::CreateDelivered(path(), &error)) << error.toStdString();
        config = Database::Open(path());
    }
    // Undoes any time fixed with Clock::setNow, so a time set by one test does not carry into the
    // next.
    void TearDown() override { Clock::reset(); }

    QString path() const { return folder.filePath(kConfigDatabaseFileName); }
    // Reads the field from the record a fresh table recordset is positioned on. This is the only
    // record, because every test keeps the table at exactly one record.
    QVariant value(const QString& field) {
        Recordset rs = config.OpenRecordset("Config", RecordsetType::Table);
        return rs.Fields(field).Value();
    }
    // Edits that same single record in place. A value the field cannot hold makes this helper
    // throw RuntimeError, which the path-length test relies on.
    void set(const QString& field, const QVariant& v) {
        Recordset rs = config.OpenRecordset("Config", RecordsetType::Table);
        rs.Edit();
        rs.Fields(field).SetValue(v);
        rs.Update();
    }

    // Declared before config, so config is destroyed first and the folder holding its file
    // outlives it.
    TestProgramFolder folder;
    Database config;
};

// The 33 fields UpdateConfigTable must append after the 14 delivered ones, in exactly this order,
// giving 47 fields in all.
const QStringList kAddedInOrder = {"GST",
                                   "ABN",
                                   "QuoteExportFormat",
                                   "PaymentThankyouText",
                                   "DisplayEmailSendDialog",
                                   "CompactDatabaseOnStartup",
                                   "LastBackupDateTime",
                                   "ShowAutoCompactDialog",
                                   "ShowMultiSelectDialog",
                                   "DisplayRecordsReturned",
                                   "PromptAdjAndSubs",
                                   "DisplayWarningBeforeQuoteDetailDelete",
                                   "LastArchivedDatabaseName",
                                   "DisplayHeadingUnitsInReports",
                                   "AdditionalVehicleInsuranceFields",
                                   "RBNHeading",
                                   "Protocol",
                                   "UserName",
                                   "EmailAddress",
                                   "DisplayName",
                                   "ServerName",
                                   "PortNumber",
                                   "UseSSL",
                                   "UseTLS",
                                   "EmailServiceType",
                                   "AuthenticationMode",
                                   "TrustedCertificateFile",
                                   "EmailTimeLimit",
                                   "PlainLogonAccounts",
                                   "QuoteValidDays",
                                   "SuggestionShare",
                                   "SuggestionMinQuotes",
                                   "QuoteLostDays"};

// The delivered layout has 14 fields and no GST, the three fields after Quote1 are Long, and there
// is one record whose text fields are Null and whose Quote1 is 0.
TEST_F(ConfigDatabaseTest, DeliveredFileHoldsTheOlderFieldsAndOneRecord) {
    const TableDef table = config.TableDefs("Config");
    EXPECT_EQ(table.Fields().size(), 14);
    EXPECT_FALSE(table.HasField("GST"));
    // Fields() is indexed by OrdinalPosition here, so the test relies on the list being in ordinal
    // order with positions equal to list indices.
    const int quote1 = table.Field("Quote1").OrdinalPosition;
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(table.Fields().at(quote1 + i).Type, FieldType::Long);
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_TRUE(value("Organisation").isNull());
    EXPECT_TRUE(value("DatabaseName").isNull());
    EXPECT_EQ(value("Quote1").toInt(), 0);
}

// Updating an older file appends every name in kAddedInOrder and gives each field its size, type
// and flags. It writes each field's first value into the existing record and keeps the data
// already there.
TEST_F(ConfigDatabaseTest, OlderFileGainsEveryFieldInOrderWithItsFirstValue) {
    set("Organisation", "Smash Repairs");
    // Created before the update so that any report the update makes is recorded; none is expected.
    RecordingErrorReporter reporter;
    ASSERT_TRUE(UpdateConfigTable(config));
    EXPECT_TRUE(reporter.reports().isEmpty());

    const TableDef table = config.TableDefs("Config");
    // 14 delivered plus 33 added gives 47.
    ASSERT_EQ(table.Fields().size(), 14 + kAddedInOrder.size());
    for (int i = 0; i < kAddedInOrder.size(); ++i)
        EXPECT_EQ(table.Fields().at(14 + i).Name, kAddedInOrder.at(i));
    EXPECT_EQ(table.Field("ABN").Size, 20);
    EXPECT_EQ(table.Field("RBNHeading").Size, 32);
    EXPECT_EQ(table.Field("PaymentThankyouText").Type, FieldType::Memo);
    EXPECT_EQ(table.Field("GST").Type, FieldType::Single);
    // Masking with kUpdatable checks only that flag, whatever other attribute bits are set.
    EXPECT_EQ(table.Field("UseTLS").Attributes & FieldDef::kUpdatable, FieldDef::kUpdatable);
    EXPECT_TRUE(table.Field("Protocol").Required);
    EXPECT_TRUE(table.Field("Protocol").AllowZeroLength);

    // A null QVariant ({}) means the field must stay Null. CompactDatabaseOnStartup is checked
    // separately below, and SuggestionShare and SuggestionMinQuotes are not checked here.
    const QList<std::pair<QString, QVariant>> expected = {
        {"GST", {}},
        {"ABN", {}},
        {"QuoteExportFormat", {}},
        {"PaymentThankyouText", {}},
        {"DisplayEmailSendDialog", -1},
        {"LastBackupDateTime", {}},
        {"ShowAutoCompactDialog", -1},
        {"ShowMultiSelectDialog", -1},
        {"DisplayRecordsReturned", -1},
        {"PromptAdjAndSubs", -1},
        {"DisplayWarningBeforeQuoteDetailDelete", -1},
        {"LastArchivedDatabaseName", ""},
        {"DisplayHeadingUnitsInReports", 0}, // although its default is True
        {"AdditionalVehicleInsuranceFields", 3},
        {"RBNHeading", "ABN"},
        {"Protocol", "SMTP"},
        {"UserName", ""},
        {"EmailAddress", ""},
        {"DisplayName", ""},
        {"ServerName", ""},
        {"PortNumber", "465"},
        {"UseSSL", -1},
        {"UseTLS", -1},
        {"EmailServiceType", 2},
        {"AuthenticationMode", "NONE"},
        {"TrustedCertificateFile", ""},
        {"EmailTimeLimit", 120},
        {"PlainLogonAccounts", ""},
        {"QuoteValidDays", 30},
        {"QuoteLostDays", 30},
    };
    for (const auto& [field, first] : expected) {
        const QVariant stored = value(field);
        // Non-null values are compared by their string form, so a stored -1 must read back as "-1"
        // and the port as "465".
        if (first.isNull())
            EXPECT_TRUE(stored.isNull()) << field.toStdString();
        else
            EXPECT_EQ(stored.toString(), first.toString()) << field.toStdString();
    }
    // A required field that is given no first value keeps its default, so the record saves.
    EXPECT_EQ(value("CompactDatabaseOnStartup").toInt(), 0);
    // The value set before the update survives it.
    EXPECT_EQ(value("Organisation").toString(), "Smash Repairs");
    set("City", "Ballarat");
    // An older field can still be written after the record has gained its new required fields.
    EXPECT_EQ(value("City").toString(), "Ballarat");
}

// Both path fields are rebuilt as Text(255), and a path longer than that is rejected. After the
// update both fields are Memo, the short path is kept, the Quote fields stay in place, and long
// paths fit.
TEST_F(ConfigDatabaseTest, PathsOfAnyLengthFitOnceTheFileIsUpdated) {
    // The path fields as older releases wrote them.
    for (const QString field : {"DatabaseName", "LastArchivedDatabaseName"}) {
        TableDef table = config.TableDefs("Config");
        // LastArchivedDatabaseName is not among the delivered fields, so only the fields that
        // exist are deleted before being re-added.
        if (table.HasField(field))
            table.DeleteField(field);
        FieldDef text = TableDef::CreateField(field, FieldType::Text, 255);
        text.AllowZeroLength = true;
        table.AppendField(text);
        // Refreshed after each change, so the next TableDefs lookup and recordset see the altered
        // structure.
        config.Refresh();
    }
    set("DatabaseName", "/data/TAVRIN2.MDB");
    // 1 + 120 + 1 + 120 + 1 + 120 + 11 characters makes 374, well over the 255 a Text field here
    // holds.
    const QString deep =
        "/" + QString(120, 'd') + "/" + QString(120, 'e') + "/" + QString(120, 'f') + "/Quotes.MDB";
    // Before the update, the 374-character path does not fit and set throws.
    EXPECT_THROW(set("DatabaseName", deep), RuntimeError);

    RecordingErrorReporter reporter;
    ASSERT_TRUE(UpdateConfigTable(config));
    EXPECT_TRUE(reporter.reports().isEmpty());
    const TableDef table = config.TableDefs("Config");
    EXPECT_EQ(table.Field("DatabaseName").Type, FieldType::Memo);
    EXPECT_EQ(table.Field("LastArchivedDatabaseName").Type, FieldType::Memo);
    EXPECT_EQ(value("DatabaseName").toString(), "/data/TAVRIN2.MDB");
    // Converting the path fields does not move Quote2 to Quote4 away from the places that follow
    // Quote1.
    const int quote1 = table.Field("Quote1").OrdinalPosition;
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(table.Fields().at(quote1 + i).Name, QString("Quote%1").arg(i + 1));

    set("DatabaseName", deep);
    set("LastArchivedDatabaseName", deep + ".LZH");
    EXPECT_EQ(value("DatabaseName").toString(), deep);
    EXPECT_EQ(value("LastArchivedDatabaseName").toString(), deep + ".LZH");
}

// A second update neither adds fields nor rewrites values. This holds even for values that differ
// from what a first update writes: false instead of -1, an empty Protocol instead of "SMTP", and a
// GST instead of Null.
TEST_F(ConfigDatabaseTest, CurrentFileIsLeftUntouched) {
    ASSERT_TRUE(UpdateConfigTable(config));
    set("ShowAutoCompactDialog", false);
    set("Protocol", "");
    set("GST", 10.0f);
    ASSERT_TRUE(UpdateConfigTable(config));
    EXPECT_EQ(config.TableDefs("Config").Fields().size(), 14 + kAddedInOrder.size());
    EXPECT_EQ(value("ShowAutoCompactDialog").toInt(), 0);
    EXPECT_EQ(value("Protocol").toString(), "");
    EXPECT_FLOAT_EQ(value("GST").toFloat(), 10.0f);
}

// When GST already exists with a value, the update keeps that value and still adds the other
// fields with their first values, as ShowAutoCompactDialog's -1 shows.
TEST_F(ConfigDatabaseTest, PartlyUpdatedFileGainsOnlyTheMissingFields) {
    TableDef table = config.TableDefs("Config");
    FieldDef field = TableDef::CreateField("GST", FieldType::Single);
    table.AppendField(field);
    config.Refresh();
    set("GST", 12.5f);
    ASSERT_TRUE(UpdateConfigTable(config));
    EXPECT_FLOAT_EQ(value("GST").toFloat(), 12.5f);
    EXPECT_EQ(value("ShowAutoCompactDialog").toInt(), -1);
}

// With the table gone, the update creates it with one record that holds the first values.
TEST_F(ConfigDatabaseTest, FileWithoutTheTableGetsItAndARecord) {
    config.DeleteTableDef("Config");
    ASSERT_TRUE(UpdateConfigTable(config));
    EXPECT_EQ(config.TableDefs("Config").RecordCount(), 1);
    EXPECT_EQ(value("Protocol").toString(), "SMTP");
}

// The file is reopened as Open(path, false, true), under which UpdateConfigTable must fail. It
// must make exactly one start-up report and leave the structure at its 14 fields, so no step is
// half applied.
TEST_F(ConfigDatabaseTest, StructureThatCannotBeChangedEndsStartUpAndChangesNothing) {
    // Closed first so the reopened handle is the only one on the file.
    config.Close();
    config = Database::Open(path(), false, true);
    RecordingErrorReporter reporter;
    EXPECT_FALSE(UpdateConfigTable(config));
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].kind, RecordingErrorReporter::Kind::Startup);
    EXPECT_EQ(reporter.reports()[0].text, "Error modifying structure of the 'Config' database.");
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "Startup Error");
    EXPECT_EQ(config.TableDefs("Config").Fields().size(), 14);
}

// The three questions in the order they are asked. The texts are compared exactly, including the
// \r\n pairs.
const QString kOrganisationQuestion =
    "You do not have details set for your organisation. These are used on Tavrin reports and "
    "will currently be printed blank.\r\n\r\nConfigure Business Details now (recommended)? Click "
    "Cancel to bypass further checks.";
const QString kAbnQuestion =
    "You do not yet have an RBN (Registered Business Number) set. This is used on Tavrin reports "
    "and will currently be printed blank.\r\n\r\nConfigure Business Details now (recommended)? "
    "Click Cancel to bypass further checks.";
const QString kGstQuestion =
    "You do not yet have a GST (Goods and Services Tax) percentage set. This is used in "
    "calculating taxation amounts and will currently be treated as 0%.\r\n\r\nConfigure GST and "
    "Markups now (recommended)? Click Cancel to bypass further checks.";

// Each case sets Organisation, ABN and GST, queues the answers and checks which questions were
// asked and which options tabs were opened.
TEST_F(ConfigDatabaseTest, KeyBusinessSettingsAreAskedForUntilCancel) {
    ASSERT_TRUE(UpdateConfigTable(config));
    QList<int> opened;
    // Records each tab the prompts ask to open and changes no settings, so a Yes never stops the
    // later questions.
    const OpenOptionsTab openOptions = [&](int tab) { opened.append(tab); };
    struct Case {
        QVariant organisation, abn, gst;
        QList<MsgAnswer> answers;
        QStringList asked;
        QList<int> tabs;
    };
    // Traces: all unset gives Yes (tab 0), No (nothing), Yes (tab 1). Empty strings count as
    // unset, and Cancel stops after the first question. A set organisation skips the first
    // question, and Yes to the RBN question opens tab 0. A GST of 0 counts as set, so nothing is
    // asked. A No opens nothing.
    const Case cases[] = {
        {{},
         {},
         {},
         {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Yes},
         {kOrganisationQuestion, kAbnQuestion, kGstQuestion},
         {0, 1}},
        {"", "", {}, {MsgAnswer::Cancel}, {kOrganisationQuestion}, {}},
        {"Smash", "", {}, {MsgAnswer::Yes, MsgAnswer::Cancel}, {kAbnQuestion, kGstQuestion}, {0}},
        {"Smash", "12 345", 0.0f, {}, {}, {}}, // a GST of 0 is a setting
        {"Smash", "12 345", {}, {MsgAnswer::No}, {kGstQuestion}, {}},
    };
    for (const Case& c : cases) {
        set("Organisation", c.organisation);
        set("ABN", c.abn);
        set("GST", c.gst);
        // Both the tab list and the prompter are fresh for each case, so only this case's prompts
        // and tabs are compared.
        opened.clear();
        ScriptedPrompter prompter;
        for (MsgAnswer a : c.answers)
            prompter.answer(a);
        PromptForKeyConfigValues(ConfigStore(config), openOptions);
        QStringList asked;
        for (const auto& p : prompter.prompts()) {
            asked.append(p.text);
            EXPECT_EQ(p.icon, MsgIcon::Question);
            EXPECT_EQ(p.buttons, MsgButtons::YesNoCancel);
            EXPECT_EQ(p.caption, "Orlenta Tavrin");
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(opened, c.tabs);
    }
}

// The options callback saves an organisation and an RBN, so after Yes to the first question the
// RBN question is skipped. The settings are read again after the options close, and only the GST
// question follows, which is answered No.
TEST_F(ConfigDatabaseTest, SettingsSavedInTheOptionsAreNotAskedForAgain) {
    ASSERT_TRUE(UpdateConfigTable(config));
    const OpenOptionsTab openOptions = [&](int) {
        set("Organisation", "Smash");
        set("ABN", "12 345");
    };
    ScriptedPrompter prompter;
    prompter.answer(MsgAnswer::Yes);
    prompter.answer(MsgAnswer::No);
    PromptForKeyConfigValues(ConfigStore(config), openOptions);
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, kOrganisationQuestion);
    EXPECT_EQ(prompter.prompts()[1].text, kGstQuestion);
}

// Passing false leaves the field Null, and passing true stores the clock's current time. When the
// table is missing, one report is made under the procedure's error-handler name.
TEST_F(ConfigDatabaseTest, BackupTimeIsRecordedOnlyWhenABackupWasDone) {
    ASSERT_TRUE(UpdateConfigTable(config));
    // A fixed time lets the stored value be compared exactly; TearDown resets the clock.
    Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(17, 30, 5)));
    CheckAndUpdateLastBackupDateTime(config, false);
    EXPECT_TRUE(value("LastBackupDateTime").isNull());
    CheckAndUpdateLastBackupDateTime(config, true);
    EXPECT_EQ(value("LastBackupDateTime").toDateTime(),
              QDateTime(QDate(2026, 3, 4), QTime(17, 30, 5)));

    // Deleting the table makes the write fail, so the error path is taken.
    config.DeleteTableDef("Config");
    RecordingErrorReporter reporter;
    CheckAndUpdateLastBackupDateTime(config, true);
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].moduleName, "frmQMain");
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure,
              "CheckAndUpdateLastBackupDateTime:ErrorHandler");
}

} // namespace
