/*
 * Tests frmPdfViewer on a three-page PDF drawn into a temporary folder. The window title comes
 * from the document's title. Page keys and the spnPage box move between pages that CurrentPage
 * counts from zero. Zoom keys step away from the fitted width and fit the page or the width again.
 * Ctrl+S copies the file under a name built by DocumentFileName, answered through the scripted
 * prompter. The email action shows only once a handler is set, a temporary file goes with its
 * window, and files that are not PDF or are missing fail to open with a message.
 */
#include "ui/frmPdfViewer.h"

#include "ScriptedPrompter.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A PDF of `pages` A4 pages, each naming its number.
QString writePdf(const QString& path, int pages) {
    // Each page after the first starts with newPage, so the file has exactly `pages` pages; the
    // title set here is what the viewer is expected to show.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(QStringLiteral("Three Pages"));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.drawText(200, 200, QStringLiteral("Page %1").arg(page));
    }
    return path;
}

class PdfViewerTest : public testing::Test {
protected:
    void SetUp() override {
        // The viewer is held by a QPointer so that tests can see it delete itself; TearDown then
        // deletes data(), which is null in that case and deletes nothing.
        viewer = new frmPdfViewer;
        ASSERT_TRUE(viewer->Open(writePdf(dir.filePath(QStringLiteral("three.pdf")), 3)));
        viewer->resize(800, 600);
        viewer->show();
        // Waiting for the window to be exposed means key presses and zoom readings act on a shown,
        // sized view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
        // Key sequences go to the view, so it is given focus here.
        viewer->View()->setFocus();
    }
    void TearDown() override { delete viewer.data(); }

    void keys(const QKeySequence& sequence) { QTest::keySequence(viewer->View(), sequence); }
    QSpinBox* pageBox() const { return viewer->findChild<QSpinBox*>(QStringLiteral("spnPage")); }
    QString zoomText() const {
        return viewer->findChild<QLabel*>(QStringLiteral("lblZoom"))->text();
    }
    // lblZoom shows a value such as "125%"; chopping the last character and parsing gives 125.
    int zoomPercent() const { return zoomText().chopped(1).toInt(); }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    QPointer<frmPdfViewer> viewer;
};

TEST_F(PdfViewerTest, OpensTheFileNamedByItsTitleAndPagesThroughByKeysAndThePageBox) {
    EXPECT_EQ(viewer->windowTitle(), "Three Pages");
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(viewer->PageCount(), 3);
    EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("lblPageCount"))->text(), " of 3 ");
    EXPECT_EQ(pageBox()->value(), 1);

    keys(QKeySequence(Qt::Key_PageDown));
    // CurrentPage counts from zero while the page box counts from one, so after PageDown they read
    // 1 and 2.
    EXPECT_EQ(viewer->CurrentPage(), 1);
    EXPECT_EQ(pageBox()->value(), 2);
    keys(QKeySequence(Qt::Key_PageUp));
    // The second PageUp on the first page leaves it there, at index 0.
    keys(QKeySequence(Qt::Key_PageUp)); // stays on the first page
    EXPECT_EQ(viewer->CurrentPage(), 0);

    pageBox()->setFocus();
    pageBox()->selectAll();
    // Typing 3 and pressing Return in the box moves to zero-based page 2.
    QTest::keyClicks(pageBox(), QStringLiteral("3"));
    QTest::keyClick(pageBox(), Qt::Key_Return);
    EXPECT_EQ(viewer->CurrentPage(), 2);
}

