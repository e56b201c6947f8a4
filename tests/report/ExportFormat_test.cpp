/*
 * Checks how a stored print-format setting becomes an ExportFormat (its code, file extension,
 * option text and mail name) and which template a report name and code resolve to. It also runs an
 * unrecognised code through the engine and expects it to write plain text.
 */
#include "ReportFixture.h"
#include "report/ExportFormat.h"

TEST(ExportFormat, StoredCodesGiveTheFileTheOptionAndTheMailName) {
    // Expected results for each stored value.
    const struct {
        QVariant stored;
        int code;
        const char* extension;
        const char* option;
        const char* mailName;
    } cases[] = {
        {2, 2, ".txt", "&Text (HIGHLY recommended)", "text"},
        {17, 17, ".odt", "&Word processor document (.odt)", "OpenDocument text"},
        {19, 19, ".xlsx", "&Spreadsheet (.xlsx)", "spreadsheet"},
        {7, 7, ".pdf", "&PDF document", "PDF"},
        {QVariant(), 2, ".txt", "&Text (HIGHLY recommended)", ""},
        {99, 99, ".txt", "&Text (HIGHLY recommended)", "text"},
    };
    for (const auto& c : cases) {
        const ExportFormat f = ExportFormat::fromSetting(c.stored);
        EXPECT_EQ(c.code, f.code) << c.code;
        EXPECT_EQ(c.extension, f.extension.toStdString());
        EXPECT_EQ(c.option, f.optionText.toStdString());
        EXPECT_EQ(c.mailName, f.mailName.toStdString());
    }
    // For PDF (7) the report name stays unchanged, while the text, document, spreadsheet and
    // unknown codes switch QUOINV.RPT to QUOINVFMT2.RPT.
    EXPECT_EQ("QUOTE.RPT", ExportFormat::templateFor(QStringLiteral("QUOTE.RPT"), 7).toStdString());
    for (int code : {2, 17, 19, 99})
        EXPECT_EQ("QUOINVFMT2.RPT",
                  ExportFormat::templateFor(QStringLiteral("QUOINV.RPT"), code).toStdString());
}

// An unknown print file type travels to the engine unchanged and gives the plain text.
TEST_F(ReportTest, AnUnknownFileTypeWritesTheText) {
    const QString path = folder.filePath(QStringLiteral("q.txt"));
    // Code 99 is passed to runToFile unchanged, and the run must still succeed.
    ASSERT_EQ(ReportRun::Completed, runToFile(QStringLiteral("THANKSFMT2.RPT"),
                                              QStringLiteral("{Quote.QuoteID}=1"), 99, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the letterhead's first line, so its contents are the plain-text
    // rendering.
    EXPECT_TRUE(f.readAll().startsWith("Smith Panels & Paint\n"));
}
