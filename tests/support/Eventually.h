#pragma once

#include <QTest>
#include <gtest/gtest.h>

// Lets the event loop run (up to five seconds) until actual equals expected, then checks it as
// EXPECT_EQ does. QTest's own QTRY_ macros report to QTest, which a gtest program never reads.
#define EXPECT_EVENTUALLY_EQ(actual, expected)                                                     \
    do {                                                                                           \
        QTest::qWaitFor([&] { return (actual) == (expected); });                                   \
        EXPECT_EQ(actual, expected);                                                               \
    } while (false)
