/*
 * Tests the report-running entry points: PrintCrystalReport, PrintReportTemplate, WaitForPrintJob
 * and CheckPrintJobOutcome. A report template runs against a selection formula and a list of
 * data-file ranges through a ReportEngine, and the result is written to a file, printed through a
 * print dialog or opened in a preview viewer. The fixture provides a parent window, a scripted
 * prompter that records every message, and an engine whose data-file slots and preview can be
 * inspected after a run. The codes checked here are 3 for a finished job, 5 for a cancelled print
 * dialog, -1 for a wait stopped by the user and -2 for a refused or failed run. The wait tests use
 * a fixed clock that jobTaking advances one second per status check, so the 30-second question
 * points are reached without real time passing.
 */
#include "../report/ReportFixture.h"
#include "ModalDialogHelper.h"
#include "printing/PrintCrystalReport.h"
#include "printing/ReportEngine.h"

#include "ui/frmPdfViewer.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// The selection most tests pass; unlike the formulas in the refusal test, it stays inside the
// accepted subset.
const QString kFormula = QStringLiteral("{Quote.QuoteID}=1 AND {QuoteDetail.Revision}= 0");

// A job that is still running until `seconds` have passed on the fixed clock; every look at its
// status moves the clock on by a second.
std::function<int()> jobTaking(int seconds, int finalStatus = 3) {
    // start is captured once, when the job is made, so elapsed time is counted from creation and
    // not from the first status check.
    const QDateTime start = Clock::now();
    return [start, seconds, finalStatus] {
        Clock::setNow(Clock::now().addSecs(1));
        // For jobTaking(29), checks 1 to 28 return 0, which reads as still running, and check 29
        // returns finalStatus because 29 seconds have then passed.
        return start.secsTo(Clock::now()) >= seconds ? finalStatus : 0;
    };
}

// Calls `shown` the moment a preview viewer is shown, while the run is still going.
class ShowWatcher : public QObject {
public:
    // The filter is installed on the whole application, so it sees the Show of a viewer created
    // anywhere during the run; it stays in place until the watcher is destroyed.
    explicit ShowWatcher(std::function<void(QWidget*)> shown) : m_shown(std::move(shown)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<frmPdfViewer*>(watched))
            m_shown(static_cast<QWidget*>(watched));
        // Returning false lets every event carry on, so watching never changes how the viewer
        // behaves.
        return false;
    }

private:
    std::function<void(QWidget*)> m_shown;
};

// A window takes input while an application-modal dialog runs only when the dialog is its
// ancestor.
bool isBlockedByDialog(QWidget* window) {
    // With no modal widget nothing is blocked. Otherwise the window is blocked unless the walk up
    // its parents reaches the modal widget.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w == modal)
            return false;
    return true;
}

// The text carries the elapsed seconds, so tests can compare the exact prompts shown at 30 and 60.
QString waitQuestion(int seconds) {
    return QStringLiteral("The reporting operation has currently taken %1 second(s).\r\n\r\n"
                          "Do you want to continue to wait for it to complete?")
        .arg(seconds);
}
} // namespace

class PrintCrystalReportTest : public ReportTest {
protected:
    // Binds the standard data files of QUOTE.RPT to the fixture's quote and config databases. The
    // slot layout checked later (slots 0-4 and 6 to the quote file, slot 5 to config) comes from
    // this list.
    QList<DataFileRange> quoteRanges() const {
        return StandardDataFiles(QStringLiteral("QUOTE.RPT"), quotePath, configPath);
    }
    // prompter records each message the code shows and returns the scripted answers, window is the
    // parent passed in, and rpt is kept so its slots and preview can be checked after a call.
    ScriptedPrompter prompter;
    QWidget window;
    ReportEngine rpt;
};

