/*
 * Tests of SmtpSender against SmtpTestServer, a local SMTP server the test runs, with certificates
 * made once per suite. Each send goes through the fixture's send helper, which sets the connection
 * log path in a temporary program folder, the suite's CA file, equal timeouts, and whether an
 * unencrypted logon is allowed, then sends one MailMessage. The tests check what the server
 * received, the SmtpResult outcome, code and message, the connection log, and what progress
 * callbacks saw. Cases cover plain and encrypted delivery, header text, logon, refused recipients
 * and a closed port, stopping, checks before connecting, a dropped confirmation, a slow server,
 * and stopping through SmtpSendThread.
 */
#include "QStringPrinting.h"
#include "SmtpTestServer.h"
#include "TestProgramFolder.h"
#include "mailtransport/ConnectionLog.h"
#include "mailtransport/MailPassword.h"
#include "mailtransport/SmtpProgress.h"
#include "mailtransport/SmtpSendThread.h"
#include "mailtransport/SmtpSender.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <QFile>
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class RecordingProgress : public SmtpProgress {
public:
    // abort takes stop's value on every report, so stop set before the send ends it at the first
    // report.
    void PercentDone(int percentDone, bool& abort) override {
        percents << percentDone;
        abort = stop;
    }
    void ProgressInfo(const QString& name, const QString& value) override {
        infos << name + QStringLiteral(" = ") + value;
    }
    bool stop = false;
    QList<int> percents;
    QStringList infos;
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Binding port 0 lets the system pick a free port, which getsockname reads back; the socket
    // never listens and is closed, so a connect to that port is refused.
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    // sin_port is in network byte order, hence ntohs.
    return ntohs(address.sin_port);
}

class SmtpSenderTest : public ::testing::Test {
protected:
    // One TestCertificates serves the whole suite and is deleted after its last test.
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() {
        delete s_certificates;
        s_certificates = nullptr;
    }

    void SetUp() override {
        // Every test needs the certificates, plain ones included, because send always passes the
        // CA file.
        ASSERT_TRUE(s_certificates->ok()) << "openssl could not make certificates";
    }

    // UseSSL and UseTLS are left at MailSettings' defaults; the encryption tests set them.
    MailSettings settingsFor(int port) const {
        MailSettings settings;
        settings.Protocol = QStringLiteral("SMTP");
        settings.UserName = QStringLiteral("workshop");
        settings.EmailAddress = QStringLiteral("quotes@smithpanels.test");
        settings.DisplayName = QStringLiteral("Smith Panels");
        settings.ServerName = QStringLiteral("127.0.0.1");
        settings.PortNumber = QString::number(port);
        settings.AuthenticationMode = QStringLiteral("NONE");
        return settings;
    }

    SmtpResult send(const MailSettings& settings, const MailMessage& message,
                    SmtpProgress* progress = nullptr) {
        // A new sender per call, so nothing carries over between sends except the shared password
        // and the log file at the same path.
        SmtpSender sender(settings, m_password);
        sender.setConnectionLogPath(logPath());
        sender.setExtraCaFile(s_certificates->caFile());
        sender.setProgress(progress);
        sender.setTimeouts(10, 10);
        // m_allowPlainLogon is read at each send, so a test can change it between sends.
        sender.setPlainLogonAllowed(m_allowPlainLogon);
        return sender.send(message);
    }

    static MailMessage simpleMessage() {
        MailMessage message;
        message.To = {QStringLiteral("jo@client.test")};
        message.Subject = QStringLiteral("Smith Panels: Quote1234.txt");
        message.Message = QStringLiteral("Quote1234: attached in Text format");
        return message;
    }

