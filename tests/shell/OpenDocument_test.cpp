/*
 * Checks that OpenDocument returns true when the scripted desktop opens the file and false when it
 * does not. Only the failure is reported, and the report gives the path and the handler's name.
 */
#include "shell/OpenDocument.h"

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

TEST(OpenDocumentTest, OpensThroughTheDesktopAndReportsAFileNothingOpens) {
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
    // The answers are used in order, so the first OpenDocument call succeeds and the second fails.
    prompter.answerDocument(true).answerDocument(false);
    EXPECT_TRUE(OpenDocument("/photos/front.jpg"));
    EXPECT_TRUE(reporter.reports().isEmpty());
    EXPECT_FALSE(OpenDocument("/photos/odd.xyz"));
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[1].text, "/photos/odd.xyz");
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].moduleName, "modTavrinProcs");
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "OpenDocument:ErrorHandler");
    EXPECT_EQ(reporter.reports()[0].description, "Unable to open '/photos/odd.xyz'.");
}