// Destination 2 with a file type (7) but no file name is refused before the engine starts. It is
// reported once, as an internal error with code -6 and a text naming the argument combination.
TEST_F(PrintCrystalReportTest, ToFileWithoutNameOrTypeIsRefusedAsAnInternalError) {
    EXPECT_EQ(-2, PrintCrystalReport(&window, rpt, ProgramFolder::filePath("QUOTE.RPT"), 2,
                                     kFormula, quoteRanges(), 7));
    ASSERT_EQ(1, reporter.reports().size());
    const auto& r = reporter.reports().first();
    EXPECT_EQ(RecordingErrorReporter::Kind::Internal, r.kind);
    EXPECT_EQ("modTavrinProcs", r.moduleName.toStdString());
    EXPECT_EQ("PrintCrystalReport", r.handlerOrProcedure.toStdString());
    EXPECT_EQ(-6, r.code);
    EXPECT_EQ("invalid argument combination - Destination = crptToFile, PrintFileType specified = "
              "True PrintFileName specified = False",
              r.text.toStdString());
    EXPECT_TRUE(rpt.ReportFileName.isEmpty()) << "nothing was started";
}

// A null window is answered with an information message and -2. The OK answer is scripted so that
// this prompt returns.
TEST_F(PrintCrystalReportTest, WithNoActiveWindowThereIsNothingToPrint) {
    prompter.answer(MsgAnswer::OK);
    EXPECT_EQ(-2, PrintCrystalReport(nullptr, rpt, ProgramFolder::filePath("QUOTE.RPT"), 0,
                                     kFormula, quoteRanges()));
    EXPECT_EQ("There is no active report to print.", prompter.last().text.toStdString());
    EXPECT_EQ(MsgIcon::Information, prompter.last().icon);
    EXPECT_EQ(kProgramCaption, prompter.last().caption);
}

TEST_F(PrintCrystalReportTest, WritesTheFileAndBindsTheRangesClearingTheSlotsAbove) {
    // Filling every slot with a stale name first shows which slots the run overwrites and which it
    // clears.
    for (int slot = 0; slot < ReportEngine::kSlots; ++slot)
        rpt.SetDataFile(slot, QStringLiteral("stale"));
    QLabel status(QStringLiteral("Ready"));
    const QString pdf = folder.filePath(QStringLiteral("q.pdf"));
    EXPECT_EQ(3, PrintCrystalReport(&window, rpt, ProgramFolder::filePath("QUOTE.RPT"), 2, kFormula,
                                    quoteRanges(), 7, pdf, &status));
    // More than 1000 bytes shows that a rendered report was written, not an empty file.
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000);
    for (int slot = 0; slot <= 4; ++slot)
        EXPECT_EQ(quotePath, rpt.DataFile(slot));
    EXPECT_EQ(configPath, rpt.DataFile(5));
    EXPECT_EQ(quotePath, rpt.DataFile(6));
    // Slots above the last bound one, slot 6, are emptied rather than left stale.
    for (int slot = 7; slot < ReportEngine::kSlots; ++slot)
        EXPECT_TRUE(rpt.DataFile(slot).isEmpty()) << slot;
    // The label gets its earlier text back once the run ends.
    EXPECT_EQ("Ready", status.text().toStdString());
}

TEST_F(PrintCrystalReportTest, AListStartingWithANegativeSlotBindsAndClearsNothing) {
    for (int slot = 0; slot < ReportEngine::kSlots; ++slot)
        rpt.SetDataFile(slot, QStringLiteral("stale"));
    prompter.answer(MsgAnswer::OK);
    // A range list whose first entry starts below slot 0 is rejected before any slot is touched.
    // Even the valid second range is not bound, so every stale name stays.
    EXPECT_EQ(-2, PrintCrystalReport(&window, rpt, ProgramFolder::filePath("QUOTE.RPT"), 2,
                                     kFormula, {{-1, 4, quotePath}, {5, 5, configPath}}, 7,
                                     folder.filePath(QStringLiteral("q.pdf"))));
    for (int slot = 0; slot < ReportEngine::kSlots; ++slot)
        EXPECT_EQ("stale", rpt.DataFile(slot).toStdString()) << slot;
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("cannot be found")));
}