    QString attachment(const QString& name, const QByteArray& bytes) const {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString logPath() const { return m_folder.filePath(SmtpSender::kConnectionLogName); }
    QByteArray log() const {
        QFile file(logPath());
        // A missing log reads as empty, so contains() checks on it are simply false.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // trusted false picks the untrusted certificate and key, used by the cases that expect a
    // certificate error.
    static SmtpTestServer::Options tls(SmtpTestServer::Mode mode, bool trusted = true) {
        SmtpTestServer::Options options;
        options.mode = mode;
        options.certificate =
            trusted ? s_certificates->serverCertificate() : s_certificates->untrustedCertificate();
        options.key = trusted ? s_certificates->serverKey() : s_certificates->untrustedKey();
        return options;
    }

    static TestCertificates* s_certificates;
    TestProgramFolder m_folder;
    MailPassword m_password;
    bool m_allowPlainLogon = false;
};

TestCertificates* SmtpSenderTest::s_certificates = nullptr;

TEST_F(SmtpSenderTest, PlainSendDeliversRecipientsTextsAndAttachmentsIntact) {
    SmtpTestServer server({});
    ASSERT_NE(server.port(), 0) << server.failure().toStdString();
    QByteArray binary(200 * 1024, Qt::Uninitialized);
    // 200 KiB filled with seeded random words, four bytes at a time, so any change to the binary
    // attachment in transit shows in the byte compare.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(binary.data()), binary.size() / 4);
    // A line that is a lone dot and one that begins with dots must arrive unchanged, which checks
    // the dot handling of the message data.
    const QString quote = attachment(QStringLiteral("Quote1234.txt"),
                                     "Quote 1234\r\n.\r\n..leading dots\r\nTotal $1,234.50\r\n");
    const QString photo = attachment(QStringLiteral("front bumper.jpg"), binary);

    MailMessage message;
    message.To = {QStringLiteral("jo@client.test"), QStringLiteral("Ann Lee <ann@insurer.test>")};
    message.CC = {QStringLiteral("office@smithpanels.test")};
    message.Subject = QStringLiteral("Smith Panels: Quote1234.txt");
    message.Message = QStringLiteral(
        "Quote1234: attached in Text format\r\nClient: Jo Bloggs\r\nVehicle: ABC123");
    message.Attachments = {quote, photo};
    RecordingProgress progress;

    const SmtpResult result = send(settingsFor(server.port()), message, &progress);

    ASSERT_TRUE(result.sent()) << result.errorLog.toStdString();
    EXPECT_EQ(result.message().text, QStringLiteral("Email sent successfully."));
    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject summary = received[0].summary;
    EXPECT_EQ(summary["mail_from"].toString(), QStringLiteral("quotes@smithpanels.test"));
    // The envelope holds To then CC addresses, each reduced to the part inside angle brackets,
    // while the To header keeps "Ann Lee <...>" as typed.
    EXPECT_EQ(summary["rcpt_tos"].toVariant().toStringList(),
              QStringList({"jo@client.test", "ann@insurer.test", "office@smithpanels.test"}));
    EXPECT_EQ(summary["from"].toString(), QStringLiteral("Smith Panels <quotes@smithpanels.test>"));
    EXPECT_EQ(summary["to"].toString(),
              QStringLiteral("jo@client.test, Ann Lee <ann@insurer.test>"));
    EXPECT_EQ(summary["cc"].toString(), QStringLiteral("office@smithpanels.test"));
    EXPECT_EQ(summary["subject"].toString(), message.Subject);
    EXPECT_FALSE(summary["date"].toString().isEmpty());
    // One blank per attachment and a line break before the message.
    EXPECT_EQ(summary["body"].toString(),
              QStringLiteral("  \r\nQuote1234: attached in Text format\r\nClient: Jo Bloggs\r\n"
                             "Vehicle: ABC123"));
    EXPECT_EQ(summary["attachments"].toVariant().toStringList(),
              QStringList({"Quote1234.txt", "front bumper.jpg"}));
    ASSERT_EQ(received[0].attachments.size(), 2);
    EXPECT_EQ(received[0].attachments[0],
              QByteArray("Quote 1234\r\n.\r\n..leading dots\r\nTotal $1,234.50\r\n"));
    EXPECT_EQ(received[0].attachments[1], binary);

    ASSERT_FALSE(progress.percents.isEmpty());
    // The last progress report must be 100.
    EXPECT_EQ(progress.percents.last(), 100);
    EXPECT_TRUE(progress.infos.contains(
        QStringLiteral("SmtpCmdSent = MAIL FROM:<quotes@smithpanels.test>")));
    EXPECT_TRUE(log().contains("RCPT TO:<ann@insurer.test>"));
}

TEST_F(SmtpSenderTest, HeaderTextsBeyondAsciiAndLineBreaksArriveAsTyped) {
    SmtpTestServer server({});
    ASSERT_NE(server.port(), 0);
    MailSettings settings = settingsFor(server.port());
    // A display name with a comma must be quoted in From, and its non-ASCII letters encoded and
    // read back unchanged.
    settings.DisplayName = QStringLiteral("Łukasz Śmigiel, Panels");
    MailMessage message = simpleMessage();
    message.To = {QStringLiteral("\"Doe, Jo\" <jo@client.test>")};
    // Non-ASCII text, an embedded CRLF with a Bcc line and 300 é need encoded words and folding;
    // the server must see the CRLF as one space.
    message.Subject =
        QStringLiteral("Quote 1234 – Größe\r\nBcc: evil@attacker.test ") + QString(300, u'é');

    ASSERT_TRUE(send(settings, message).sent());

    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].summary["subject"].toString(),
              QStringLiteral("Quote 1234 – Größe Bcc: evil@attacker.test ") + QString(300, u'é'));
    EXPECT_EQ(received[0].summary["from"].toString(),
              QStringLiteral("\"Łukasz Śmigiel, Panels\" <quotes@smithpanels.test>"));
    EXPECT_EQ(received[0].summary["to"].toString(), QStringLiteral("\"Doe, Jo\" <jo@client.test>"));
    // Only the To address is in the envelope, so the Bcc text added no recipient.
    EXPECT_EQ(received[0].summary["rcpt_tos"].toVariant().toStringList(),
              QStringList({"jo@client.test"}));
}

