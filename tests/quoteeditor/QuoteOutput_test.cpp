/*
 * Tests the quote editor's output commands: the section clause built from the print-option bits,
 * the options dialog, print preview in a PDF viewer, and printing to a PDF file. The fixture seeds
 * report templates into a folder, points the configuration database there, and attaches the output
 * commands to the editor. Modal dialogs are answered by handlers registered before each menu
 * action, and prompts go to a scripted prompter. Printed files are read back as text by an
 * external process.
 */
#include "FindControl.h"
#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "ReportTemplateFolder.h"
#include "core/ProgramFolder.h"
#include "quoteeditor/QuoteOutputCommands.h"
#include "quoteeditor/frmQuoteEditorOptions.h"
#include "ui/frmPdfViewer.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {
class QuoteOutputTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        // The configuration database is switched to the seeded copy before the output commands are
        // attached.
        ASSERT_TRUE(SeedReportTemplates(folder.path()));
        app.ConfigDBName = folder.filePath(QStringLiteral("CONFIG.MDB"));
        AttachQuoteOutputCommands(*editor, app);
    }

    QVariant lineField(qint32 quoteId, const QString& name, const QString& field) {
        Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT * FROM QuoteDetail WHERE QuoteID = ? AND Name = ?"),
            RecordsetType::Snapshot, {quoteId, name});
        // Reads the first matching line's field; returns a null QVariant when no line has that
        // name.
        return rs.IsEOF() ? QVariant() : rs.Fields(field).Value();
    }

    // Kept as a member so that dialog handlers capturing this can queue answers and read prompts.
    ScriptedPrompter prompter;
};