TEST_F(PrintCrystalReportTest, AFormulaOutsideTheSubsetIsRefusedWithItsReason) {
    // Each formula breaks the accepted subset in its own way: a separator character, a field the
    // subset does not expose and a table it does not cover. The message must name that cause.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("{Quote.QuoteID}=1 OR 1=1; DELETE FROM Quote"),
         QStringLiteral("';' at character 25")},
        {QStringLiteral("{Quote.Secret}=1"), QStringLiteral("names {Quote.Secret}")},
        {QStringLiteral("{Rate.RateID}=1"), QStringLiteral("names {Rate.RateID}")},
    };
    for (const auto& [formula, reason] : refused) {
        prompter.answer(MsgAnswer::OK);
        EXPECT_EQ(-2,
                  PrintCrystalReport(&window, rpt, ProgramFolder::filePath("QUOTE.RPT"), 2, formula,
                                     quoteRanges(), 2, folder.filePath(QStringLiteral("q.txt"))));
        EXPECT_TRUE(prompter.last().text.startsWith(
            QStringLiteral("The report could not be produced.\n\n")));
        EXPECT_TRUE(prompter.last().text.contains(reason)) << prompter.last().text.toStdString();
        EXPECT_EQ(MsgIcon::Critical, prompter.last().icon);
        // No output file is written for a refused formula.
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("q.txt"))));
    }
    // The Quote table still holds its single row after the refused formulas.
    Recordset quotes =
        db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM Quote"), RecordsetType::Snapshot);
    EXPECT_EQ(1, quotes.Fields(0).Value().toInt());
}

TEST_F(PrintCrystalReportTest, ThePreviewIsAViewerBesideTheWindowAndItsFileGoesWithIt) {
    QLabel status(QStringLiteral("Ready"));
    QString shownStatus;
    // The watcher copies the status label at the moment the viewer appears, which shows that
    // "Printing..." is on screen during the run and not only after it.
    ShowWatcher watcher([&](QWidget*) { shownStatus = status.text(); });
    window.show();
    EXPECT_EQ(3, PrintCrystalReport(&window, rpt, ProgramFolder::filePath("QUOTE.RPT"), 0, kFormula,
                                    quoteRanges(), std::nullopt, std::nullopt, &status));
    EXPECT_EQ("Printing...", shownStatus.toStdString());
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ("Ready", status.text().toStdString());

    QPointer<frmPdfViewer> viewer = rpt.Preview();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(viewer->parentWidget(), &window);
    EXPECT_GE(viewer->PageCount(), 1);
    EXPECT_EQ(viewer->DocumentName(), viewer->windowTitle() + ".pdf");
    const QString file = viewer->FileName();
    // The viewer's temporary file carries no group or other read permission.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), 0);
    // The window stays usable beside the preview.
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(QApplication::activeModalWidget());

    // Closing only schedules deletion. Flushing DeferredDelete events destroys the viewer now,
    // after which the QPointer is null and the viewer's file has been removed.
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PrintCrystalReportTest, APreviewFromADialogTakesInputThenOutlivesTheDialog) {
    window.show();
    QDialog dialog(&window);
    QPointer<frmPdfViewer> viewer;
    bool viewerBlocked = true;
    // The report runs from inside the modal dialog's exec, with the dialog as its parent. The
    // viewer is expected to hang from the dialog's own parent window, so it takes input while the
    // dialog is modal and outlives the dialog.
    ModalDialogHelper::onNextShown<QDialog>([&](QDialog* shown) {
        PrintCrystalReport(shown, rpt, ProgramFolder::filePath("QUOTE.RPT"), 0, kFormula,
                           quoteRanges());
        viewer = rpt.Preview();
        // A missing viewer also counts as blocked, so the later check fails in that case too.
        viewerBlocked = !viewer || isBlockedByDialog(viewer);
        shown->accept();
    });
    dialog.exec();
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(viewerBlocked);
    EXPECT_EQ(viewer->parentWidget(), &window);
    EXPECT_TRUE(viewer->isVisible());
    delete viewer.data();
}