TEST_F(PdfViewerTest, ZoomKeysStepFromTheFittedWidthAndFitThePageAgain) {
    EXPECT_EQ(viewer->View()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    const int fitted = zoomPercent();
    EXPECT_GT(fitted, 0);

    keys(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // Any zoom step leaves FitToWidth for Custom.
    EXPECT_EQ(viewer->View()->zoomMode(), QPdfView::ZoomMode::Custom);
    const int larger = zoomPercent();
    EXPECT_GT(larger, fitted);
    keys(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    keys(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_LT(zoomPercent(), larger);
    // The label's whole percentage and the view's factor agree exactly after the steps.
    EXPECT_DOUBLE_EQ(viewer->View()->zoomFactor(), zoomPercent() / 100.0);

    // Ctrl+0 fits the whole page, and Ctrl+1 returns to the fitted width at the same percentage as
    // at the start.
    keys(QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(viewer->View()->zoomMode(), QPdfView::ZoomMode::FitInView);
    // A whole A4 page in 800x600 is smaller than its width fitted.
    EXPECT_LT(zoomPercent(), fitted);
    keys(QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(zoomPercent(), fitted);
}

TEST_F(PdfViewerTest, SaveAsOffersTheDocumentsNameAndWritesACopy) {
    viewer->SetDocumentName(frmPdfViewer::DocumentFileName("Quote", "1042", "Citizen"));
    const QString target = dir.filePath(QStringLiteral("Quote 1042 - Citizen.pdf"));
    // The scripted save answer is the target path; the suggested name is checked through the
    // prompt's folder field.
    prompter.answerSaveFile(target);
    keys(QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, "Save As");
    EXPECT_TRUE(prompter.last().folder.endsWith("/Quote 1042 - Citizen.pdf"))
        << prompter.last().folder.toStdString();
    QFile copy(target);
    QFile source(viewer->FileName());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), source.readAll());

    // An empty answer means cancelled: SaveAs returns false and shows no message, so the only new
    // record is the save prompt itself, giving 2.
    prompter.answerSaveFile(QString()); // cancelled: nothing said
    EXPECT_FALSE(viewer->SaveAs());
    EXPECT_EQ(prompter.prompts().size(), 2);
}

TEST_F(PdfViewerTest, EmailShowsOnlyWithAHandlerAndATemporaryFileGoesWithTheWindow) {
    QAction* email = viewer->findChild<QAction*>(QStringLiteral("mnuEmailViewer"));
    // The action stays hidden until an email handler is set.
    EXPECT_FALSE(email->isVisible());
    int mailed = 0;
    viewer->SetEmailHandler([&mailed] { ++mailed; });
    EXPECT_TRUE(email->isVisible());
    email->trigger();
    EXPECT_EQ(mailed, 1);

    // Marking the file temporary ties it to the window: Escape closes the viewer, the deferred
    // delete destroys it, and the file is gone by then.
    viewer->SetTemporaryFile(true);
    const QString path = viewer->FileName();
    keys(QKeySequence(Qt::Key_Escape));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PdfViewer, DocumentFileNamesAndFilesThatCannotBeShown) {
    const struct {
        const char* document;
        const char* number;
        const char* client;
        const char* expected;
    } names[] = {
        {"Quote", "1042", "Citizen", "Quote 1042 - Citizen.pdf"},
        {"Invoice", " 7", "A/B: Smith?", "Invoice 7 - AB Smith.pdf"},
        {"Clients", "", "", "Clients.pdf"},
    };
    // Rows: the leading space of " 7" is dropped, and '/', ':' and '?' are removed from the
    // client. An empty number and client leave only the document name.
    for (const auto& n : names)
        EXPECT_EQ(frmPdfViewer::DocumentFileName(n.document, n.number, n.client), n.expected);

    QTemporaryDir dir;
    const QString notPdf = dir.filePath(QStringLiteral("notes.pdf"));
    // A file with a .pdf name and plain text content, so opening it fails as damaged rather than
    // as missing.
    QFile file(notPdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    file.close();
    frmPdfViewer viewer;
    QString error;
    EXPECT_FALSE(viewer.Open(notPdf, &error));
    EXPECT_EQ(error, "The file is not a PDF document or it is damaged.");
    EXPECT_FALSE(viewer.Open(dir.filePath(QStringLiteral("missing.pdf")), &error));
    EXPECT_EQ(error, "The file cannot be found.");
}

} // namespace
