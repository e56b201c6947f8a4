/*
 * Tests of SmtpProgressDisplay, which turns SMTP percent callbacks into ProgressSink calls: a
 * begin with 100 steps, one advance per percent gained, a fresh begin when the percent falls, a
 * detail line for progress info, and end when the display is destroyed. RecordingSink logs begin,
 * detail and end calls and counts advances, resetting the count on each begin.
 */
#include "QStringPrinting.h"
#include "core/ProgressSink.h"
#include "mailtransport/SmtpProgressDisplay.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class RecordingSink : public ProgressSink {
public:
    void begin(const QString& panel1, int maximum, int stages) override {
        calls << QStringLiteral("begin %1 %2 %3").arg(panel1).arg(maximum).arg(stages);
        advanced = 0;
    }
    void setDetail(const QString& panel2) override { calls << panel2; }
    void advance() override { ++advanced; }
    bool stopRequested() const override { return stop; }
    void end() override { calls << QStringLiteral("end"); }

    QStringList calls;
    int advanced = 0;
    bool stop = false;
};

// Percents 30, 30 and 75 give 75 advances; the falling 10 causes a second begin and 10 advances
// from zero.
TEST(SmtpProgressDisplay, AdvancesByTheNewPercentagesAndStartsAgainWhenTheyFall) {
    RecordingSink sink;
    {
        SmtpProgressDisplay display(sink);
        bool abort = false;
        display.PercentDone(30, abort);
        display.PercentDone(30, abort);
        display.PercentDone(75, abort);
        EXPECT_EQ(sink.advanced, 75);
        display.PercentDone(10, abort); // a second attempt starts from the beginning
        EXPECT_EQ(sink.advanced, 10);
        EXPECT_EQ(display.LastPercentDone(), 10);
        EXPECT_FALSE(abort);
        // The detail joins name and value with " = " after a fixed prefix.
        display.ProgressInfo("SmtpCmdSent", "DATA");
    }
    // The closing brace destroyed the display, which produced the final "end".
    EXPECT_EQ(sink.calls, QStringList({"begin Send progress 100 100", "begin Send progress 100 100",
                                       "Current SMTP operation: SmtpCmdSent = DATA", "end"}));
}

TEST(SmtpProgressDisplay, StopOnTheDisplayAbortsTheSend) {
    RecordingSink sink;
    SmtpProgressDisplay display(sink);
    // With stop set before any percent, abort is set and no advance is made.
    sink.stop = true;
    bool abort = false;
    display.PercentDone(50, abort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(sink.advanced, 0);
}

} // namespace
