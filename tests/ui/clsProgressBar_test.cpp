/*
 * Tests clsProgressBar against a real QProgressBar. After Initialise, the maximum and stage count
 * fix a whole-number stage size. Each IncrementProgressStage adds one stage, capped at the
 * maximum, and copies the value to the bar. Zero or negative settings are ignored. With delay
 * enabled, a second advance within the same clock second waits about a second.
 */
#include "core/Clock.h"
#include "ui/clsProgressBar.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {
// One table row: the maximum, the stage count, how many advances to make and the value expected
// after each one.
struct StageCase {
    int maximum;
    int stages;
    int advances;
    QList<float> values; // after each advance
};
} // namespace

TEST(clsProgressBar, AdvancesByWholeStagesAndStopsAtTheMaximum) {
    // Worked rows: maximum 10 in 3 stages gives a stage size of 3, so 3, 6, 9, then capped at 10.
    // Maximum 5 in 100 stages rounds the size to 0, so the value never moves. One stage of 100
    // fills the bar at once.
    const QList<StageCase> cases = {
        {9, 9, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
        {10, 3, 5, {3, 6, 9, 10, 10}},
        {5, 100, 2, {0, 0}},
        {100, 1, 2, {100, 100}},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("max %1, %2 stages").arg(c.maximum).arg(c.stages).toStdString());
        QProgressBar bar;
        clsProgressBar progress;
        progress.Initialise(nullptr, &bar);
        progress.setProgressBarMax(c.maximum);
        progress.setProgressBarStages(c.stages);
        for (int i = 0; i < c.advances; ++i) {
            progress.IncrementProgressStage();
            EXPECT_EQ(progress.ProgressBarValue(), c.values[i]) << "advance " << i + 1;
            // The bar holds the integer part of the float value.
            EXPECT_EQ(bar.value(), int(c.values[i]));
        }
    }
}

TEST(clsProgressBar, StageCountIsReadBackFromTheStageSizeAndBadValuesAreIgnored) {
    QProgressBar bar;
    clsProgressBar progress;
    progress.Initialise(nullptr, &bar);
    progress.setProgressBarMax(10);
    progress.setProgressBarStages(3);
    EXPECT_EQ(progress.StageSize(), 3);
    // The stage count is read back from the stage size: 10 over a size of 3 gives 3.
    EXPECT_EQ(progress.ProgressBarStages(), 3);

    progress.setProgressBarMax(0);
    progress.setProgressBarMax(-4);
    progress.setProgressBarStages(0);
    // The maximums 0 and -4 and the stage count 0 are all rejected, leaving maximum 10 on both the
    // object and the bar, and stage size 3.
    EXPECT_EQ(progress.ProgressBarMax(), 10);
    EXPECT_EQ(bar.maximum(), 10);
    EXPECT_EQ(progress.StageSize(), 3);

    // A stage size that rounds to nothing reads back as no stages rather than dividing by zero.
    progress.setProgressBarMax(5);
    progress.setProgressBarStages(100);
    EXPECT_EQ(progress.ProgressBarStages(), 0);
}

TEST(clsProgressBar, ResetEmptiesTheBar) {
    QProgressBar bar;
    clsProgressBar progress;
    progress.Initialise(nullptr, &bar);
    progress.setProgressBarMax(4);
    progress.setProgressBarStages(2);
    progress.IncrementProgressStage();
    progress.ResetProgressIndicator();
    EXPECT_EQ(progress.ProgressBarValue(), 0);
    EXPECT_EQ(bar.value(), 0);
}

TEST(clsProgressBar, WithDelayOnASecondStageInTheSameSecondWaits) {
    QProgressBar bar;
    clsProgressBar progress;
    progress.Initialise(nullptr, &bar);
    progress.setProgressDelayEnable(true);
    progress.setProgressBarMax(9);
    progress.setProgressBarStages(9);
    const QDateTime fixed(QDate(2026, 3, 1), QTime(10, 59, 59, 100));
    Clock::setNow(fixed);
    // The last update is set five seconds back, so the first advance does not wait and stamps the
    // frozen now as its update time.
    progress.setLastProgressUpdateTime(fixed.addSecs(-5));

    progress.IncrementProgressStage();
    EXPECT_EQ(progress.LastProgressUpdateTime(), fixed);

    QElapsedTimer elapsed;
    elapsed.start();
    // With the clock frozen, this advance falls in the same second as the last update, so it waits
    // at least 1000 ms before moving to 2.
    progress.IncrementProgressStage();
    EXPECT_GE(elapsed.elapsed(), 1000);
    EXPECT_EQ(progress.ProgressBarValue(), 2);
    Clock::reset();
}
