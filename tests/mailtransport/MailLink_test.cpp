/*
 * Tests of MailLink, which builds mailto links, reads text files to go into a link's body, and
 * opens a link through a UrlOpener. The link tests check both the exact text built and that
 * QUrlQuery decodes the subject and body back to what was typed, with line breaks made CRLF. File
 * reading is checked for line breaks, a missing file and bytes that are not UTF-8. MailToSend is
 * checked with a RecordingOpener, both for the link it passes and for the warning built from a
 * non-zero code.
 */
#include "QStringPrinting.h"
#include "RecordingRunner.h"
#include "TestProgramFolder.h"
#include "mailtransport/MailLink.h"

#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

TEST(MailLink, LinksEncodeWhatWouldOtherwiseBreakThem) {
    struct Case {
        QStringList to;
        QStringList cc;
        QString subject;
        QString message;
        QString link;
    };
    // Cases show recipients joined by ';', CC placed between Subject and Body, spaces and the
    // characters & ? # % percent-encoded while '@' stays, LF, CRLF and lone CR all becoming
    // %0D%0A, UTF-8 bytes escaped, '+' encoded so it is not read as a space, and Subject and Body
    // present even when empty.
    const QList<Case> cases = {
        {{"jo@client.test"},
         {},
         "Quote1234.txt",
         "Hello",
         "mailto:jo@client.test?Subject=Quote1234.txt&Body=Hello"},
        {{"jo@client.test", "ann@insurer.test"},
         {"office@smithpanels.test"},
         "Smith Panels: Quote1234.txt",
         "Hi",
         "mailto:jo@client.test;ann@insurer.test?Subject=Smith%20Panels%3A%20Quote1234.txt"
         "&CC=office@smithpanels.test&Body=Hi"},
        {{"jo@client.test"},
         {},
         "Tom & Jerry? #1 100%",
         "a&Body=x",
         "mailto:jo@client.test?Subject=Tom%20%26%20Jerry%3F%20%231%20100%25&Body=a%26Body%3Dx"},
        {{"jo@client.test"},
         {},
         "S",
         "Line 1\nLine 2\r\nLine 3\rEnd",
         "mailto:jo@client.test?Subject=S&Body=Line%201%0D%0ALine%202%0D%0ALine%203%0D%0AEnd"},
        {{"Jo Bloggs <jo@client.test>"},
         {},
         "Größe",
         "+1",
         "mailto:Jo%20Bloggs%20%3Cjo@client.test%3E?Subject=Gr%C3%B6%C3%9Fe&Body=%2B1"},
        {{}, {}, "", "", "mailto:?Subject=&Body="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const QString link = MailLink::Build(c.to, c.cc, c.subject, c.message, {});
        EXPECT_EQ(link, c.link);
        // A mail client reading the link gets the texts back as typed.
        const QUrlQuery query(QUrl(link).query(QUrl::FullyEncoded));
        QString expectedBody = c.message;
        // Mirrors the link's line-break rule: CRLF and lone CR first become LF, then every LF
        // becomes CRLF, so "a\rb" is expected back as "a\r\nb".
        expectedBody.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
        EXPECT_EQ(query.queryItemValue("Subject", QUrl::FullyDecoded), c.subject);
        EXPECT_EQ(query.queryItemValue("Body", QUrl::FullyDecoded), expectedBody);
    }
}

TEST(MailLink, AttachedTextFilesFollowTheMessageAfterTwoLineBreaks) {
    TestProgramFolder folder;
    const QString path = folder.filePath("Quote1234.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Quote 1234\r\nTotal & GST: $1,234.50\r\nLast line without break");
    file.close();

    const MailLinkText text = MailLink::ReadTextFileForMailLink(path);
    ASSERT_TRUE(text.ok);
    // Reading turns CRLF into LF and adds a line break after a last line that had none.
    EXPECT_EQ(text.text,
              QStringLiteral("Quote 1234\nTotal & GST: $1,234.50\nLast line without break\n"));

    const QString link =
        MailLink::Build({"jo@client.test"}, {}, "S", "Quote1234: included below", {text.text});
    // The file text follows the message after two CRLFs, and its LFs go out as %0D%0A just like
    // the message's.
    EXPECT_TRUE(link.endsWith(
        "&Body=Quote1234%3A%20included%20below%0D%0A%0D%0AQuote%201234%0D%0ATotal%20%26%20GST%3A%20"
        "%241%2C234.50%0D%0ALast%20line%20without%20break%0D%0A"))
        << link.toStdString();

    const MailLinkText missing = MailLink::ReadTextFileForMailLink(folder.filePath("gone.txt"));
    EXPECT_FALSE(missing.ok);
    // Only the start of the error is fixed: the path in quotes, then an opening parenthesis.
    EXPECT_TRUE(missing.errorMessage.startsWith(
        QStringLiteral("Error processing file '%1' (").arg(folder.filePath("gone.txt"))))
        << missing.errorMessage.toStdString();
}

TEST(MailLink, TextFilesThatAreNotUtf8AreReadAsLatin1) {
    TestProgramFolder folder;
    const QString path = folder.filePath("old.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The single byte 0xE9 is not valid UTF-8, so the reader falls back to Latin-1 and gives é.
    file.write("Caf\xe9\n");
    file.close();
    EXPECT_EQ(MailLink::ReadTextFileForMailLink(path).text, QStringLiteral("Café\n"));
}

TEST(MailLink, MailToSendOpensTheLinkAndReportsARefusal) {
    RecordingOpener opener;
    MailLink mail(opener);
    MessageRequest failure;

    EXPECT_TRUE(mail.MailToSend("mailto:jo@client.test?Subject=S&Body=B", &failure));
    EXPECT_EQ(opener.urls, QStringList({"mailto:jo@client.test?Subject=S&Body=B"}));

    // Any non-zero code from the opener counts as failure; the code goes into the warning text
    // under the fixed caption.
    opener.code = 4;
    EXPECT_FALSE(mail.MailToSend("mailto:jo@client.test", &failure));
    EXPECT_EQ(failure.text, QStringLiteral("xdg-open return error attempting to send Email (4)"));
    EXPECT_EQ(failure.caption, QStringLiteral("Tavrin"));
    EXPECT_EQ(failure.icon, MsgIcon::Warning);
}

} // namespace
