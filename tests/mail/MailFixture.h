#pragma once

#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "ReportTemplateFolder.h"
#include "ScriptedPrompter.h"
#include "SmtpTestServer.h"
#include "core/ProgramFolder.h"
#include "mail/MailSession.h"
#include "mailtransport/MailPassword.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The quote editor's program folder with the delivered report templates, a configuration that
// mails through SMTP as text, and the session the mail commands get.
class MailTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        // ASSERT_TRUE returns from SetUp on failure, so no later step runs against an unseeded
        // folder.
        ASSERT_TRUE(SeedReportTemplates(folder.path()));
        app.ConfigDBName = folder.filePath(QStringLiteral("CONFIG.MDB"));
        // Sets every mail field the SMTP path reads except PortNumber, which usePort fills in per
        // test.
        config().Execute(QStringLiteral(
            "UPDATE Config SET EmailServiceType = 2, QuoteExportFormat = 2, "
            "Protocol = 'SMTP', UserName = 'workshop', "
            "EmailAddress = 'quotes@smithpanels.test', DisplayName = 'Smith Panels', "
            "ServerName = '127.0.0.1', UseSSL = False, UseTLS = False, "
            "AuthenticationMode = 'NONE'"));
    }

    // Builds a fresh session by value on each call; it holds pointers to the fixture's prompter
    // and password, so it must not outlive the fixture.
    MailSession session() {
        MailSession s;
        s.QuoteDB = app.TavrinDB;
        s.ConfigDB = app.ConfigDB;
        s.QuoteDBName = app.TavrinDBName;
        s.ConfigDBName = app.ConfigDBName;
        s.ProgramFolder = folder.path();
        s.prompter = &prompter;
        s.Password = &password;
        s.TrustedCaFile = trustedCa;
        return s;
    }

    // The port is stored as its decimal text, so 2525 becomes "2525".
    void usePort(int port) { setConfigField(QStringLiteral("PortNumber"), QString::number(port)); }

    // WriteOnly truncates, so any file of that name is overwritten; the full path in the program
    // folder is returned.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Files of the program folder whose names begin with the word.
    QStringList filesStartingWith(const QString& word) const {
        // The pattern is the word plus '*', matched case-sensitively and against files only, so
        // "Quote" matches "Quote1234.txt" but not "quote1.txt" or a folder.
        return QDir(folder.path())
            .entryList({word + QLatin1Char('*')}, QDir::Files | QDir::CaseSensitive);
    }

    // ASSERT_TRUE in a void helper returns only from the helper, not from the calling test; the
    // streamed name says which child was not found.
    static void click(QWidget* window, const char* name) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Focuses the box first so the key presses go to it; the text is typed as key events rather
    // than set, so the box's own editing handling runs.
    static void type(QWidget* window, const char* name, const QString& text) {
        auto* box = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(box) << name;
        box->setFocus();
        QTest::keyClicks(box, text);
    }

    // Copied by address into every session as its prompter.
    ScriptedPrompter prompter;
    MailPassword password;
    // Empty unless a test sets it; copied into every session as TrustedCaFile.
    QString trustedCa;
};
