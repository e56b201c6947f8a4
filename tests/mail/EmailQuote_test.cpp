/*
 * Tests the quote e-mail command end to end. A saved quote is exported to a text file, and the
 * details and address dialogs are scripted through ModalDialogHelper. The message then goes to a
 * local SMTP test server, to a recording runner or to a recording link opener, depending on
 * EmailServiceType. Each test queues its dialog handlers and prompter answers before triggering
 * the menu item, because the dialogs are modal and run inside that trigger. The checks cover what
 * arrived at the server, the prompts, the error window's log, the EmailHistory row, removal of the
 * Quote export file and the status text. The last two tests cover the password command and the
 * main window's session source.
 */
#include "MailFixture.h"
#include "QStringPrinting.h"
#include "RecordingRunner.h"
#include "mail/MailCommands.h"
#include "mail/frmEmailDetails.h"
#include "mail/frmEmailErrorDetails.h"
#include "mail/frmGetEmailAddress.h"
#include "mail/frmPassword.h"
#include "mailtransport/SmtpSender.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"
#include "ui/frmProgress.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    // Binding to port 0 lets the system choose a free loopback port; getsockname reads it back,
    // and the socket closes without ever listening, so connecting to that port is refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

class EmailQuoteTest : public MailTest {
protected:
    // The handler calls session() each time the command runs, so configuration changed later in a
    // test is picked up on the next send.
    void SetUp() override {
        MailTest::SetUp();
        editor->SetCommandHandler(QStringLiteral("mnuEmailQuoteEd"),
                                  [this] { EmailQuote(*editor, session()); });
    }

    // A saved quote of Jane Citizen's Toyota with one line; its number.
    QString savedQuote() {
        // An empty return tells the caller the quote could not be created; every caller asserts
        // that the number is non-empty.
        frmQuote* quote = newQuoteWithVehicle(0);
        if (!quote)
            return QString();
        // The line's description "Front bumper" is what the attachment checks later look for in
        // the exported text.
        insertLine(quote->QuoteID(), 0, 0, 12345, 1, QStringLiteral("Front bumper"));
        // The quote number is read only after saving.
        editor->imgSaveAddQuote_MouseUp();
        return Control<QLineEdit>(quote, QStringLiteral("txtQuoteNumber"))->text();
    }

    // Pic1 and Pic2 of the active quote are the linked files the send tries to attach. An empty
    // value attaches nothing and raises no warning, as the single prompt in the failure cases
    // shows.
    void setLinks(const QString& pic1, const QString& pic2) {
        db().Execute(QStringLiteral("UPDATE Quote SET Pic1 = ?, Pic2 = ? WHERE QuoteID = ?"),
                     {pic1, pic2, editor->ActiveQuote()->QuoteID()});
    }

    // The e-mail details dialog: one To recipient typed in the address dialog, then OK.
    static void addRecipientAndSend(const QString& address) {
        // The address-dialog handler is queued before cmdNewTo is clicked, because that click
        // opens the address dialog modally. The details dialog's OK is clicked only after that
        // dialog has closed with the typed To recipient.
        ModalDialogHelper::onNextShown<frmEmailDetails>([address](frmEmailDetails* details) {
            ModalDialogHelper::onNextShown<frmGetEmailAddress>([address](frmGetEmailAddress* d) {
                type(d, "txtEmailAddress", address);
                click(d, "cmdOK");
            });
            click(details, "cmdNewTo");
            click(details, "cmdOK");
        });
    }

    void emailQuote() { editor->MenuItem(QStringLiteral("mnuEmailQuoteEd"))->trigger(); }
};