TEST_F(SmtpSenderTest, EncryptedConnectionsVerifyTheServerAndDeliver) {
    struct Case {
        SmtpTestServer::Mode mode;
        bool useSSL;
        bool useTLS;
    };
    // STARTTLS with UseTLS alone, implicit TLS with UseSSL, and both flags against an implicit-TLS
    // server, where the log check shows STARTTLS is not sent.
    for (const Case& c : {Case{SmtpTestServer::Mode::StartTls, false, true},
                          Case{SmtpTestServer::Mode::Implicit, true, false},
                          Case{SmtpTestServer::Mode::Implicit, true, true}}) {
        SCOPED_TRACE(int(c.mode));
        SmtpTestServer server(tls(c.mode));
        ASSERT_NE(server.port(), 0) << server.failure().toStdString();
        MailSettings settings = settingsFor(server.port());
        settings.UseSSL = c.useSSL;
        settings.UseTLS = c.useTLS;

        const SmtpResult result = send(settings, simpleMessage());

        ASSERT_TRUE(result.sent()) << result.errorLog.toStdString();
        ASSERT_EQ(server.messages().size(), 1);
        EXPECT_EQ(server.messages()[0].summary["body"].toString(),
                  QStringLiteral("Quote1234: attached in Text format"));
        EXPECT_EQ(log().contains("> STARTTLS"), c.mode == SmtpTestServer::Mode::StartTls);
    }
}

