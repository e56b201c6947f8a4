/*
 * Tests of the helpers behind SMTP messages: splitting semicolon lists, the body's leading blanks,
 * turning recipient entries into envelope addresses and header mailboxes, and encoding header
 * text. They also cover ConnectionLog, which masks what the client sends between an AUTH command
 * and the server's final reply, and MailPassword, which takes the typed string and empties it.
 */
#include "QStringPrinting.h"
#include "mailtransport/ConnectionLog.h"
#include "mailtransport/MailMessage.h"
#include "mailtransport/MailPassword.h"

#include <gtest/gtest.h>

namespace {

TEST(MailMessage, ListsSplitAtSemicolonsIgnoringEmptyEntries) {
    // Empty entries from leading, doubled or trailing semicolons are dropped, and backslashes in
    // paths are kept.
    EXPECT_EQ(MailMessage::SplitList(QStringLiteral(";;a;")), QStringList({"a"}));
    EXPECT_EQ(MailMessage::SplitList(QStringLiteral("C:\\a.txt;;D:\\b.doc;")),
              QStringList({"C:\\a.txt", "D:\\b.doc"}));
    EXPECT_TRUE(MailMessage::SplitList(QString()).isEmpty());
}

TEST(MailMessage, BodyStartsWithOneBlankPerAttachment) {
    // Two attachments give two blanks and a CRLF before the text; with none the text is returned
    // unchanged.
    EXPECT_EQ(MailMessage::SmtpBody(QStringLiteral("Hi"), 2), QStringLiteral("  \r\nHi"));
    EXPECT_EQ(MailMessage::SmtpBody(QStringLiteral("Hi"), 0), QStringLiteral("Hi"));
}

TEST(MailMessage, RecipientEntriesGiveEnvelopeAddressAndHeaderMailbox) {
    struct Case {
        QString entry;
        QString envelope;
        QByteArray header;
    };
    // An empty envelope marks a refused entry: a line break, a blank inside the address, empty
    // angle brackets, or only blanks. Surrounding blanks are trimmed, a quoted name keeps its
    // quotes, and a non-ASCII name becomes a UTF-8 base64 encoded word.
    const QList<Case> cases = {
        {"jo@client.test", "jo@client.test", "jo@client.test"},
        {" Jo Bloggs <jo@client.test> ", "jo@client.test", "Jo Bloggs <jo@client.test>"},
        {"\"Doe, Jo\" <jo@client.test>", "jo@client.test", "\"Doe, Jo\" <jo@client.test>"},
        {"Zoë <zoe@client.test>", "zoe@client.test", "=?UTF-8?B?Wm/Dqw==?= <zoe@client.test>"},
        {"jo@client.test\r\nDATA", "", ""},
        {"jo @client.test", "", ""},
        {"<>", "", ""},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        EXPECT_EQ(MailMessage::EnvelopeAddress(c.entry), c.envelope);
        // Refused entries have no header expectation, so HeaderMailbox is only checked for entries
        // that have an envelope address.
        if (!c.header.isEmpty()) {
            EXPECT_EQ(MailMessage::HeaderMailbox(c.entry), c.header);
        }
    }
}

TEST(MailMessage, HeaderTextStaysOnOneLogicalLine) {
    EXPECT_EQ(MailMessage::EncodeHeaderText(QStringLiteral("Smith Panels: Quote1234.txt")),
              QByteArray("Smith Panels: Quote1234.txt"));
    // CRLF becomes one space, so the text cannot start a new header line.
    EXPECT_EQ(MailMessage::EncodeHeaderText(QStringLiteral("Quote\r\nBcc: x@y.test")),
              QByteArray("Quote Bcc: x@y.test"));
    // Encoded words never split a character and fold onto continuation lines.
    const QByteArray encoded = MailMessage::EncodeHeaderText(QString(40, u'é'));
    // 40 é are 80 UTF-8 bytes; the expected split is 22 characters (44 bytes) then 18 (36 bytes),
    // each a whole number of two-byte characters, with the second word on a continuation line
    // after CRLF and a space.
    EXPECT_EQ(encoded, "=?UTF-8?B?" + QString(22, u'é').toUtf8().toBase64() + "?=\r\n =?UTF-8?B?" +
                           QString(18, u'é').toUtf8().toBase64() + "?=");
}

TEST(ConnectionLog, AuthenticationExchangeIsHiddenUntilTheServerAnswers) {
    ConnectionLog log;
    log.sent("EHLO vm\r\n");
    log.received("250-localhost\r\n250 AUTH PLAIN LOGIN\r\n");
    // The AUTH PLAIN line keeps its command word and has the rest masked.
    EXPECT_EQ(log.sent("AUTH PLAIN AHdvcmtzaG9wAHNlY3JldA==\r\n"),
              QStringList({"AUTH PLAIN " + ConnectionLog::kHidden}));
    log.received("535 5.7.8 Authentication credentials invalid\r\n");
    log.sent("AUTH LOGIN\r\n");
    log.received("334 VXNlcm5hbWU6\r\n");
    // After AUTH LOGIN, every client line up to the final reply is masked whole; sent returns the
    // lines as logged, without CRLF.
    EXPECT_EQ(log.sent("d29ya3Nob3A=\r\n"), QStringList({ConnectionLog::kHidden}));
    log.received("334 UGFzc3dvcmQ6\r\n");
    log.sent("c2VjcmV0\r\n");
    log.received("235 2.7.0 Authentication successful\r\n");
    // The 235 reply ended masking, so MAIL FROM is logged as sent.
    EXPECT_EQ(log.sent("MAIL FROM:<a@b.test>\r\n"), QStringList({"MAIL FROM:<a@b.test>"}));

    const QString transcript = log.transcript();
    EXPECT_FALSE(transcript.contains(QStringLiteral("c2VjcmV0")));
    EXPECT_FALSE(transcript.contains(QStringLiteral("AHdvcmtzaG9wAHNlY3JldA")));
    // lastReply keeps the last server line without its line break.
    EXPECT_EQ(log.lastReply(), QStringLiteral("235 2.7.0 Authentication successful"));
}

TEST(MailPassword, TakesTheTypedTextAndClearsIt) {
    MailPassword password;
    QString typed = QStringLiteral("s3cret");
    // set empties the caller's string; utf8 gives the stored text until clear.
    password.set(typed);
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_STREQ(password.utf8(), "s3cret");
    password.clear();
    EXPECT_TRUE(password.isEmpty());
    EXPECT_STREQ(password.utf8(), "");
}

} // namespace