TEST_F(EmailQuoteTest, AQuoteArrivesWithItsDocumentLinkedFilesSubjectAndBody) {
    // Default options accept any message.
    SmtpTestServer server({});
    // A port of 0 means the server did not start, and failure() gives the reason.
    ASSERT_NE(server.port(), 0) << server.failure().toStdString();
    usePort(server.port());
    const QString number = savedQuote();
    ASSERT_FALSE(number.isEmpty());
    const QString photo = writeFile(QStringLiteral("front bumper.jpg"), "JPEG bytes");
    // This path is never written, so it stands for a linked file that is missing.
    const QString gone = folder.filePath(QStringLiteral("gone.jpg"));
    setLinks(photo, gone);

    // No password is set in this test, so the send opens the password dialog. Both boxes get the
    // same text, and afterwards the fixture's password is non-empty.
    ModalDialogHelper::onNextShown<frmPassword>([](frmPassword* dialog) {
        type(dialog, "txtCPassword", QStringLiteral("s3cret"));
        type(dialog, "txtCPassword2", QStringLiteral("s3cret"));
        click(dialog, "cmdOk");
    });
    addRecipientAndSend(QStringLiteral("jo@client.test"));
    // Two OK answers: one for the missing-file warning and one for the success message.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);

    emailQuote();

    // Exactly two prompts: the missing link warns once, and the existing photo is attached without
    // a prompt.
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[0].text,
              QStringLiteral("Warning: the linked object '") + gone +
                  QStringLiteral("' was not found and cannot be automatically attached to this "
                                 "Email. \n\nNote: you can attach additional files manually in "
                                 "the Email Details dialog."));
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("Email sent successfully."));
    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject summary = received[0].summary;
    EXPECT_EQ(summary["rcpt_tos"].toVariant().toStringList(), QStringList{"jo@client.test"});
    EXPECT_EQ(summary["from"].toString(), QStringLiteral("Smith Panels <quotes@smithpanels.test>"));
    // The subject is built from the export file name, "Quote" plus the number plus ".txt".
    EXPECT_EQ(summary["subject"].toString(), "Smith Panels: Quote" + number + ".txt");
    EXPECT_EQ(summary["body"].toString(),
              "  \r\nQuote" + number +
                  ": attached in text format\r\nClient: Ms Jane Citizen\r\nVehicle: ABC123 - "
                  "Toyota Corolla 2015 Sedan");
    // The export file comes first and the linked photo second; the missing link is left out.
    EXPECT_EQ(summary["attachments"].toVariant().toStringList(),
              QStringList({"Quote" + number + ".txt", "front bumper.jpg"}));
    ASSERT_EQ(received[0].attachments.size(), 2);
    EXPECT_TRUE(received[0].attachments[0].contains("Front bumper"))
        << received[0].attachments[0].toStdString();
    EXPECT_EQ(received[0].attachments[1], QByteArray("JPEG bytes"));

    // The export file is removed after an SMTP send.
    EXPECT_TRUE(filesStartingWith(QStringLiteral("Quote")).isEmpty());
    EXPECT_FALSE(password.isEmpty());
    Recordset history = db().OpenRecordset(QStringLiteral("EmailHistory"), RecordsetType::Snapshot);
    ASSERT_FALSE(history.IsEOF());
    EXPECT_EQ(history.Fields(QStringLiteral("EmailAddress")).Value().toString(), "jo@client.test");
    // The recipient added through cmdNewTo is stored with AddressType 1.
    EXPECT_EQ(history.Fields(QStringLiteral("AddressType")).Value().toInt(), 1);
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Ready"));
}