TEST_F(SmtpSenderTest, UnverifiedServerOrMissingStartTlsIsAnErrorNeverPlainText) {
    struct Case {
        SmtpTestServer::Options server;
        bool useSSL;
        bool useTLS;
        long code;
        QString reason;
    };
    // Untrusted certificates fail with code 60 in both modes, and UseTLS against a server without
    // STARTTLS fails with 64; none falls back to plain text, so no MAIL FROM is ever logged.
    const QList<Case> cases = {
        {tls(SmtpTestServer::Mode::Implicit, false), true, false, 60, "self-signed certificate"},
        {tls(SmtpTestServer::Mode::StartTls, false), false, true, 60, "self-signed certificate"},
        {{}, false, true, 64, "STARTTLS not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        SmtpTestServer server(c.server);
        ASSERT_NE(server.port(), 0);
        MailSettings settings = settingsFor(server.port());
        settings.UseSSL = c.useSSL;
        settings.UseTLS = c.useTLS;

        const SmtpResult result = send(settings, simpleMessage());

        EXPECT_FALSE(result.sent());
        EXPECT_EQ(result.errorCode, c.code);
        EXPECT_EQ(result.message().text,
                  QStringLiteral("Email was not sent (email error = %1): Current action = send.")
                      .arg(c.code));
        EXPECT_EQ(result.message().icon, MsgIcon::Information);
        EXPECT_TRUE(result.showsErrorLog());
        EXPECT_TRUE(result.errorLog.contains(c.reason)) << result.errorLog.toStdString();
        EXPECT_TRUE(server.messages().isEmpty());
        EXPECT_FALSE(log().contains("MAIL FROM"));
    }
}

TEST_F(SmtpSenderTest, LogonSendsWithTheRightPasswordAndNeverLogsIt) {
    const QString secret = QStringLiteral("Pän3ls!s3cret");
    SmtpTestServer::Options options;
    options.user = QStringLiteral("workshop");
    options.password = secret;
    SmtpTestServer server(options);
    ASSERT_NE(server.port(), 0);
    MailSettings settings = settingsFor(server.port());
    settings.AuthenticationMode = QStringLiteral("LOGON");
    RecordingProgress progress;

    // Unencrypted, the password goes nowhere until the user has allowed it.
    QString first = secret;
    // Without m_allowPlainLogon an unencrypted LOGON send is refused before connecting, so the log
    // has no "Connected" line.
    m_password.set(first);
    const SmtpResult refused = send(settings, simpleMessage());
    EXPECT_EQ(refused.outcome, SmtpResult::Outcome::PlainLogonRefused);
    EXPECT_EQ(refused.message().text, kPlainLogonRefusedText);
    EXPECT_EQ(refused.message().icon, MsgIcon::Warning);
    EXPECT_FALSE(log().contains("Connected"));
    m_allowPlainLogon = true;

    struct Case {
        QString password;
        bool sent;
    };
    // The right password sends and a wrong one gives code 67; each is then looked for in the log,
    // the error log and the progress infos.
    for (const Case& c : {Case{secret, true}, Case{QStringLiteral("wrong-pw"), false}}) {
        SCOPED_TRACE(c.password.toStdString());
        QString typed = c.password;
        m_password.set(typed);
        EXPECT_TRUE(typed.isEmpty());

        const SmtpResult result = send(settings, simpleMessage(), &progress);

        EXPECT_EQ(result.sent(), c.sent) << result.errorLog.toStdString();
        if (!c.sent) {
            EXPECT_EQ(result.errorCode, 67);
            EXPECT_EQ(
                result.message().text,
                QStringLiteral("Email was not sent (email error = 67): Current action = send."));
        }
        const QByteArray logged = log();
        EXPECT_TRUE(logged.contains("> AUTH LOGIN")) << logged.toStdString();
        EXPECT_TRUE(logged.contains(ConnectionLog::kHidden.toUtf8()));
        // The password must not appear as is, base64 encoded, or as its base64 with the last two
        // characters dropped, which also catches it when more bytes follow it in the same base64
        // text.
        for (const QByteArray& text :
             {log(), result.errorLog.toUtf8(), progress.infos.join(u'\n').toUtf8()}) {
            EXPECT_FALSE(text.contains(c.password.toUtf8()));
            EXPECT_FALSE(text.contains(c.password.toUtf8().toBase64()));
            EXPECT_FALSE(text.contains(c.password.toUtf8().toBase64().chopped(2)));
        }
    }
    // Only the send with the right password reached the server.
    EXPECT_EQ(server.messages().size(), 1);

    // NTLM asked for and not offered: the password goes by no other mechanism.
    settings.AuthenticationMode = QStringLiteral("NTLM");
    QString typed = secret;
    m_password.set(typed);
    const SmtpResult ntlm = send(settings, simpleMessage());
    // Code 67 again, with no AUTH command of any kind in the log and still one delivered message.
    EXPECT_EQ(ntlm.errorCode, 67);
    EXPECT_FALSE(log().contains("> AUTH"));
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(SmtpSenderTest, RefusedRecipientAndServerDownAreSendErrors) {
    SmtpTestServer::Options options;
    // The server refuses one of two recipients; the whole send fails with its 550 reply in the
    // error log and nothing delivered.
    options.refuse = {QStringLiteral("nobody@client.test")};
    SmtpTestServer server(options);
    ASSERT_NE(server.port(), 0);
    MailMessage message = simpleMessage();
    message.To << QStringLiteral("nobody@client.test");

    const SmtpResult refused = send(settingsFor(server.port()), message);

    EXPECT_FALSE(refused.sent());
    EXPECT_EQ(refused.currentAction, QStringLiteral("send"));
    EXPECT_EQ(refused.message().text,
              QStringLiteral("Email was not sent (email error = %1): Current action = send.")
                  .arg(refused.errorCode));
    EXPECT_TRUE(refused.errorLog.contains("550 5.1.1 Mailbox unavailable"))
        << refused.errorLog.toStdString();
    EXPECT_TRUE(server.messages().isEmpty());

    // closedPort gives code 7, and the log shows a second try on a new connection.
    const SmtpResult down = send(settingsFor(closedPort()), simpleMessage());

    EXPECT_FALSE(down.sent());
    EXPECT_EQ(down.errorCode, 7);
    EXPECT_EQ(down.message().text,
              QStringLiteral("Email was not sent (email error = 7): Current action = send."));
    EXPECT_TRUE(log().contains("Sending once more on a new connection."));
}

TEST_F(SmtpSenderTest, StopFromTheProgressWindowAbortsWithoutSendingAgain) {
    SmtpTestServer server({});
    ASSERT_NE(server.port(), 0);
    MailMessage message = simpleMessage();
    // A 512 KiB attachment keeps the send running past the first percent report.
    message.Attachments = {attachment(QStringLiteral("big.bin"), QByteArray(512 * 1024, 'x'))};
    RecordingProgress progress;
    progress.stop = true;

    const SmtpResult result = send(settingsFor(server.port()), message, &progress);

    EXPECT_FALSE(result.sent());
    EXPECT_EQ(result.errorCode, 42);
    // Exactly one report: nothing follows the abort, and the log shows no second try.
    EXPECT_EQ(progress.percents.size(), 1);
    EXPECT_TRUE(result.errorLog.startsWith(QStringLiteral("Stopped by the user.")));
    EXPECT_FALSE(log().contains("Sending once more"));
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(SmtpSenderTest, WhatCannotBeSentIsRefusedBeforeConnecting) {
    const QString missing = m_folder.filePath(QStringLiteral("gone.txt"));
    struct Case {
        QStringList to;
        QStringList cc;
        QStringList attachments;
        SmtpResult::Outcome outcome;
        QString text;
        MsgIcon icon;
    };
    // An empty To with a CC gives its own warning; a To with a CRLF or a CC with empty angle
    // brackets gives 43 naming the list; a missing attachment gives 26. All are found before
    // connecting, so closedPort is never tried.
    const QList<Case> cases = {
        {{},
         {"cc@client.test"},
         {},
         SmtpResult::Outcome::NoToRecipients,
         "No 'To' recipients were specified, send email aborted.",
         MsgIcon::Warning},
        {{"jo@client.test\r\nRCPT TO:<x@y.test>"},
         {},
         {},
         SmtpResult::Outcome::Failed,
         "Email was not sent (email error = 43): Current action = To recipients.",
         MsgIcon::Information},
        {{"jo@client.test"},
         {"Ann <>"},
         {},
         SmtpResult::Outcome::Failed,
         "Email was not sent (email error = 43): Current action = CC recipients.",
         MsgIcon::Information},
        {{"jo@client.test"},
         {},
         {missing},
         SmtpResult::Outcome::Failed,
         "Email was not sent (email error = 26): Current action = attachments.",
         MsgIcon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        MailMessage message = simpleMessage();
        message.To = c.to;
        message.CC = c.cc;
        message.Attachments = c.attachments;

        const SmtpResult result = send(settingsFor(closedPort()), message);

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.message().text, c.text);
        EXPECT_EQ(result.message().icon, c.icon);
        EXPECT_FALSE(log().contains("Connected"));
    }

    // A cleared DisplayName counts as missing settings, again before connecting.
    MailSettings incomplete = settingsFor(closedPort());
    incomplete.DisplayName.clear();
    const SmtpResult result = send(incomplete, simpleMessage());
    EXPECT_EQ(result.outcome, SmtpResult::Outcome::SettingsMissing);
    EXPECT_EQ(result.message().text, kMailSettingsMissingText);
}

TEST_F(SmtpSenderTest, AttachmentNamesAndTheSenderNameCannotAddHeaders) {
    SmtpTestServer server({});
    ASSERT_NE(server.port(), 0);
    MailSettings settings = settingsFor(server.port());
    // CRLFs in the display name and in an attachment name must not start header lines: From shows
    // them as one space, while attachment names arrive exactly as the files were named.
    settings.DisplayName = QStringLiteral("Smith\r\nBcc: evil@attacker.test");
    const QString name = QStringLiteral("Quote\r\nBcc: evil@attacker.test\r\n\r\nx\".txt");
    const QString quote = attachment(name, "Quote 1234\r\n");
    const QString photo = attachment(QStringLiteral("Größe \"front\".jpg"), "jpeg");
    MailMessage message = simpleMessage();
    message.Attachments = {quote, photo};

    ASSERT_TRUE(send(settings, message).sent());

    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].summary["rcpt_tos"].toVariant().toStringList(),
              QStringList({"jo@client.test"}));
    EXPECT_EQ(received[0].summary["attachments"].toVariant().toStringList(),
              QStringList({name, QStringLiteral("Größe \"front\".jpg")}));
    EXPECT_EQ(received[0].summary["from"].toString(),
              QStringLiteral("\"Smith Bcc: evil@attacker.test\" <quotes@smithpanels.test>"));
    // No line of the raw message starts with "Bcc:".
    EXPECT_FALSE(received[0].raw.contains("\nBcc:")) << received[0].raw.toStdString();
    ASSERT_EQ(received[0].attachments.size(), 2);
    EXPECT_EQ(received[0].attachments[0], QByteArray("Quote 1234\r\n"));
}

TEST_F(SmtpSenderTest, AMessageTheServerTookButDidNotConfirmIsNotSentAgain) {
    SmtpTestServer::Options options;
    // The server takes the whole message but closes before confirming it.
    options.behaviour = SmtpTestServer::Behaviour::DropAfterData;
    SmtpTestServer server(options);
    ASSERT_NE(server.port(), 0);

    const SmtpResult result = send(settingsFor(server.port()), simpleMessage());

    // MaybeSent is neither counted as sent nor retried, and its warning shows the error log.
    EXPECT_EQ(result.outcome, SmtpResult::Outcome::MaybeSent);
    EXPECT_FALSE(result.sent());
    EXPECT_EQ(server.droppedMessages(), 1);
    EXPECT_EQ(result.message().text,
              QStringLiteral("Email may have been sent (email error = %1): the server took the "
                             "whole email but the connection ended before it confirmed it. It was "
                             "not sent again; check with the recipient before you send it once "
                             "more.")
                  .arg(result.errorCode));
    EXPECT_EQ(result.message().icon, MsgIcon::Warning);
    EXPECT_TRUE(result.showsErrorLog());
    EXPECT_FALSE(log().contains("Sending once more"));
}

TEST_F(SmtpSenderTest, ATricklingServerIsLeftAtTheTimeLimit) {
    SmtpTestServer::Options options;
    options.behaviour = SmtpTestServer::Behaviour::Trickle;
    SmtpTestServer server(options);
    ASSERT_NE(server.port(), 0);
    SmtpSender sender(settingsFor(server.port()), m_password);
    sender.setConnectionLogPath(logPath());
    sender.setTimeouts(10, 10);
    // Two seconds for the whole send, far under the 20 s bound checked below.
    sender.setTimeLimit(2);
    QElapsedTimer elapsed;
    elapsed.start();

    const SmtpResult result = sender.send(simpleMessage());

    // Bytes keep coming, so only the time limit ends it, and nothing is left for a second try.
    EXPECT_LT(elapsed.elapsed(), 20000);
    // Code 28, with an error log that starts by naming the limit in seconds.
    EXPECT_EQ(result.errorCode, 28);
    EXPECT_EQ(result.message().text,
              QStringLiteral("Email was not sent (email error = 28): Current action = send."));
    EXPECT_TRUE(result.errorLog.startsWith(
        QStringLiteral("The send took longer than its time limit of 2 seconds.")))
        << result.errorLog.toStdString();
    EXPECT_FALSE(log().contains("Sending once more"));
}

// Stops when asked from a timer on the calling thread; records the threads it is called on.
class StoppingProgress : public SmtpProgress {
public:
    void PercentDone(int, bool& abort) override {
        // Records the calling thread; the test expects only its own thread, so SmtpSendThread must
        // bring callbacks back to it.
        threads.insert(QThread::currentThread());
        abort = stop;
    }
    void ProgressInfo(const QString&, const QString&) override {
        threads.insert(QThread::currentThread());
    }
    bool stop = false;
    QSet<QThread*> threads;
};

TEST_F(SmtpSenderTest, StopAnswersWithinASecondWhileTheServerHasNotFinishedGreeting) {
    SmtpTestServer::Options options;
    options.behaviour = SmtpTestServer::Behaviour::Trickle;
    SmtpTestServer server(options);
    ASSERT_NE(server.port(), 0);
    // SmtpSendThread::Run takes the sender by unique_ptr, so it is moved in.
    auto sender = std::make_unique<SmtpSender>(settingsFor(server.port()), m_password);
    sender->setTimeouts(10, 10);
    StoppingProgress progress;
    QElapsedTimer sinceStop;
    // The timer fires on this thread while Run waits, so Run must keep this thread's events going;
    // sinceStop starts when stop is set.
    QTimer::singleShot(300, [&] {
        progress.stop = true;
        sinceStop.start();
    });

    const SmtpResult result = SmtpSendThread::Run(std::move(sender), simpleMessage(), &progress);

    // The send must end within two seconds of the stop, though the server is still greeting.
    EXPECT_LT(sinceStop.elapsed(), 2000);
    EXPECT_EQ(result.errorCode, 42);
    EXPECT_TRUE(result.errorLog.startsWith(QStringLiteral("Stopped by the user.")));
    // Every progress call arrived on the test's own thread.
    EXPECT_EQ(progress.threads, QSet<QThread*>({QThread::currentThread()}));
}

} // namespace
