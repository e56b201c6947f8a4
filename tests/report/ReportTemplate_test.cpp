/*
 * Checks that a report template's text is parsed into its heading lines and its html and text
 * parts, and that each part renders a map of values. Parsing goes through fromText or load, which
 * return an empty optional and set the error text when a heading is wrong. A fault inside a part
 * is found only at render time, where it gives an empty string and sets the error.
 */
#include "TestProgramFolder.h"
#include "report/ReportTemplate.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Wraps ReportTemplate::fromText so each test passes the text and the error sink in one call.
std::optional<ReportTemplate> templateOf(const QString& text, QString* error) {
    return ReportTemplate::fromText(text, error);
}
} // namespace

TEST(ReportTemplate, ReadsItsHeadingsAndParts) {
    QString error;
    // The text mixes a '#' comment line, a CR LF line end and blanks around the comma-separated
    // table names; the parse must accept all three and trim the names to Quote, QuoteDetail and
    // Config.
    const auto t = templateOf(QStringLiteral("# a comment\nTitle: Job Card\r\nTables: Quote, "
                                             "QuoteDetail ,Config\nData: parts\n== html ==\n<p>"
                                             "{{a}}</p>\n== text ==\n{{a}}\n"),
                              &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_EQ("Job Card", t->title().toStdString());
    EXPECT_EQ((QStringList{"Quote", "QuoteDetail", "Config"}), t->tables());
    EXPECT_EQ(ReportTemplate::DataKind::Parts, t->dataKind());
    const QVariantMap values{{QStringLiteral("a"), QStringLiteral("<b>\"R&R\"</b>\nnext")}};
    // The html part escapes <, >, the double quote and the ampersand and turns the newline into
    // <br>, while the text part passes the same value through unchanged.
    EXPECT_EQ("<p>&lt;b&gt;&quot;R&amp;R&quot;&lt;/b&gt;<br>next</p>\n",
              t->render(ReportTemplate::Part::Html, values, &error).toStdString());
    EXPECT_EQ("<b>\"R&R\"</b>\nnext\n",
              t->render(ReportTemplate::Part::Text, values, &error).toStdString());
}

TEST(ReportTemplate, TextColumnsArePaddedInCharacters) {
    QString error;
    // l6 left-aligns in six characters, r5 right-aligns in five and w6 wraps at six; "Renée" is
    // five characters but six UTF-8 bytes, and it gets exactly one blank, so widths count
    // characters.
    const auto t = templateOf(QStringLiteral("Tables: Client\nData: list\n== text ==\n"
                                             "[{{#l6}}{{a}}{{/l6}}][{{#r5}}{{b}}{{/r5}}]\n"
                                             "[{{#w6}}{{a}}{{/w6}}]\n"),
                              &error);
    ASSERT_TRUE(t);
    EXPECT_EQ("[Renée ][ $1.5]\n[Renée ]\n",
              t->render(ReportTemplate::Part::Text,
                        {{QStringLiteral("a"), QStringLiteral("Renée")},
                         {QStringLiteral("b"), QStringLiteral("$1.5")}},
                        &error)
                  .toStdString());
    // Nothing is cut: a longer value pushes the row on, or wraps in a wrapping column.
    EXPECT_EQ("[Bartholomew][1234567]\n[Bartho\nlomew ]\n",
              t->render(ReportTemplate::Part::Text,
                        {{QStringLiteral("a"), QStringLiteral("Bartholomew")},
                         {QStringLiteral("b"), QStringLiteral("1234567")}},
                        &error)
                  .toStdString());
}

TEST(ReportTemplate, BrokenTemplatesSayWhatIsWrong) {
    QString error;
    EXPECT_FALSE(templateOf(QStringLiteral("Tables: Quote\n== html ==\nx\n"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("'Data' line")));
    EXPECT_FALSE(templateOf(QStringLiteral("Data: quote\nTables Quote\n"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("heading line without a name")));

    // The unclosed quotes section does not stop the parse; it is reported only when the html part
    // renders, and the missing text part is a separate error.
    const auto t = templateOf(QStringLiteral("Tables: Quote\nData: quote\n== html ==\n"
                                             "{{#quotes}}unclosed\n"),
                              &error);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->render(ReportTemplate::Part::Html, {}, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("The report template cannot be read: ")));
    EXPECT_TRUE(t->render(ReportTemplate::Part::Text, {}, &error).isEmpty());
    EXPECT_EQ("The report template has no text part.", error.toStdString());

    TestProgramFolder folder;
    QFile f(folder.filePath(QStringLiteral("A.RPT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Tables: Quote\nData: quote\nParts-from: MISSING.RPT\n");
    f.close();
    // A Parts-from heading that names a file which does not exist makes load fail, and the error
    // names that file.
    EXPECT_FALSE(ReportTemplate::load(f.fileName(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("MISSING.RPT")));
}