QString pdfText(const QString& pdf) {
    QProcess p;
    // Extracts the PDF's text with its layout to standard output and waits up to 30 seconds. The
    // result is whatever was printed, which may be empty.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// Each set bit adds one Revision test, and they are not emitted in bit order. 3 gives 0 and 1, and
// 5 gives 0 and 2. 15 gives 0, 1, 4 and then 2, so bit 8's view comes before bit 4's.
TEST_F(QuoteOutputTest, TheSectionClauseNamesTheChosenViewsInItsOrder) {
    EXPECT_EQ(" AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 1)",
              AddQuoteDetailSectionsToQuoteReportSelectionFormula(3).toStdString());
    EXPECT_EQ(" AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 2)",
              AddQuoteDetailSectionsToQuoteReportSelectionFormula(5).toStdString());
    EXPECT_EQ(" AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 1 OR  "
              "{QuoteDetail.Revision} = 4 OR  {QuoteDetail.Revision} = 2)",
              AddQuoteDetailSectionsToQuoteReportSelectionFormula(15).toStdString());
    EXPECT_EQ(0, internalReports(-31));
    // A mask of 0 yields only the closing bracket and files one internal report.
    EXPECT_EQ(")", AddQuoteDetailSectionsToQuoteReportSelectionFormula(0).toStdString());
    ASSERT_EQ(1, internalReports(-31));
    EXPECT_EQ("No sections specified for quote output.",
              reporter.reports().last().text.toStdString());
}

// The options dialog starts with estimate ticked and sublet unticked. Unticking everything is
// refused, and Cancel, close and Escape all keep the stored options.
TEST_F(QuoteOutputTest, TheOptionsDialogNeedsOneSectionAndCancelKeepsTheChoice) {
    ModalDialogHelper::onNextShown<frmQuoteEditorOptions>([this](frmQuoteEditorOptions* d) {
        EXPECT_EQ("Options", d->windowTitle().toStdString());
        EXPECT_TRUE(d->chkIncludeEstimate->isChecked());
        EXPECT_FALSE(d->chkIncludeSublet->isChecked());
        QTest::keyClick(d->chkIncludeEstimate, Qt::Key_Space);
        prompter.answer(MsgAnswer::OK);
        // OK with no section ticked shows an information message, and the dialog stays open.
        QTest::keyClick(d->cmdOK, Qt::Key_Space);
        EXPECT_EQ("You must select at least one quote output option.",
                  prompter.last().text.toStdString());
        EXPECT_EQ(MsgIcon::Information, prompter.last().icon);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d->chkIncludeEstimate, Qt::Key_Space);
        QTest::keyClick(d->chkIncludeAdjustment, Qt::Key_Space);
        QTest::keyClick(d->cmdOK, Qt::Key_Space);
    });
    editor->MenuItem(QStringLiteral("mnuOptionsQuoteEd"))->trigger();
    // Estimate plus adjustment gives 5, the same mask that selects Revision 0 and 2 in the clause
    // test.
    EXPECT_EQ(5, editor->QuotePrintOptions);

    ModalDialogHelper::onNextShown<frmQuoteEditorOptions>([](frmQuoteEditorOptions* d) {
        EXPECT_TRUE(d->chkIncludeAdjustment->isChecked());
        // Reset unticks adjustment, but Cancel below leaves the stored options at 5.
        QTest::keyClick(d->cmdReset, Qt::Key_Space);
        EXPECT_FALSE(d->chkIncludeAdjustment->isChecked());
        QTest::keyClick(d->cmdCancel, Qt::Key_Space);
    });
    editor->MenuItem(QStringLiteral("mnuOptionsQuoteEd"))->trigger();
    EXPECT_EQ(5, editor->QuotePrintOptions);

    ModalDialogHelper::onNextShown<frmQuoteEditorOptions>(
        [](frmQuoteEditorOptions* d) { d->close(); });
    editor->MenuItem(QStringLiteral("mnuOptionsQuoteEd"))->trigger();
    EXPECT_EQ(5, editor->QuotePrintOptions);

    // Escape, after a change, keeps the options too.
    ModalDialogHelper::onNextShown<frmQuoteEditorOptions>([](frmQuoteEditorOptions* d) {
        QTest::keyClick(d->chkIncludeSublet, Qt::Key_Space);
        QTest::keyClick(d->chkIncludeSublet, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    editor->MenuItem(QStringLiteral("mnuOptionsQuoteEd"))->trigger();
    EXPECT_EQ(5, editor->QuotePrintOptions);
}

TEST_F(QuoteOutputTest, PrintPreviewNumbersTheSectionsAndShowsTheEstimate) {
    frmQuote* quote = newQuoteWithVehicle();
    ASSERT_TRUE(quote);
    const qint32 id = quote->QuoteID();
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    insertLine(id, 1, 0, 9500, 1, QStringLiteral("Paint materials"));
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuPrintPreviewQuoteEd"))->isEnabled());
    // The preview ends with no prompts, the status reset to Ready, and exactly one viewer window
    // open.
    editor->MenuItem(QStringLiteral("mnuPrintPreviewQuoteEd"))->trigger();
    // The preview is a viewer of its own, beside the editor; the run has ended.
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ("Ready", editor->StatusText().toStdString());
    const QList<frmPdfViewer*> viewers = ShownWindows<frmPdfViewer>();
    ASSERT_EQ(viewers.size(), 1);
    frmPdfViewer* viewer = viewers.first();
    EXPECT_EQ(1, viewer->PageCount());
    EXPECT_EQ(viewer->DocumentName(), frmPdfViewer::DocumentFileName(
                                          "Quote", quote->QuoteNumberText(), quote->OwnerText()));

    // Its Email is the editor's own, on the quote it shows.
    QList<qint32> mailed;
    // Replaces the editor's Email command, so the viewer's action is observed without sending
    // mail. It records 0 if no quote is active.
    editor->SetCommandHandler(QStringLiteral("mnuEmailQuoteEd"), [&] {
        mailed.append(editor->ActiveQuote() ? editor->ActiveQuote()->QuoteID() : 0);
    });
    viewer->findChild<QAction*>(QStringLiteral("mnuEmailViewer"))->trigger();
    EXPECT_EQ(mailed, QList<qint32>{id});
    viewer->close();
    // After the preview the lines carry a section print number and section text, read back from
    // QuoteDetail.
    EXPECT_EQ(
        1, lineField(id, QStringLiteral("Front Bumper Bar"), QStringLiteral("SectionPrintNumber"))
               .toInt());
    EXPECT_EQ("Miscellaneous",
              lineField(id, QStringLiteral("Paint materials"), QStringLiteral("SectionPrintText"))
                  .toString()
                  .toStdString());
}

TEST_F(QuoteOutputTest, PrintWithSectionsChosenRunsTheQuoteWithThoseViews) {
    frmQuote* quote = newQuoteWithVehicle();
    ASSERT_TRUE(quote);
    const qint32 id = quote->QuoteID();
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    insertLine(id, 1, 1, 8000, 1, QStringLiteral("Wheel alignment"));
    insertLine(id, 2, 4, 6000, 2, QStringLiteral("Refinish door"));
    // 3 keeps sections 0 and 1 in the clause, so the line inserted with 4 where the others have 0
    // and 1 is absent from the output.
    editor->QuotePrintOptions = 3;
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    // Redirects the print dialog to a PDF file and accepts it, so no printer or user is needed.
    ModalDialogHelper::onNextShown<QPrintDialog>([pdf](QPrintDialog* dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->done(QDialog::Accepted);
    });
    editor->MenuItem(QStringLiteral("mnuPrintQuoteEd"))->trigger();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Front Bumper Bar")));
    EXPECT_TRUE(text.contains(QStringLiteral("Wheel alignment")));
    EXPECT_FALSE(text.contains(QStringLiteral("Refinish door")));
    EXPECT_TRUE(text.contains(QStringLiteral("Smith Panels")));
}

// "Show cost and markup" is off by default: the printed quote shows unit prices only; ticked in
// the options, it adds each line's charge and markup and the base total; cancel keeps the choice.
TEST_F(QuoteOutputTest, ShowCostAndMarkupIsAPrintOptionOffByDefault) {
    frmQuote* quote = newQuoteWithVehicle();
    ASSERT_TRUE(quote);
    const qint32 id = quote->QuoteID();
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    db().Execute(QStringLiteral("UPDATE QuoteDetail SET Markup = 0.2 WHERE QuoteID = ?"), {id});
    // Registers a fresh print-dialog handler on each call, since each one covers only the next
    // dialog shown.
    const auto printed = [this](const QString& name) {
        const QString pdf = folder.filePath(name);
        ModalDialogHelper::onNextShown<QPrintDialog>([pdf](QPrintDialog* dialog) {
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            dialog->done(QDialog::Accepted);
        });
        editor->MenuItem(QStringLiteral("mnuPrintQuoteEd"))->trigger();
        return pdfText(pdf);
    };
    const QString plain = printed(QStringLiteral("plain.pdf"));
    // 450.00 with 20 % markup prints as a unit price of 540.00; the cost and the markup stay
    // hidden.
    EXPECT_TRUE(plain.contains(QStringLiteral("$540.00"))) << plain.toStdString();
    for (const char* hidden : {"Markup", "20.00%", "$450.00", "Base Total", "Revision"})
        EXPECT_FALSE(plain.contains(QString::fromLatin1(hidden))) << hidden;

    ModalDialogHelper::onNextShown<frmQuoteEditorOptions>([](frmQuoteEditorOptions* d) {
        EXPECT_FALSE(d->chkShowCostAndMarkup->isChecked());
        QTest::keyClick(d->chkShowCostAndMarkup, Qt::Key_Space);
        QTest::keyClick(d->cmdOK, Qt::Key_Space);
    });
    editor->MenuItem(QStringLiteral("mnuOptionsQuoteEd"))->trigger();
    EXPECT_TRUE(editor->QuoteShowCostAndMarkup);
    const QString withCost = printed(QStringLiteral("cost.pdf"));
    for (const char* shown : {"Markup", "20.00%", "$450.00", "Base Total", "Total Markup"})
        EXPECT_TRUE(withCost.contains(QString::fromLatin1(shown))) << shown;

    ModalDialogHelper::onNextShown<frmQuoteEditorOptions>([](frmQuoteEditorOptions* d) {
        EXPECT_TRUE(d->chkShowCostAndMarkup->isChecked());
        QTest::keyClick(d->chkShowCostAndMarkup, Qt::Key_Space);
        QTest::keyClick(d->cmdCancel, Qt::Key_Space);
    });
    editor->MenuItem(QStringLiteral("mnuOptionsQuoteEd"))->trigger();
    // Unticking and then cancelling keeps the option on.
    EXPECT_TRUE(editor->QuoteShowCostAndMarkup);
}