// Destination 1 goes through a print dialog. Rejecting the dialog gives 5, and accepting it with
// the printer aimed at a PDF file gives 3 and writes that file.
TEST_F(PrintCrystalReportTest, PrintingThroughThePrintDialogOrCancellingIt) {
    prompter.answer(MsgAnswer::OK);
    ModalDialogHelper::onNextShown<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(5, PrintCrystalReport(&window, rpt, ProgramFolder::filePath("QUOTE.RPT"), 1, kFormula,
                                    quoteRanges()));

    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    ModalDialogHelper::onNextShown<QPrintDialog>([pdf](QPrintDialog* dialog) {
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->done(QDialog::Accepted);
    });
    EXPECT_EQ(3, PrintCrystalReport(&window, rpt, ProgramFolder::filePath("QUOTE.RPT"), 1, kFormula,
                                    quoteRanges()));
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000);
}

// PrintReportTemplate takes the quote and config paths directly. It binds slot 0 to the quote file
// and slot 1 to config, leaves slot 2 empty, and opens a preview that the test deletes.
TEST_F(PrintCrystalReportTest, TheBrowsersEntryPointRunsAListWithItsStandardBinding) {
    EXPECT_EQ(3,
              PrintReportTemplate(&window, rpt, QStringLiteral("CLIENT.RPT"), 0,
                                  QStringLiteral("{Client.ClientID}= 1"), quotePath, configPath));
    EXPECT_EQ(quotePath, rpt.DataFile(0));
    EXPECT_EQ(configPath, rpt.DataFile(1));
    EXPECT_TRUE(rpt.DataFile(2).isEmpty());
    delete rpt.Preview();
}

// A job done at 29 seconds ends before the first question at 30, so no prompt is shown and its
// final status 3 is returned.
TEST(WaitForPrintJob, ARunWithinThirtySecondsAsksNothing) {
    ScriptedPrompter prompter;
    Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    EXPECT_EQ(3, WaitForPrintJob(jobTaking(29)));
    EXPECT_TRUE(prompter.prompts().isEmpty());
    // The clock is reset so the fixed time does not carry over into later tests.
    Clock::reset();
}

// With Yes answered at 30 and at 60 seconds, the job ending at 75 seconds returns 3 after exactly
// two questions.
TEST(WaitForPrintJob, ARunOfSeventyFiveSecondsAsksAtThirtyAndSixty) {
    ScriptedPrompter prompter;
    Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
    EXPECT_EQ(3, WaitForPrintJob(jobTaking(75)));
    ASSERT_EQ(2, prompter.prompts().size());
    EXPECT_EQ(waitQuestion(30), prompter.prompts()[0].text);
    EXPECT_EQ(waitQuestion(60), prompter.prompts()[1].text);
    EXPECT_EQ(MsgIcon::Question, prompter.prompts()[0].icon);
    EXPECT_EQ(MsgButtons::YesNo, prompter.prompts()[0].buttons);
    Clock::reset();
}

// Yes at 30 seconds and No at 60 stops the wait. CheckPrintJobOutcome then shows a warning,
// answered OK, and returns -1.
TEST(WaitForPrintJob, StoppingTheWaitGivesMinusOneAndTheTimedOutMessage) {
    ScriptedPrompter prompter;
    Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::No).answer(MsgAnswer::OK);
    EXPECT_EQ(-1, CheckPrintJobOutcome(jobTaking(600)));
    ASSERT_EQ(3, prompter.prompts().size());
    EXPECT_EQ(waitQuestion(60), prompter.prompts()[1].text);
    EXPECT_EQ("Reporting operation timed out.", prompter.last().text.toStdString());
    EXPECT_EQ(MsgIcon::Warning, prompter.last().icon);
    Clock::reset();
}

// Only final status 3 maps to 3. The other statuses tried, 8 and -3, map to -2 and show no
// message.
TEST(WaitForPrintJob, OutcomesMapToTheResultCodes) {
    ScriptedPrompter prompter;
    EXPECT_EQ(3, CheckPrintJobOutcome([] { return 3; }));
    EXPECT_EQ(-2, CheckPrintJobOutcome([] { return 8; }));
    EXPECT_EQ(-2, CheckPrintJobOutcome([] { return -3; }));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}