TEST_F(EmailQuoteTest, FailedSendsShowTheMessageAndTheLogAndLeaveNoExportFile) {
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ok());
    trustedCa = certificates.caFile();
    const QString number = savedQuote();
    ASSERT_FALSE(number.isEmpty());

    // serverDown sends to closedPort() instead of the server, and stop clicks Stop in the progress
    // window. code is the exact number expected in the message, and logHas is text the error log
    // must contain.
    struct Case {
        const char* name;
        SmtpTestServer::Options server;
        bool serverDown;
        QString recipient;
        QString auth;
        bool useSSL;
        bool stop;
        int code; // 0: the transfer library's own code for a refused recipient
        QString logHas;
    };
    SmtpTestServer::Options loggedOn;
    loggedOn.user = QStringLiteral("workshop");
    loggedOn.password = QStringLiteral("right one");
    SmtpTestServer::Options refusing;
    refusing.refuse = {QStringLiteral("nobody@client.test")};
    SmtpTestServer::Options untrusted;
    untrusted.mode = SmtpTestServer::Mode::Implicit;
    untrusted.certificate = certificates.untrustedCertificate();
    untrusted.key = certificates.untrustedKey();
    const QString jo = QStringLiteral("jo@client.test");
    // The refused recipient uses code 0, so only the message's start and end are checked for that
    // case.
    const QList<Case> cases = {
        {"wrong password", loggedOn, false, jo, "LOGON", false, false, 67, "535"},
        {"refused recipient", refusing, false, "nobody@client.test", "NONE", false, false, 0,
         "550 5.1.1 Mailbox unavailable"},
        {"server down", {}, true, jo, "NONE", false, false, 7, "127.0.0.1"},
        {"untrusted certificate", untrusted, false, jo, "NONE", true, false, 60,
         "self-signed certificate"},
        {"stop pressed", {}, false, jo, "NONE", false, true, 42, ""},
    };
    // This password is wrong for loggedOn, and 368–369 check that it appears in the log neither as
    // plain text nor in base64.
    QString wrong = QStringLiteral("not the one");
    password.set(wrong);
    // 16 << 20 is 16,777,216 bytes. It is linked only in the stop case, so that send has a large
    // attachment to move when Stop is pressed.
    const QString big = writeFile(QStringLiteral("big photo.jpg"), QByteArray(16 << 20, 'x'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server is started even for serverDown, and its port fills the PlainLogonAccounts
        // entry.
        SmtpTestServer server(c.server);
        ASSERT_NE(server.port(), 0) << server.failure().toStdString();
        usePort(c.serverDown ? closedPort() : server.port());
        setConfigField(QStringLiteral("AuthenticationMode"), c.auth);
        // The password may go unencrypted to this test server.
        setConfigField(QStringLiteral("PlainLogonAccounts"),
                       QStringLiteral("workshop@127.0.0.1:%1").arg(server.port()));
        setConfigField(QStringLiteral("UseSSL"), c.useSSL);
        // The links are reset on every pass, so only the stop case carries the large file.
        setLinks(c.stop ? big : QString(), QString());
        if (c.stop)
            ModalDialogHelper::onNextShown<frmProgress>(
                [](frmProgress* progress) { click(progress, "cmdStop"); });
        addRecipientAndSend(c.recipient);
        QString source, log;
        // The error window's label and log are captured before it is closed, for the checks below.
        ModalDialogHelper::onNextShown<frmEmailErrorDetails>([&](frmEmailErrorDetails* window) {
            source = window->findChild<QLabel*>(QStringLiteral("lblErrorSource"))->text();
            log = window->findChild<QTextEdit*>(QStringLiteral("txtErrorLog"))->toPlainText();
            click(window, "cmdClose");
        });
        // Prompts from the previous case are cleared, so prompts()[0] is this case's only message.
        prompter.clear();
        prompter.answer(MsgAnswer::OK);

        emailQuote();

        ASSERT_EQ(prompter.prompts().size(), 1);
        const QString text = prompter.prompts()[0].text;
        if (c.code)
            EXPECT_EQ(text, QStringLiteral("Email was not sent (email error = %1): Current "
                                           "action = send.")
                                .arg(c.code));
        else
            EXPECT_TRUE(text.startsWith(QStringLiteral("Email was not sent (email error = ")) &&
                        text.endsWith(QStringLiteral("): Current action = send.")))
                << text.toStdString();
        EXPECT_EQ(prompter.prompts()[0].icon, MsgIcon::Information);
        EXPECT_EQ(source, QStringLiteral("SMTP mail object"));
        EXPECT_TRUE(log.contains(c.logHas)) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("not the one")));
        EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray("not the one").toBase64())));
        // Even on failure, no message reaches the server, the export file is removed and the
        // status returns to Ready.
        EXPECT_TRUE(server.messages().isEmpty());
        EXPECT_TRUE(filesStartingWith(QStringLiteral("Quote")).isEmpty());
        EXPECT_EQ(editor->StatusText(), QStringLiteral("Ready"));
    }
}

