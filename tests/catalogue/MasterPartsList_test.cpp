#include "TestProgramFolder.h"
#include "catalogue/MasterPartsList.h"
#include "core/RuntimeError.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(MasterPartsList, TheDeliveredListIsWrittenIntoANewProgramFolder) {
    TestProgramFolder folder;
    QString error;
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

    EXPECT_TRUE(list.Rename("BONNET", "Hood"));
    EXPECT_EQ(list.Names(), QStringList({"Aerial", "grille", "Hood"}));
    EXPECT_TRUE(list.Remove("Grille"));
    EXPECT_FALSE(list.Remove("Grille"));
    EXPECT_FALSE(list.Rename("Spoiler", "Wing"));
    EXPECT_EQ(list.Names(), QStringList({"Aerial", "Hood"}));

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
