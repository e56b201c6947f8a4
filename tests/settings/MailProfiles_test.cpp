/*
 * Checks that mail settings load from a named profile section of an INI matrix and save back into
 * one. Load and Save return the messages a user would see, each with an icon, a caption and a
 * text. Load keeps a setting's old value whenever its entry is empty or invalid, and Save refuses
 * any value or profile name that holds a line break. A saved matrix is written to a file and read
 * back, and the example file is created and each of its profiles loaded.
 */
#include "TestProgramFolder.h"
#include "core/INIProcessor.h"
#include "settings/MailProfiles.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// "icon|caption|text" of each message, for one comparison.
QStringList shown(const QList<ProfileMessage>& messages) {
    // Flattens each message to one string, so a whole list compares in one EXPECT_EQ and a failure
    // prints every field.
    QStringList list;
    for (const ProfileMessage& m : messages)
        list << QStringLiteral("%1|%2|%3").arg(int(m.icon)).arg(m.caption, m.text);
    return list;
}

const QString kWarning = QString::number(int(MsgIcon::Warning));
const QString kInformation = QString::number(int(MsgIcon::Information));

// Builds a matrix holding one section named Work, with the given Key=Value entries in order.
INIMatrix profile(const QStringList& entries) {
    INIMatrix matrix;
    const int section = matrix.AppendSection(QStringLiteral("Work"));
    for (const QString& entry : entries)
        matrix.AddEntry(section, entry);
    return matrix;
}

// Every key here is valid; the key ServerAddress fills the setting ServerName.
const QStringList kComplete = {"Protocol=SMTP",
                               "UserName=panels",
                               "EmailAddress=panels@example.com",
                               "DisplayName=Panels",
                               "ServerAddress=mail.example.com",
                               "PortNumber=587",
                               "UseSSL=0",
                               "UseTLS=1",
                               "AuthenticationMode=NTLM"};

// Differs from kComplete in every setting but Protocol, so a test can tell which settings a load
// replaced.
MailSettings before() {
    MailSettings s;
    s.Protocol = "SMTP";
    s.UserName = "old";
    s.EmailAddress = "old@example.com";
    s.DisplayName = "Old";
    s.ServerName = "old.example.com";
    s.PortNumber = "465";
    s.UseSSL = true;
    s.UseTLS = false;
    s.AuthenticationMode = "NONE";
    return s;
}

TEST(MailProfilesTest, ACompleteProfileFillsEverySetting) {
    MailSettings settings = before();
    EXPECT_TRUE(MailProfiles::Load(profile(kComplete), "Work", settings).isEmpty());
    EXPECT_EQ(settings.UserName, "panels");
    EXPECT_EQ(settings.EmailAddress, "panels@example.com");
    EXPECT_EQ(settings.DisplayName, "Panels");
    EXPECT_EQ(settings.ServerName, "mail.example.com");
    EXPECT_EQ(settings.PortNumber, "587");
    EXPECT_FALSE(settings.UseSSL);
    EXPECT_TRUE(settings.UseTLS);
    EXPECT_EQ(settings.AuthenticationMode, "NTLM");
}

// Every setting on one line, for one comparison.
QString text(const MailSettings& s) {
    return QStringList{
        s.Protocol,          s.UserName,   s.EmailAddress,         s.DisplayName,
        s.ServerName,        s.PortNumber, s.UseSSL ? "SSL" : "-", s.UseTLS ? "TLS" : "-",
        s.AuthenticationMode}
        .join(u'|');
}

TEST(MailProfilesTest, BadOrMissingValuesWarnAndKeepTheSetting) {
    struct Case {
        QString entry; // replaces the entry of its key; "Key=" alone empties it
        QStringList messages;
        std::function<void(MailSettings&)> keepOld; // the setting that stays as it was
    };
    const MailSettings old = before();
    const QList<Case> cases = {
        {"PortNumber=abc",
         {kWarning + "|Tavrin|'abc' is not a valid number.",
          kWarning + "|Orlenta Tavrin|Warning: 'PortNumber' must be a numeric string."},
         [&](MailSettings& s) { s.PortNumber = old.PortNumber; }},
        {"UseSSL=yes",
         {kWarning + "|Tavrin|'yes' is not a valid number.",
          kWarning + "|Orlenta Tavrin|Warning: 'UseSSL' must be a numeric string."},
         [&](MailSettings& s) { s.UseSSL = old.UseSSL; }},
        {"UserName=",
         {kWarning + "|Orlenta Tavrin|Warning: 'UserName' field is missing."},
         [&](MailSettings& s) { s.UserName = old.UserName; }},
        {"AuthenticationMode=ntlm",
         {kWarning + "|Orlenta Tavrin|Warning: 'AuthenticationMode' field is missing or invalid."},
         [&](MailSettings& s) { s.AuthenticationMode = old.AuthenticationMode; }},
    };
    // complete is the result of a clean load of kComplete; each case expects that result except
    // for the one setting it names, which keeps its value from before().
    MailSettings complete = old;
    MailProfiles::Load(profile(kComplete), "Work", complete);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        QStringList entries = kComplete;
        // The key is the text before the first '=', so "UserName=" finds the UserName entry and
        // replaces it with an empty value.
        const QString key = c.entry.section(u'=', 0, 0);
        for (QString& e : entries)
            if (e.startsWith(key + u'='))
                e = c.entry;
        MailSettings settings = old;
        // A value that is not a number gives two warnings, one from the number check and one
        // naming the key. An empty field or the lower-case 'ntlm' gives one, so the mode check is
        // case sensitive.
        EXPECT_EQ(shown(MailProfiles::Load(profile(entries), "Work", settings)), c.messages);
        MailSettings expected = complete;
        c.keepOld(expected);
        EXPECT_EQ(text(settings), text(expected));
    }
    MailSettings settings = old;
    // An empty profile name leaves every setting as it was and only asks the user to pick a
    // profile.
    EXPECT_EQ(shown(MailProfiles::Load(profile(kComplete), "", settings)),
              QStringList{kInformation + "|Orlenta Tavrin|Please select a profile to load."});
    EXPECT_EQ(text(settings), text(old));
}