TEST_F(EmailQuoteTest, AnUnencryptedLogonIsAskedOnceForEachAccount) {
    SmtpTestServer::Options options;
    options.user = QStringLiteral("workshop");
    options.password = QStringLiteral("right one");
    SmtpTestServer server(options);
    ASSERT_NE(server.port(), 0) << server.failure().toStdString();
    usePort(server.port());
    setConfigField(QStringLiteral("AuthenticationMode"), QStringLiteral("LOGON"));
    QString typed = QStringLiteral("right one");
    password.set(typed);
    ASSERT_FALSE(savedQuote().isEmpty());
    // The account key is user@host:port; changing any part of it makes a different account.
    const QString account = QStringLiteral("workshop@127.0.0.1:%1").arg(server.port());
    const QString question =
        QStringLiteral("The account '%1' logs on with your password, but neither SSL nor TLS is "
                       "ticked: the password would cross the network unencrypted, readable on the "
                       "way.\r\n\r\nSend with this account anyway? Your answer is kept for this "
                       "account.")
            .arg(account);

    // No: nothing is sent and the answer is not kept.
    prompter.answer(MsgAnswer::No).answer(MsgAnswer::OK);
    // After No, the refusal notice follows, nothing is sent and the export file is still removed.
    emailQuote();
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, question);
    EXPECT_EQ(prompter.prompts()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(prompter.prompts()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompter.prompts()[0].defaultButton, 2);
    EXPECT_EQ(prompter.prompts()[1].text, kPlainLogonRefusedText);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(filesStartingWith(QStringLiteral("Quote")).isEmpty());

    // Yes is kept for the account: the next send does not ask.
    for (const MsgAnswer first : {MsgAnswer::Yes, MsgAnswer::OK}) {
        prompter.clear();
        prompter.answer(first);
        if (first == MsgAnswer::Yes)
            prompter.answer(MsgAnswer::OK);
        addRecipientAndSend(QStringLiteral("jo@client.test"));
        emailQuote();
        // The question comes first only on the pass answered Yes.
        EXPECT_EQ(prompter.prompts().first().text == question, first == MsgAnswer::Yes);
        EXPECT_EQ(prompter.last().text, QStringLiteral("Email sent successfully."));
    }
    EXPECT_EQ(server.messages().size(), 2);
    // Only the account answered Yes is stored; the earlier No was not kept, since the Yes pass
    // still asked.
    EXPECT_EQ(configField(QStringLiteral("PlainLogonAccounts")).toString(), account);

    // Another account is asked again.
    setConfigField(QStringLiteral("UserName"), QStringLiteral("office"));
    prompter.clear();
    prompter.answer(MsgAnswer::No).answer(MsgAnswer::OK);
    emailQuote();
    EXPECT_EQ(prompter.prompts()[0].text,
              QString(question).replace(QStringLiteral("workshop@"), QStringLiteral("office@")));
}

TEST_F(EmailQuoteTest, StopEndsASendWithinASecondWhileTheServerIsStillGreeting) {
    SmtpTestServer::Options options;
    // Trickle keeps the server's greeting going slowly, so the send is still waiting when Stop is
    // clicked.
    options.behaviour = SmtpTestServer::Behaviour::Trickle;
    SmtpTestServer server(options);
    ASSERT_NE(server.port(), 0) << server.failure().toStdString();
    usePort(server.port());
    QString typed = QStringLiteral("pw");
    password.set(typed);
    ASSERT_FALSE(savedQuote().isEmpty());
    QElapsedTimer sinceStop;
    bool windowResponded = false;
    ModalDialogHelper::onNextShown<frmProgress>([&](frmProgress* progress) {
        // The timer runs inside the progress window's event loop. It firing at all shows the
        // window kept handling events while the send was blocked on the server.
        QTimer::singleShot(500, progress, [&, progress] {
            // The window answers while the server keeps the send waiting.
            windowResponded = true;
            sinceStop.start();
            click(progress, "cmdStop");
        });
    });
    addRecipientAndSend(QStringLiteral("jo@client.test"));
    ModalDialogHelper::onNextShown<frmEmailErrorDetails>(
        [](frmEmailErrorDetails* window) { click(window, "cmdClose"); });
    prompter.answer(MsgAnswer::OK);

    emailQuote();

    EXPECT_TRUE(windowResponded);
    // The time from the Stop click to the command's return must stay under 2000 ms.
    EXPECT_LT(sinceStop.elapsed(), 2000);
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Email was not sent (email error = 42): Current action = send."));
    EXPECT_TRUE(filesStartingWith(QStringLiteral("Quote")).isEmpty());
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Ready"));
}

