#include "DatabaseFixture.h"

#include "database/EngineError.h"
#include "database/Maintenance.h"

#include <QFile>

using namespace Qt::StringLiterals;

class MaintenanceTest : public DatabaseFixture {
protected:
    static constexpr int kRows = 2000;
    void SetUp() override {
        DatabaseFixture::SetUp();
        createItemTable();
        Transaction t = db.BeginTransaction();
        for (int i = 0; i < kRows; ++i)
            db.Execute(u"INSERT INTO Item (Name, Note) VALUES (?, ?)"_s,
                       {QString::number(i), QString(300, QChar(u'a' + i % 26))});
        t.Commit();
        db.Execute(u"DELETE FROM Item WHERE ItemID > ?"_s, {kRows / 2});
        db.Close();
    }

    // Overwrites a tenth of the file's pages, from 30% of the way in.
    void damage() {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        ASSERT_GT(pages, 20);
        for (qint64 p = pages * 3 / 10; p < pages * 4 / 10; ++p) {
            f.seek(p * 4096);
            f.write(QByteArray(4096, '\x5a'));
        }
    }

    qint64 rowsIn(const QString& file) {
        Database d = Database::Open(file);
        Recordset rs = d.OpenRecordset(u"Item"_s, RecordsetType::Snapshot);
        qint64 n = 0;
        while (!rs.IsEOF()) {
            ++n;
            rs.MoveNext();
        }
        return n;
    }
};

TEST_F(MaintenanceTest, CompactWritesASmallerCopyOfAClosedFile) {
    const QString copy = dir.filePath(u"COPY.MDB"_s);
    CompactDatabase(path, copy);
    EXPECT_LT(QFile(copy).size(), QFile(path).size());
    EXPECT_EQ(rowsIn(copy), kRows / 2);
    EXPECT_EQ(Database::Open(copy).TableDefs(u"Item"_s).Field(u"Name"_s).Size, 10);

    EXPECT_EQ(engineErrorOf([&] { CompactDatabase(path, copy); }), EngineError::kDatabaseExists);
    EXPECT_EQ(engineErrorOf([&] { CompactDatabase(dir.filePath(u"NONE.MDB"_s), copy + u"2"_s); }),
              EngineError::kFileNotFound);
    Database open = Database::Open(path);
    EXPECT_EQ(engineErrorOf([&] { CompactDatabase(path, dir.filePath(u"C2.MDB"_s)); }), 3196);
}

TEST_F(MaintenanceTest, DamagedFileGivesEngineErrorAndRepairRecoversReadableRows) {
    damage();
    const long error = engineErrorOf([&] { rowsIn(path); });
    EXPECT_EQ(error, EngineError::kCorrupt);

    RepairDatabase(path);
    const qint64 recovered = rowsIn(path);
    EXPECT_GT(recovered, 0);
    EXPECT_LE(recovered, kRows / 2);
    db = Database::Open(path);
    EXPECT_TRUE(db.TableDefs(u"Item"_s).Field(u"Name"_s).Required);
    addItem(u"After"_s, 1);
    EXPECT_EQ(db.TableDefs(u"Item"_s).RecordCount(), recovered + 1);
}

TEST_F(MaintenanceTest, RepairKeepsAHealthyFileAndRefusesANonDatabase) {
    RepairDatabase(path);
    EXPECT_EQ(rowsIn(path), kRows / 2);

    const QString text = dir.filePath(u"TEXT.MDB"_s);
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all");
    }
    EXPECT_EQ(engineErrorOf([&] { RepairDatabase(text); }), EngineError::kNotDatabase);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database at all"));
}
