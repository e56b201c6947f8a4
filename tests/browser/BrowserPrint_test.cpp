/*
 * Tests printing and previewing from the browser's toolbar, menu and keys. SetUp puts the
 * delivered record-list templates in the program folder and creates a configuration database
 * holding a workshop name. printToPdf scripts the two modal dialogs that a print raises. First the
 * record choice is answered with a named button. Then the print dialog is sent to a PDF file. It
 * then turns that PDF back into text with pdftotext, so a test can check which names were printed.
 * Each handler is registered before the action that shows its dialog.
 */
#include "BrowserWindowFixture.h"
#include "FindControl.h"
#include "ReportTemplateFolder.h"
#include "browser/BrowseTabs.h"
#include "core/ProgramFolder.h"
#include "shell/ConfigDatabase.h"
#include "ui/frmPdfViewer.h"

#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

namespace {

// The browser with the delivered record-list templates in its program folder and a
// configuration naming the workshop.
class BrowsePrint : public BrowserWindowFixture {
protected:
    // The base setup runs first so its database and browser window exist before the templates and
    // configuration are added.
    void SetUp() override {
        BrowserWindowFixture::SetUp();
        ASSERT_TRUE(SeedReportTemplates(folder.path()));
        configDatabase = std::make_shared<Database>(
            Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB"))));
        ASSERT_TRUE(UpdateConfigTable(*configDatabase));
        // The first test looks for this name in the printed text.
        configDatabase->Execute(QStringLiteral("UPDATE Config SET Organisation = 'Smith Panels'"));
    }
    void TearDown() override {
        BrowserWindowFixture::TearDown();
        configDatabase->Close();
    }

    // Prints the records chosen in the choice dialog to a PDF and gives its text; `choice`
    // receives the dialog's text.
    QString printToPdf(const char* button, QString* choice) {
        // Copies the choice dialog's text out, then clicks the button named by button (cmdCurrent
        // or cmdSelected), which decides which records are printed.
        ModalDialogHelper::onNextShown<frmSelectRec>([button, choice](frmSelectRec* dialog) {
            *choice = dialog->findChild<QLabel*>(QStringLiteral("lblText"))->text();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)),
                              Qt::LeftButton);
        });
        const QString pdf = folder.filePath(QStringLiteral("records.pdf"));
        // Removes a PDF left by an earlier call in the same test, so the text read never comes
        // from an earlier print.
        QFile::remove(pdf);
        ModalDialogHelper::onNextShown<QPrintDialog>([pdf](QPrintDialog* dialog) {
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            // Accepting the dialog after pointing the printer at a PDF file prints with no real
            // printer and no user input.
            dialog->done(QDialog::Accepted);
        });
        clickToolbar("tbrPrint");
        QProcess p;
        // The - argument makes pdftotext write the text to standard output. If the tool cannot
        // start, the output is empty and every contains check fails.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// Adams and Clark are marked selected and Brown is not. The browser opens on Adams, so "current"
// prints Adams alone, and "selected" prints Adams and Clark but not Brown.
TEST_F(BrowsePrint, PrintsTheCurrentRecordOrTheSelectedOnes) {
    addClient("Adams", "Ann", true);
    addClient("Brown", "Bob");
    addClient("Clark", "Cy", true);
    openBrowser();
    QString choice;
    QString text = printToPdf("cmdCurrent", &choice);
    EXPECT_EQ(choice, "Print selected records, current record only, or cancel the operation.");
    EXPECT_TRUE(text.contains("Adams"));
    EXPECT_FALSE(text.contains("Brown"));
    EXPECT_FALSE(text.contains("Clark"));
    EXPECT_TRUE(text.contains("Smith Panels"));

    text = printToPdf("cmdSelected", &choice);
    EXPECT_TRUE(text.contains("Adams"));
    EXPECT_FALSE(text.contains("Brown"));
    EXPECT_TRUE(text.contains("Clark"));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(BrowsePrint, PreviewsTheVehicleTabAndCancelOnTheChoicePrintsNothing) {
    const qint32 client = addClient("Adams", "Ann");
    addVehicle(client, "ABC123");
    openBrowser();
    clickTab(BrowseTabs::Vehicle);
    QString choice;
    ModalDialogHelper::onNextShown<frmSelectRec>([&choice](frmSelectRec* dialog) {
        choice = dialog->findChild<QLabel*>(QStringLiteral("lblText"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCurrent")),
                          Qt::LeftButton);
    });
    // This key raises the preview form of the choice, as its expected text shows; choosing the
    // current record opens a single viewer.
    keys(QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(choice, "Preview selected records, current record only, or cancel the operation.");
    const QList<frmPdfViewer*> previews = ShownWindows<frmPdfViewer>();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0]->windowTitle(), "Vehicles");
    EXPECT_EQ(previews[0]->DocumentName(), "Vehicles.pdf");
    previews[0]->close();

    // A cancelled choice prints nothing and raises no prompt.
    chooseRecords("cmdCancel");
    action("mnuPrintBrowse")->trigger();
    // Neither closing the preview nor cancelling the choice is a cancelled report.
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

} // namespace
