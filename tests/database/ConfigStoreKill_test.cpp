#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/Recordset.h"
#include "database/TavrinSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// An options save killed at a random moment leaves, once the quote database is opened again,
// the old options or the new ones: never the new GST with the old markups. The saves run in a
// child process (this program, running the Child test) that is killed from here.
namespace {

const char* const kChildVariable = "TAVRIN_OPTIONS_KILL_DIR";

// Two sets of options; a save writes one of them whole.
struct OptionSet {
    double gst;
    double markup; // the five markup and freight percentages are markup, markup + 1, ...
};
const OptionSet kSets[] = {{10.0, 20.0}, {15.0, 40.0}};

void save(Database& config, Database& quote, const OptionSet& set) {
    const QStringList fields = {"NewMarkup", "NonGenuineMarkup", "SHandMarkup", "StandardFreight",
                                "InterStateFreight"};
    QHash<QString, QVariant> markup;
    for (qsizetype i = 0; i < fields.size(); ++i)
        markup.insert(fields[i], set.markup + double(i));
    ConfigStore(config).Save({{QStringLiteral("GST"), set.gst}}, quote, markup);
}

// The set the two databases hold, -1 when they hold a mix.
int heldSet(Database& config, Database& quote) {
    Recordset c =
        config.OpenRecordset(QStringLiteral("SELECT GST FROM Config"), RecordsetType::Snapshot);
    Recordset m = quote.OpenRecordset(
        QStringLiteral("SELECT NewMarkup, NonGenuineMarkup, SHandMarkup, StandardFreight, "
                       "InterStateFreight FROM Markup"),
        RecordsetType::Snapshot);
    for (int set = 0; set < 2; ++set) {
        bool all = c.Fields(0).Value().toDouble() == kSets[set].gst;
        for (int i = 0; i < 5; ++i)
            all = all && m.Fields(i).Value().toDouble() == kSets[set].markup + i;
        if (all)
            return set;
    }
    return -1;
}

TEST(ConfigStoreKill, Child) {
    const QString dir = qEnvironmentVariable(kChildVariable);
    if (dir.isEmpty())
        GTEST_SKIP() << "run by ConfigStoreKill.OldOrNewNeverAMix";
    Database config = Database::Open(dir + QStringLiteral("/CONFIG.MDB"));
    Database quote = Database::Open(dir + QStringLiteral("/TAVRIN2.MDB"));
    QFile(dir + QStringLiteral("/started")).open(QIODevice::WriteOnly);
    for (int round = 0;; ++round)
        save(config, quote, kSets[round % 2]);
}

TEST(ConfigStoreKill, OldOrNewNeverAMix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(ConfigStore::CreateDelivered(dir.filePath("CONFIG.MDB"), &error))
        << error.toStdString();
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(dir.filePath("TAVRIN2.MDB"), &error))
        << error.toStdString();
    {
        Database config = Database::Open(dir.filePath("CONFIG.MDB"));
        ConfigStore(config).Upgrade();
        Database quote = Database::Open(dir.filePath("TAVRIN2.MDB"));
        save(config, quote, kSets[0]);
    }

    int finished = 0;
    for (int run = 0; run < 20; ++run) {
        QFile::remove(dir.filePath("started"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ConfigStoreKill.Child")});
        ASSERT_TRUE(child.waitForStarted(10000));
        for (int wait = 0; wait < 1000 && !QFile::exists(dir.filePath("started")); ++wait)
            QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(dir.filePath("started")));
        QThread::msleep(QRandomGenerator::global()->bounded(1, 200));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        // As the program does when it next opens the quote database.
        Database config = Database::Open(dir.filePath("CONFIG.MDB"));
        Database quote = Database::Open(dir.filePath("TAVRIN2.MDB"));
        if (ConfigStore(config).FinishPendingMarkup(quote))
            ++finished;
        EXPECT_NE(heldSet(config, quote), -1) << "run " << run << " left a mix";
        EXPECT_FALSE(ConfigStore(config).FinishPendingMarkup(quote));
    }
    // Some kills landed between the two databases' writes.
    RecordProperty("FinishedAfterKill", finished);
}

} // namespace