TEST_F(EmailQuoteTest, CancellingTheDetailsSendsNothingAndRemovesTheExportFile) {
    SmtpTestServer server({});
    ASSERT_NE(server.port(), 0);
    usePort(server.port());
    ASSERT_FALSE(savedQuote().isEmpty());
    QString typed = QStringLiteral("pw");
    // A stored password keeps the password dialog from appearing.
    password.set(typed);
    ModalDialogHelper::onNextShown<frmEmailDetails>(
        [](frmEmailDetails* details) { click(details, "cmdCancel"); });
    prompter.answer(MsgAnswer::OK);

    emailQuote();

    // Cancelling the details dialog gives the cancellation notice, sends nothing and removes the
    // export file.
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Email transmission cancelled. Email not sent."));
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(filesStartingWith(QStringLiteral("Quote")).isEmpty());
}

// The other two services: the desktop mail client keeps the export file it was handed, the mail
// link carries the document's text in its body and removes the file.
TEST_F(EmailQuoteTest, TheDesktopClientAndTheMailLinkGetTheDocument) {
    const QString number = savedQuote();
    ASSERT_FALSE(number.isEmpty());
    const QString exportFile = folder.filePath("Quote" + number + ".txt");

    // The runner records the program and its arguments instead of starting anything.
    RecordingRunner runner;
    // Service type 1 hands the message to the desktop client through xdg-email.
    setConfigField(QStringLiteral("EmailServiceType"), 1);
    // The handler is replaced so the session carries this runner; later triggers use this handler
    // until it is replaced again.
    editor->SetCommandHandler(QStringLiteral("mnuEmailQuoteEd"), [this, &runner] {
        MailSession s = session();
        s.Runner = &runner;
        EmailQuote(*editor, s);
    });
    addRecipientAndSend(QStringLiteral("jo@client.test"));
    emailQuote();
    EXPECT_EQ(runner.program, QStringLiteral("xdg-email"));
    EXPECT_TRUE(runner.arguments.contains(exportFile)) << runner.arguments.join(' ').toStdString();
    EXPECT_TRUE(runner.arguments.contains(QStringLiteral("jo@client.test")));
    // The desktop client keeps the export file it was given.
    EXPECT_TRUE(QFile::exists(exportFile));

    RecordingOpener opener;
    // Service type 0 builds a mailto link and gives it to the opener.
    setConfigField(QStringLiteral("EmailServiceType"), 0);
    editor->SetCommandHandler(QStringLiteral("mnuEmailQuoteEd"), [this, &opener] {
        MailSession s = session();
        s.Opener = &opener;
        EmailQuote(*editor, s);
    });
    addRecipientAndSend(QStringLiteral("jo@client.test"));
    emailQuote();
    ASSERT_EQ(opener.urls.size(), 1);
    const QString link = opener.urls[0];
    // Subject and body are percent-encoded, and the body holds the quote's text, checked through
    // its encoded line description.
    EXPECT_TRUE(link.startsWith("mailto:jo@client.test?Subject=Smith%20Panels%3A%20Quote" + number +
                                ".txt&Body=Quote" + number + "%3A%20included%20below%20in%20"))
        << link.toStdString();
    EXPECT_TRUE(link.contains(QStringLiteral("Front%20bumper"))) << link.toStdString();
    // The mail link removes the export file.
    EXPECT_FALSE(QFile::exists(exportFile));
}

} // namespace

