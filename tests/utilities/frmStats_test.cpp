/*
 * GUI tests for the statistics window. The fixture freezes the clock at 31 March 2024, 17:00, then
 * opens and activates an frmStats built on the fixture's database. Each test drives the window the
 * way a user would, by typing into the date boxes and clicking Calculate through QTest events. It
 * then checks the eight result labels, the prompts answered by the scripted prompter and the
 * summary row count that StatsFixture reports.
 */
#include "utilities/frmStats.h"

#include "core/Clock.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "StatsFixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The order here is the order in which results() returns label texts, so the expected lists in the
// tests follow it.
const char* const kResultLabels[] = {
    "lblNumberDays", "lblQuotesCompleted", "lblJobsAuthorised",  "lblJobsInvoiced",
    "lblJobsPaid",   "lblCashIntake",      "lblAvgQuotesPerDay", "lblAvgQuoteAmount"};

class StatsWindow : public StatsFixture {
protected:
    void SetUp() override {
        StatsFixture::SetUp();
        // The clock is frozen before the window is built, because the opening test expects both
        // date boxes and the picker to show this day.
        Clock::setNow(QDateTime(QDate(2024, 3, 31), QTime(17, 0)));
        window = std::make_unique<frmStats>(db);
        window->show();
        window->activateWindow();
        // Key and mouse events go to the active window, so the test stops here if activation never
        // happens.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The window is destroyed first, while the frozen clock and the fixture's database still
        // exist.
        window.reset();
        Clock::reset();
        StatsFixture::TearDown();
    }

    QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
    QLineEdit* box(const char* name) const { return window->findChild<QLineEdit*>(name); }
    // Selecting all and pressing Delete clears the box, so the typed text replaces the old date
    // instead of being appended. Empty text leaves the box blank.
    void type(const char* name, const QString& text) {
        QLineEdit* field = box(name);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    void calculate() {
        QTest::mouseClick(window->findChild<QPushButton*>("cmdCalculate"), Qt::LeftButton);
    }
    QStringList results() const {
        QStringList shown;
        for (const char* name : kResultLabels)
            shown << label(name);
        return shown;
    }

    ScriptedPrompter prompter;
    std::unique_ptr<frmStats> window;
};

TEST_F(StatsWindow, OpensOnTodayWithNothingCalculated) {
    EXPECT_EQ(window->windowTitle(), "Statistics      ");
    EXPECT_EQ(box("txtStartDate")->text(), "31/3/2024");
    EXPECT_EQ(box("txtEndDate")->text(), "31/3/2024");
    EXPECT_EQ(window->findChild<QDateEdit*>("dtpStartDate")->date(), QDate(2024, 3, 31));
    for (const char* name : kResultLabels)
        EXPECT_EQ(label(name), "Not calculated yet") << name;
    EXPECT_EQ(window->findChild<QPushButton*>("cmdCalculate")->text(), "C&alculate          ");
    EXPECT_TRUE(window->findChild<QPushButton*>("cmdCalculate")->isDefault());
}

TEST_F(StatsWindow, ShowsTheHandCountedFiguresOfAPeriod) {
    type("txtStartDate", "1-3-2024");
    type("txtEndDate", "31-3-2024");
    calculate();
    // These figures fit 5 quotes over the 31 inclusive days: 5/31 ≈ 0.161 shows as "0.16", and
    // 753.36/5 = 150.672 shows as "$150.67".
    EXPECT_EQ(results(), QStringList({"31", "5", "1", "1", "2", "$753.36", "0.16", "$150.67"}));
    EXPECT_EQ(summaryRows(), 1);

    // Today only: the quote made this evening counts, over the one day the period covers.
    type("txtStartDate", "31-3-2024");
    // Only the start box changes, so the end box still holds 31-3-2024.
    calculate();
    EXPECT_EQ(results(), QStringList({"1", "1", "0", "0", "1", "$130.03", "1.00", "$130.03"}));
    EXPECT_EQ(summaryRows(), 1);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(StatsWindow, APickedDateGoesIntoItsBox) {
    auto* picker = window->findChild<QDateEdit*>("dtpStartDate");
    picker->setFocus();
    // Key_Down steps the focused section of the picker back one day, to 30 March. The result lands
    // in txtStartDate as dd-MM-yyyy, unlike the d/M/yyyy text shown at opening.
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(box("txtStartDate")->text(), "30-03-2024");
    EXPECT_EQ(box("txtEndDate")->text(), "31/3/2024");
    calculate();
    // 30 and 31 March count as 2 days, so the single quote gives 1/2 = "0.50".
    EXPECT_EQ(label("lblNumberDays"), "2");
    EXPECT_EQ(label("lblQuotesCompleted"), "1");
    EXPECT_EQ(label("lblAvgQuotesPerDay"), "0.50");
}

TEST_F(StatsWindow, APeriodWithNoQuoteShowsZeroes) {
    type("txtStartDate", "2-3-2024");
    type("txtEndDate", "9-3-2024");
    calculate();
    // The average quote amount shows a bare "0" here, not "$0.00".
    EXPECT_EQ(results(), QStringList({"8", "0", "0", "0", "0", "$0.00", "0.00", "0"}));
}

TEST_F(StatsWindow, BadDatesAndRangesAreRefusedAndChangeNothing) {
    struct Case {
        const char* start;
        const char* end;
        const char* message;
        const char* caption;
        const char* emptied; // the box emptied and focused, if any
    };
    const Case cases[] = {
        {"31-2-2024", "31-3-2024",
         "'31-2-2024' is not a valid date.\nExample of a valid date: 13-4-1996", "Tavrin",
         "txtStartDate"},
        {"1-3-2024", "soon", "'soon' is not a valid date.\nExample of a valid date: 13-4-1996",
         "Tavrin", "txtEndDate"},
        {"", "31-3-2024", "'' is not a valid date.\nExample of a valid date: 13-4-1996", "Tavrin",
         "txtStartDate"},
        {"31-3-2024", "1-3-2024",
         "Reporting date range is invalid: end date must be greater than or equal to start date.",
         "Orlenta Tavrin", nullptr},
    };
    for (const Case& c : cases) {
        // One OK answer is queued for each case. pending() returning 0 afterwards shows that the
        // warning was raised and answered.
        prompter.answer(MsgAnswer::OK);
        type("txtStartDate", QString::fromLatin1(c.start));
        type("txtEndDate", QString::fromLatin1(c.end));
        calculate();
        ASSERT_EQ(prompter.pending(), 0) << c.message;
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, c.caption);
        EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
        if (c.emptied) {
            EXPECT_EQ(box(c.emptied)->text(), "");
            EXPECT_TRUE(box(c.emptied)->hasFocus()) << c.emptied;
        }
        for (const char* name : kResultLabels)
            EXPECT_EQ(label(name), "Not calculated yet") << name;
        // A refused range writes no summary row.
        EXPECT_EQ(summaryRows(), 0);
    }
}

TEST_F(StatsWindow, ADatabaseWithoutTheSummaryTableIsReportedAndShowsNothing) {
    // The table is removed before Calculate is clicked, so the click handler's error path reports
    // exactly once and leaves every label as it was.
    db.DeleteTableDef(QStringLiteral("StatsSummaryTable"));
    RecordingErrorReporter reporter;
    calculate();
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports().first().moduleName, "frmStats");
    EXPECT_EQ(reporter.reports().first().handlerOrProcedure, "cmdCalculate_Click:ErrorHandler");
    for (const char* name : kResultLabels)
        EXPECT_EQ(label(name), "Not calculated yet") << name;
}

} // namespace
