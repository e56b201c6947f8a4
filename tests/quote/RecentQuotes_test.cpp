/*
 * Checks RecentQuotes, which keeps the four most recently opened quote ids in the config database,
 * newest first. Empty slots are padded with 0 and quotes deleted from the quote database are
 * dropped. BuildQuoteList reports a Failure code. When the config lacks the fields or the write
 * fails, the stored list stays as it was.
 */
#include "QuoteFixture.h"

#include "quote/RecentQuotes.h"

namespace {

TEST_F(QuoteDocumentTest, TheRecentListKeepsFourMostRecentFirstAndDropsDeletedQuotes) {
    RecentQuotes recent(config, db);
    QList<qint32> ids;
    for (int i = 0; i < 5; ++i)
        ids.append(insertQuote(JobStatus::Quoted, 0));
    QList<qint32> listed;
    // Opening ids[1] again moves it to the front without a duplicate. listed holds only real
    // quotes, while ids() keeps all four slots, including the 0.
    for (qint32 id : {ids[0], ids[1], ids[2], ids[1]})
        ASSERT_EQ(recent.BuildQuoteList(id, &listed), RecentQuotes::Failure::None);
    EXPECT_EQ(listed, (QList<qint32>{ids[1], ids[2], ids[0]}));
    EXPECT_EQ(recent.ids(), (QList<qint32>{ids[1], ids[2], ids[0], 0}));
    // Two more distinct ids push the oldest, ids[0], out of the four slots.
    for (qint32 id : {ids[3], ids[4]})
        ASSERT_EQ(recent.BuildQuoteList(id, &listed), RecentQuotes::Failure::None);
    EXPECT_EQ(recent.ids(), (QList<qint32>{ids[4], ids[3], ids[1], ids[2]}));

    db.Execute(QStringLiteral("DELETE FROM Quote WHERE QuoteID = ?"), {ids[3]});
    // Id 0 adds nothing, but the rebuild still drops the deleted ids[3], shifts the rest up and
    // pads with 0.
    ASSERT_EQ(recent.BuildQuoteList(0, &listed), RecentQuotes::Failure::None);
    EXPECT_EQ(recent.ids(), (QList<qint32>{ids[4], ids[1], ids[2], 0}));
}

TEST_F(QuoteDocumentTest, ARecentListWithoutItsFieldsOrWithAFailedWriteIsKept) {
    // A config database with only a GST column lacks the recent-list fields, so the result is
    // NoFields and ids() is empty. A null output list is accepted.
    Database bare = Database::Create(folder.filePath(QStringLiteral("BARE.MDB")));
    TableDef table = bare.CreateTableDef(QStringLiteral("Config"));
    table.AppendField(TableDef::CreateField(QStringLiteral("GST"), FieldType::Single));
    bare.AppendTableDef(table);
    bare.Execute(QStringLiteral("INSERT INTO Config (GST) VALUES (10)"));
    EXPECT_EQ(RecentQuotes(bare, db).BuildQuoteList(1, nullptr), RecentQuotes::Failure::NoFields);
    EXPECT_TRUE(RecentQuotes(bare, db).ids().isEmpty());

    RecentQuotes recent(config, db);
    const qint32 a = insertQuote(JobStatus::Quoted, 0);
    ASSERT_EQ(recent.BuildQuoteList(a, nullptr), RecentQuotes::Failure::None);
    // The trigger makes every Config update fail, so the second quote is never stored and the list
    // keeps only a.
    config.Execute(QStringLiteral("CREATE TRIGGER fault BEFORE UPDATE ON Config BEGIN SELECT "
                                  "RAISE(ABORT, 'disk full'); END"));
    EXPECT_EQ(recent.BuildQuoteList(insertQuote(JobStatus::Quoted, 0), nullptr),
              RecentQuotes::Failure::Writing);
    EXPECT_EQ(recent.ids(), (QList<qint32>{a, 0, 0, 0}));
}

} // namespace