TEST(MailProfilesTest, SavedProfilesAreWrittenAndReadBack) {
    TestProgramFolder folder;
    const QString path = folder.filePath(kMailProfilesFileName);
    INIMatrix matrix = profile(kComplete);
    MailSettings settings = before();
    settings.DisplayName.clear();
    // An empty DisplayName still saves, with a warning; Home is added after Work and, as the
    // read-back shows, gets no DisplayName entry at all.
    EXPECT_EQ(shown(MailProfiles::Save(matrix, "Home", settings)),
              (QStringList{kWarning + "|Orlenta Tavrin|Warning: 'DisplayName' field is missing.",
                           kInformation + "|Orlenta Tavrin|Profile 'Home' saved."}));
    settings.AuthenticationMode.clear();
    EXPECT_EQ(shown(MailProfiles::Save(matrix, "Work", settings)).last(),
              kWarning + "|Orlenta Tavrin|Warning: 'AuthenticationMode' field is missing.");
    ASSERT_TRUE(modINIProcessor::WriteINIFile(matrix, path).ok());

    INIMatrix read;
    ASSERT_TRUE(modINIProcessor::ReadINIFile(read, path).ok());
    // Sections keep the order they were added in, and the Home entries follow a fixed key order
    // with the flags written as 1 and 0.
    EXPECT_EQ(read.GetSectionNames(), (QStringList{"Work", "Home"}));
    EXPECT_EQ(read.GetSectionEntries("Home"),
              (QStringList{"Protocol=SMTP", "UserName=old", "EmailAddress=old@example.com",
                           "ServerAddress=old.example.com", "PortNumber=465", "UseSSL=1",
                           "UseTLS=0", "AuthenticationMode=NONE"}));
    // The existing profile's entries were replaced in place; its mode stayed as it was.
    EXPECT_EQ(read.GetValue("Work", "UserName"), "old");
    EXPECT_EQ(read.GetValue("Work", "DisplayName"), "Panels");
    EXPECT_EQ(read.GetValue("Work", "AuthenticationMode"), "NTLM");
    EXPECT_EQ(read.GetSectionEntries("Work").size(), kComplete.size());
}

TEST(MailProfilesTest, AValueWithALineBreakIsNotSaved) {
    INIMatrix matrix = profile(kComplete);
    MailSettings settings = before();
    // The CR LF would start a new entry line in the file, so Save skips only this setting:
    // UserName keeps "panels" while ServerAddress still takes the new value.
    settings.UserName = "me\r\nServerAddress=evil.example";
    EXPECT_EQ(
        shown(MailProfiles::Save(matrix, "Work", settings)),
        (QStringList{kWarning + "|Orlenta Tavrin|Warning: 'UserName' holds a line break and was "
                                "not saved.",
                     kInformation + "|Orlenta Tavrin|Profile 'Work' saved."}));
    EXPECT_EQ(matrix.GetValue("Work", "UserName"), "panels");
    EXPECT_EQ(matrix.GetValue("Work", "ServerAddress"), "old.example.com");
    // A profile name with a line break is refused outright: no section is added and no saved
    // message follows.
    EXPECT_EQ(shown(MailProfiles::Save(matrix, "Evil]\n[Work", before())),
              (QStringList{kWarning + "|Orlenta Tavrin|A profile name cannot hold a line break."}));
    EXPECT_EQ(matrix.GetSectionNames(), QStringList{"Work"});
}

TEST(MailProfilesTest, TheDeliveredExamplesLoadCleanlyButForTheAccount) {
    TestProgramFolder folder;
    const QString path = folder.filePath(kMailProfilesFileName);
    QString error;
    // Writes the example profiles to the path; each must warn only about the three account fields
    // left blank, name a server, and have exactly one of SSL and TLS on.
    ASSERT_TRUE(MailProfiles::DeliveredFile().create(path, &error)) << error.toStdString();
    INIMatrix matrix;
    ASSERT_TRUE(modINIProcessor::ReadINIFile(matrix, path).ok());
    ASSERT_GE(matrix.GetSectionNames().size(), 3);
    for (const QString& name : matrix.GetSectionNames()) {
        SCOPED_TRACE(name.toStdString());
        MailSettings settings;
        const QStringList messages = shown(MailProfiles::Load(matrix, name, settings));
        // The user's own account details are left for the user to fill in.
        EXPECT_EQ(
            messages,
            (QStringList{kWarning + "|Orlenta Tavrin|Warning: 'UserName' field is missing.",
                         kWarning + "|Orlenta Tavrin|Warning: 'EmailAddress' field is missing.",
                         kWarning + "|Orlenta Tavrin|Warning: 'DisplayName' field is missing."}));
        EXPECT_FALSE(settings.ServerName.isEmpty());
        EXPECT_TRUE(settings.UseSSL != settings.UseTLS);
    }
}

} // namespace
