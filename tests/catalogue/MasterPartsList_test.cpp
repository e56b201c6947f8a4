/*
 * Tests the standard parts list kept as a table file in the program folder. A new folder is seeded
 * with the delivered list, and a later prepare leaves the user's additions. Names come back
 * distinct and without blanks, and rename and remove match regardless of case and change every row
 * of a name. Missing, foreign or damaged files raise RuntimeError. damagedCopy builds a good list
 * once per folder, then writes copies with header bytes overwritten or the file cut short. Each
 * damaged case expects its own message, and adding to the bad file must also throw.
 */
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "catalogue/MasterPartsList.h"
#include "catalogue/frmPartsList.h"
#include "core/RuntimeError.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(MasterPartsList, TheDeliveredListIsWrittenIntoANewProgramFolder) {
    TestProgramFolder folder;
    QString error;
    // prepare writes the delivered list into the folder, and the default-constructed list then
    // reads the folder's copy.
    ASSERT_TRUE(ProgramFolder::prepare({MasterPartsList::DeliveredFile()}, &error))
        << error.toStdString();
    MasterPartsList list;
    EXPECT_EQ(list.FieldWidth(), MasterPartsList::kDescWidth);
    const QStringList names = list.Names();
    EXPECT_EQ(names.size(), MasterPartsList::StandardNames().size());
    EXPECT_TRUE(names.contains("Front Bumper Bar"));
    EXPECT_TRUE(names.contains("Bonnet"));
    // A second start keeps the user's list.
    list.Add("Custom Flare");
    ASSERT_TRUE(ProgramFolder::prepare({MasterPartsList::DeliveredFile()}, &error));
    EXPECT_TRUE(MasterPartsList().Contains("custom flare"));
}

TEST(MasterPartsList, ListsDistinctNamesAndChangesEveryRowOfAName) {
    TestProgramFolder folder;
    const QString path = folder.filePath("MASTER.DBF");
    QString error;
    ASSERT_TRUE(
        MasterPartsList::Create(path, {"grille", "Bonnet", "", "bonnet", "Aerial"}, &error));
    MasterPartsList list(path);
    EXPECT_EQ(list.Names(), QStringList({"Aerial", "Bonnet", "grille"}));

    // "BONNET" matches the stored "Bonnet", and "Hood" then sorts after "grille".
    EXPECT_TRUE(list.Rename("BONNET", "Hood"));
    EXPECT_EQ(list.Names(), QStringList({"Aerial", "grille", "Hood"}));
    EXPECT_TRUE(list.Remove("Grille"));
    // Removing an absent name, or renaming one, returns false rather than throwing.
    EXPECT_FALSE(list.Remove("Grille"));
    EXPECT_FALSE(list.Rename("Spoiler", "Wing"));
    EXPECT_EQ(list.Names(), QStringList({"Aerial", "Hood"}));

    // An 80-character name is stored cut to kDescWidth characters, the width of the name field.
    const QString longName(80, QLatin1Char('x'));
    list.Add(longName);
    EXPECT_TRUE(list.Names().contains(longName.left(MasterPartsList::kDescWidth)));
    // Names with quotes and wildcards are plain text to the table.
    list.Add(R"(Bar "Sport" 50% *new*)");
    EXPECT_TRUE(list.Contains(R"(bar "sport" 50% *NEW*)"));
}

TEST(MasterPartsList, AMissingOrForeignFileThrows) {
    TestProgramFolder folder;
    EXPECT_THROW(MasterPartsList(folder.filePath("MASTER.DBF")).Names(), RuntimeError);
    QFile junk(folder.filePath("JUNK.DBF"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table");
    junk.close();
    EXPECT_THROW(MasterPartsList(folder.filePath("JUNK.DBF")).Names(), RuntimeError);
}

namespace {

// A copy of a good list with bytes of its header changed, or cut to a size.
QString damagedCopy(TestProgramFolder& folder, const QString& name, int at, QByteArray bytes,
                    qint64 cutTo = -1) {
    // The good list is created only the first time in a folder, so every damaged copy starts from
    // the same standard names.
    const QString good = folder.filePath("GOOD.DBF");
    QString error;
    if (!QFile::exists(good)) {
        EXPECT_TRUE(MasterPartsList::Create(good, MasterPartsList::StandardNames(), &error));
    }
    QFile in(good);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    // replace overwrites bytes.size() bytes at offset at and keeps the length; an empty bytes
    // changes nothing, so those cases only cut the file.
    data.replace(at, bytes.size(), bytes);
    // A negative cutTo keeps the full length.
    if (cutTo >= 0)
        data.truncate(cutTo);
    const QString path = folder.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    return path;
}

} // namespace

TEST(MasterPartsList, ADamagedListIsRefusedAtOnceWithoutReadingPartOfIt) {
    TestProgramFolder folder;
    struct Case {
        const char* name;
        int at;
        QByteArray bytes;
        qint64 cutTo;
        const char* why;
    };
    // Each case gives the copy's file name, an offset with the bytes written over it, a length to
    // cut to or -1, and the reason the error message must give.
    const Case cases[] = {
        {"COUNT.DBF", 4, QByteArray("\xFF\xFF\xFF\x7F", 4), -1,
         "it holds 112 of the 2147483647 records its header names"},
        {"CUT.DBF", 0, {}, 1000, "it holds 18 of the 112 records its header names"},
        {"SHORT.DBF", 0, {}, 20, "it is too short to be a dBASE table"},
        {"HEADER.DBF", 8, QByteArray("\x10\x00", 2), -1, "its header is not that of a dBASE table"},
        {"WIDTH.DBF", 32 + 16, QByteArray("\xFF", 1), -1, "its fields do not fit in its records"},
    };
    for (const Case& c : cases) {
        const QString path = damagedCopy(folder, c.name, c.at, c.bytes, c.cutTo);
        MasterPartsList list(path);
        try {
            list.Names();
            // Reaching this line means the damage went unnoticed and names were returned.
            ADD_FAILURE() << c.name << " was read";
        } catch (const RuntimeError& err) {
            EXPECT_EQ(err.description(),
                      QStringLiteral("The standard parts list '%1' is damaged: %2. Restore it "
                                     "from a backup.")
                          .arg(path, c.why))
                << c.name;
        }
        // Adding a name to each damaged copy throws as well, just as reading does.
        EXPECT_THROW(list.Add("Tow Bar"), RuntimeError) << c.name;
    }
}

TEST(MasterPartsList, TheListWindowReportsADamagedListOnce) {
    TestProgramFolder folder;
    damagedCopy(folder, "MASTER.DBF", 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
    RecordingErrorReporter reporter;
    frmPartsList window;
    ASSERT_EQ(reporter.reports().size(), 1);
    // The single report comes from the window's load handler, named by this label.
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "Form_Load:ErrorHandler");
    EXPECT_TRUE(reporter.reports()[0].description.contains("is damaged"));
}
