/*
 * Tests ManualPdf against a small Markdown manual. It checks how anchors are made from headings
 * and how missing pictures and broken internal links are reported. It also checks that a written
 * PDF holds the text and exactly one picture. The fixture puts the picture in a test program
 * folder, and the external tools pdftotext and pdfimages read the PDF back.
 */
#include "TestProgramFolder.h"
#include "manual/ManualPdf.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Every internal link resolves, including #test-manual to the title. The closing ## on the Back up
// heading and the fragment in the external link must not cause a problem report.
const QString kManual = QStringLiteral(R"(# Test Manual

- [Parts, extras and labour](#parts-extras-and-labour)
- [Back up](#back-up)

## Parts, extras and labour

Add the parts. ![The editor](editor.png)

## Back up ##

See [the top](#test-manual) and [the web](https://example.com/#nowhere).
)");

class ManualPdfTest : public testing::Test {
protected:
    void SetUp() override {
        // The 1600 px width is the figure the resolution check in the last test is based on.
        QImage picture(1600, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        ASSERT_TRUE(picture.save(folder.filePath("editor.png")));
    }
    QString pdfText(const QString& pdf) {
        QProcess process;
        process.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    TestProgramFolder folder;
};

// From these cases: letters are lowercased and outer spaces dropped. Inner spaces become hyphens,
// and a comma or & is removed without merging the hyphens around it.
TEST_F(ManualPdfTest, AnchorsComeFromHeadingTexts) {
    EXPECT_EQ(ManualPdf::anchorOf("Parts, extras and labour"), "parts-extras-and-labour");
    EXPECT_EQ(ManualPdf::anchorOf(" Printing and e-mail "), "printing-and-e-mail");
    EXPECT_EQ(ManualPdf::anchorOf("Views & revisions"), "views--revisions");
}

TEST_F(ManualPdfTest, FindsMissingPicturesAndBrokenInternalLinks) {
    EXPECT_TRUE(ManualPdf::problems(kManual, folder.path()).isEmpty())
        << ManualPdf::problems(kManual, folder.path()).join("; ").toStdString();
    const QString broken = kManual + "\n![Gone](gone.png) and [nowhere](#no-such-heading)\n";
    // Problems are listed in the order they appear in the text.
    EXPECT_EQ(ManualPdf::problems(broken, folder.path()),
              (QStringList{"Missing picture: gone.png", "Broken link: #no-such-heading"}));

    QString error;
    const QString pdf = folder.filePath("broken.pdf");
    EXPECT_FALSE(ManualPdf::write(broken, folder.path(), pdf, &error));
    EXPECT_EQ(error, "Missing picture: gone.png\nBroken link: #no-such-heading");
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ManualPdfTest, WritesTheTextAndPicturesIntoAPdf) {
    const QString pdf = folder.filePath("manual.pdf");
    QString error;
    ASSERT_TRUE(ManualPdf::write(kManual, folder.path(), pdf, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    for (const char* expected :
         {"Test Manual", "Parts, extras and labour", "Add the parts.", "Back up", "the web"})
        EXPECT_TRUE(text.contains(expected)) << expected;
    EXPECT_FALSE(text.contains("](")) << "Markdown left in the text";

    QProcess images;
    images.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(images.waitForFinished(30000));
    const QStringList rows =
        QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 1) << rows.join("\n").toStdString();
    // Drawn on the page no wider than the text (x-ppi above the picture's 1600 px / 6.7 in).
    const QStringList columns = rows[0].simplified().split(' ');
    // 1600 / 7 is 228 in integer arithmetic, so the x-ppi in column 12 must be at least 229.
    EXPECT_GT(columns.value(12).toInt(), 1600 / 7) << rows[0].toStdString();
}

} // namespace
