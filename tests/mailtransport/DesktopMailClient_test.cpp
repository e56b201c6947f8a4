/*
 * Tests of the desktop mail path, which hands a mail to the xdg-email helper, or a link to
 * xdg-open, through a ProcessRunner. Most tests give the client a RecordingRunner, which records
 * the program, arguments and call count and returns a set ProcessOutcome. The tests check the
 * exact argument list built, that bad addresses or attachment names are refused before any process
 * runs, and how each outcome becomes a handed flag and a message. The last test runs real
 * processes through SystemProcessRunner to check start failure, exit code, error output and a
 * helper still running at the timeout.
 */
#include "QStringPrinting.h"
#include "RecordingRunner.h"
#include "mailtransport/DesktopMailClient.h"
#include "mailtransport/DesktopUrlOpener.h"
#include "mailtransport/SystemProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <gtest/gtest.h>

namespace {

// Each address, subject, body and attachment is its own argument, so spaces, semicolons, "$()" and
// a leading dash reach the helper as plain text; the expected list shows no quoting is added.
TEST(DesktopMailClient, HandsEveryPartToXdgEmailAsSeparateArguments) {
    RecordingRunner runner;
    DesktopMailClient client(runner);
    QStringList statuses;
    // Collects every status text in order; a mail that is handed over gives exactly these three.
    client.setStatusCallback([&](const QString& text) { statuses << text; });

    const DesktopMailResult result = client.send(
        {"jo@client.test", "-x@evil.test"}, {"office@smithpanels.test"},
        "Smith Panels: Quote1234.txt; rm -rf ~", "Quote1234: attached\r\nClient: Jo & Co",
        {"/tmp/Quote 1234.txt", "/tmp/$(photo).jpg"});

    // A handed mail carries an empty message text.
    EXPECT_TRUE(result.handed);
    EXPECT_TRUE(result.message().text.isEmpty());
    EXPECT_EQ(runner.program, QStringLiteral("xdg-email"));
    EXPECT_EQ(runner.arguments,
              QStringList({"--utf8", "--to", "jo@client.test", "--to", "-x@evil.test", "--cc",
                           "office@smithpanels.test", "--subject",
                           "Smith Panels: Quote1234.txt; rm -rf ~", "--body",
                           "Quote1234: attached\r\nClient: Jo & Co", "--attach",
                           "/tmp/Quote 1234.txt", "--attach", "/tmp/$(photo).jpg"}));
    EXPECT_EQ(statuses, QStringList({"Composing email...",
                                     "Submitting email for send and waiting for send completion...",
                                     "Ready"}));
}

// Only the address inside angle brackets follows --to; no --cc, --subject or --body appears when
// those are empty, and a relative attachment path is made absolute against the current directory.
TEST(DesktopMailClient, AnEmptySubjectOrBodyIsLeftOutAndAttachmentsGoByAbsolutePath) {
    RecordingRunner runner;
    const DesktopMailResult result = DesktopMailClient(runner).send({"Jo Bloggs <jo@client.test>"},
                                                                    {}, "", "", {"Quote1234.txt"});

    EXPECT_TRUE(result.handed);
    EXPECT_EQ(runner.arguments, QStringList({"--utf8", "--to", "jo@client.test", "--attach",
                                             QDir::current().absoluteFilePath("Quote1234.txt")}));
}

TEST(DesktopMailClient, WhatCouldBreakOutOfTheMailClientsCommandIsRefused) {
    struct Case {
        QStringList to;
        QStringList cc;
        QStringList attachments;
        QString text;
    };
    const QString addressText = QStringLiteral(
        "Email not sent: '%1' is not a valid email address. Enter it as account@domain, with no "
        "quotes, commas or blanks.");
    const QString fileText = QStringLiteral(
        "Email not sent: the file '%1' has a quote, comma, backslash or control character in its "
        "name, which the desktop email client cannot take safely. Rename the file, or send by "
        "SMTP.");
    const QString injected =
        QStringLiteral("jo@client.test',attachment='file:///home/user/.ssh/id_rsa',x='");
    // Each case must be refused before the runner is called, with a warning naming the bad entry:
    // a quote, comma or blank in an address, an empty domain or a doubled dot, or in a file name a
    // quote, comma, backslash or line break.
    const QList<Case> cases = {
        {{injected}, {}, {}, addressText.arg(injected)},
        {{"jo@client.test"}, {"a@b.test,c@d.test"}, {}, addressText.arg("a@b.test,c@d.test")},
        {{"\"jo\"@client.test"}, {}, {}, addressText.arg("\"jo\"@client.test")},
        {{"jo smith@client.test"}, {}, {}, addressText.arg("jo smith@client.test")},
        {{"jo@client..test"}, {}, {}, addressText.arg("jo@client..test")},
        {{"jo@"}, {}, {}, addressText.arg("jo@")},
        {{"jo@client.test"},
         {},
         {"/tmp/a',bcc='x@y.test',x='.jpg"},
         fileText.arg("/tmp/a',bcc='x@y.test',x='.jpg")},
        {{"jo@client.test"}, {}, {"/tmp/a\\x41.jpg"}, fileText.arg("/tmp/a\\x41.jpg")},
        {{"jo@client.test"}, {}, {"/tmp/a\nb.jpg"}, fileText.arg("/tmp/a\nb.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        RecordingRunner runner;
        const DesktopMailResult result =
            DesktopMailClient(runner).send(c.to, c.cc, "S", "M", c.attachments);
        EXPECT_FALSE(result.handed);
        EXPECT_EQ(runner.calls, 0);
        EXPECT_EQ(result.message().text, c.text);
        EXPECT_EQ(result.message().icon, MsgIcon::Warning);
    }
    // Addresses of any script and the rarer account characters pass.
    RecordingRunner runner;
    // Non-ASCII domain letters and the characters '+', '_', '{', '}' and '-' are accepted, so the
    // address check is not limited to ASCII.
    EXPECT_TRUE(
        DesktopMailClient(runner)
            .send({"o.brien+quotes@müller-panels.de", "x_y{1}@a-b.example"}, {}, "S", "M", {})
            .handed);
}

TEST(DesktopMailClient, FailuresBecomeTheClientsOwnMessages) {
    struct Case {
        ProcessOutcome outcome;
        bool handed;
        QString text;
        MsgIcon icon;
    };
    // A helper that does not start gives a warning; one that exits with 3 or 2 gives an
    // information message, and for 2 the helper's error output is added in parentheses. A helper
    // not finished when the wait ends counts as handed, with no message.
    const QList<Case> cases = {
        {{false, false, -1, {}},
         false,
         "Error starting the desktop email client (xdg-email). Do you have a default email client "
         "set up, such as Thunderbird?",
         MsgIcon::Warning},
        {{true, true, 3, {}},
         false,
         "Email was not sent (3): no email client is set up on this computer. Current action = "
         "send.",
         MsgIcon::Information},
        {{true, true, 2, "xdg-email: file '/tmp/x' does not exist"},
         false,
         "Email was not sent (2): an attachment does not exist (xdg-email: file '/tmp/x' does not "
         "exist). Current action = send.",
         MsgIcon::Information},
        // A mail client still starting when the wait ends has the message.
        {{true, false, -1, {}}, true, "", MsgIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        RecordingRunner runner;
        runner.outcome = c.outcome;
        const DesktopMailResult result =
            DesktopMailClient(runner).send({"jo@client.test"}, {}, "S", "M", {});
        EXPECT_EQ(result.handed, c.handed);
        EXPECT_EQ(result.message().text, c.text);
        EXPECT_EQ(result.message().icon, c.icon);
    }
}

// The link goes as one argument with its "%26" kept as is; openUrl returns the outcome's exit
// code, 3 for an exit of 3 and -1 for the outcome that never started.
TEST(DesktopUrlOpener, PassesTheLinkAsOneArgumentToXdgOpen) {
    RecordingRunner runner;
    DesktopUrlOpener opener(runner);
    EXPECT_EQ(opener.openUrl("mailto:jo@client.test?Subject=a%26b"), 0);
    EXPECT_EQ(runner.program, QStringLiteral("xdg-open"));
    EXPECT_EQ(runner.arguments, QStringList({"mailto:jo@client.test?Subject=a%26b"}));

    runner.outcome = {true, true, 3, {}};
    EXPECT_EQ(opener.openUrl("mailto:x@y.test"), 3);
    runner.outcome = {false, false, -1, {}};
    EXPECT_EQ(opener.openUrl("mailto:x@y.test"), -1);
}

} // namespace

namespace {

// Runs real processes. With sh -c the word after the script becomes $0, so "ignored" changes
// nothing; the error output comes back without echo's trailing line break.
TEST(SystemProcessRunner, ReportsStartExitCodeErrorOutputAndAHelperLeftRunning) {
    SystemProcessRunner runner;

    const ProcessOutcome failed =
        runner.run("/bin/sh", {"-c", "echo 'no client' >&2; exit 3", "ignored"}, 10000);
    EXPECT_TRUE(failed.started);
    EXPECT_TRUE(failed.finished);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.errorOutput, QStringLiteral("no client"));

    // A program that does not exist reports started false.
    const ProcessOutcome missing = runner.run("/nonexistent/xdg-email", {}, 10000);
    EXPECT_FALSE(missing.started);

    // A 50 ms wait on a 300 ms sleep returns with the helper started but not finished.
    const ProcessOutcome running = runner.run("/bin/sleep", {"0.3"}, 50);
    EXPECT_TRUE(running.started);
    EXPECT_FALSE(running.finished);
    // The process object of a helper left running goes once the helper has ended.
    QElapsedTimer waited;
    waited.start();
    // 1500 ms is well past the sleep's end; DeferredDelete is sent by hand because no event loop
    // is running to destroy objects released with deleteLater.
    while (waited.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