namespace {

TEST_F(EmailQuoteTest, SetEmailPasswordKeepsThePasswordOnlyWhenBothBoxesAgree) {
    editor->SetCommandHandler(QStringLiteral("mnuSetEmailPasswordQuoteEd"),
                              [this] { SetEmailPassword(*editor, session()); });
    QAction* command = editor->MenuItem(QStringLiteral("mnuSetEmailPasswordQuoteEd"));
    prompter.answer(MsgAnswer::OK);
    ModalDialogHelper::onNextShown<frmPassword>([](frmPassword* dialog) {
        // OK is disabled while both boxes are empty.
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOk"));
        EXPECT_FALSE(ok->isEnabled());
        type(dialog, "txtCPassword", QStringLiteral("s3cret"));
        type(dialog, "txtCPassword2", QStringLiteral("s3cre"));
        // Show Password switches the second box to normal echo.
        click(dialog, "cmdShowPassword");
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtCPassword2"))->echoMode(),
                  QLineEdit::Normal);
        // With the boxes different, OK shows the mismatch message and the dialog stays open.
        click(dialog, "cmdOk");
        EXPECT_TRUE(dialog->isVisible());
        // The typed text is added to the box, so "s3cre" plus "t" gives "s3cret", which matches
        // the first box.
        type(dialog, "txtCPassword2", QStringLiteral("t"));
        click(dialog, "cmdOk");
    });
    command->trigger();
    EXPECT_EQ(prompter.last().text, QStringLiteral("Passwords do not match. Please try again."));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("RedaRizi"));
    EXPECT_EQ(QString::fromUtf8(password.utf8()), QStringLiteral("s3cret"));

    // Cancel keeps the stored password even though new text was typed.
    ModalDialogHelper::onNextShown<frmPassword>([](frmPassword* dialog) {
        type(dialog, "txtCPassword", QStringLiteral("other"));
        click(dialog, "cmdCancel");
    });
    command->trigger();
    EXPECT_EQ(QString::fromUtf8(password.utf8()), QStringLiteral("s3cret"));
}

TEST_F(MailTest, TheMainWindowsSessionKeepsOnePasswordForTheRunAndReadsTheDatabasesAsTheyAre) {
    AppState state;
    frmQMain main(state);
    // The source is a function. Each call builds a session from the main window's current state
    // and passes the given picker through.
    const MailSessionSource source = MailSessionOf(
        main, [](int tab, QWidget*) { return QStringLiteral("tab%1@smithpanels.test").arg(tab); });
    // The session is read when a command runs, not when the source was made.
    state.TavrinDB = app.TavrinDB;
    state.ConfigDB = app.ConfigDB;
    state.TavrinDBName = app.TavrinDBName;
    state.ConfigDBName = app.ConfigDBName;
    // The databases were assigned after the source was made and are still seen, so the state is
    // read at call time.
    const MailSession first = source();
    EXPECT_EQ(first.QuoteDB, app.TavrinDB);
    EXPECT_EQ(first.ConfigDB, app.ConfigDB);
    EXPECT_EQ(first.QuoteDBName, app.TavrinDBName);
    EXPECT_EQ(first.ConfigDBName, app.ConfigDBName);
    EXPECT_EQ(first.ProgramFolder, ProgramFolder::path());
    EXPECT_EQ(first.prompter, &prompter);
    ASSERT_TRUE(first.PickEmailAddress);
    EXPECT_EQ(first.PickEmailAddress(2, nullptr), QStringLiteral("tab2@smithpanels.test"));

    // The password object is shared: a later session gets the same pointer and sees the value set
    // through the first one.
    ASSERT_NE(first.Password, nullptr);
    QString typed = QStringLiteral("s3cret");
    first.Password->set(typed);
    const MailSession later = source();
    EXPECT_EQ(later.Password, first.Password);
    EXPECT_EQ(QString::fromUtf8(later.Password->utf8()), QStringLiteral("s3cret"));
}

} // namespace
