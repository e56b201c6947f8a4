/*
 * Drives the backup manager window through its own controls, as a user would, with a
 * ScriptedPrompter answering each message box and input prompt in turn. BackupFixture supplies the
 * program and backup folders, the databases and helpers to read and write their contents. The
 * tests cover a backup and restore round trip, the Abort, Retry and Ignore choices after a failed
 * copy, pruning of older backups, the exit confirmation and its saved setting, and the list and
 * configuration commands. Each window reads and writes settings in a user.conf file under the
 * fixture's root, so later windows and assertions see what earlier ones saved.
 */
#include "utilities/frmBackup.h"

#include "shell/frmConfirmExit.h"

#include "BackupFixture.h"
#include "ModalDialogHelper.h"
#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

class BackupWindow : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        // An INI file under the fixture root holds the settings the window saves, such as the last
        // backup location, and the tests read them back from there.
        settings = std::make_unique<QSettings>(root.filePath("user.conf"), QSettings::IniFormat);
    }
    void TearDown() override {
        // The window is destroyed before the fixture's own teardown removes the folders it used.
        window.reset();
        BackupFixture::TearDown();
    }

    // fileList is a semicolon-separated list of files or wildcards, and backup chooses between the
    // Backup and Restore modes. Calling this again replaces and destroys the previous window. It
    // waits until the window is exposed so that later clicks and keys reach it.
    frmBackup& open(const QString& fileList, bool backup) {
        frmBackup::Context context;
        context.ProgramFolder = program();
        context.TempFolder = root.filePath("temp");
        context.Settings = settings.get();
        window = std::make_unique<frmBackup>(context);
        window->BackupMgrConfig(program(), fileList, backup);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // A missing control is reported as a test failure that carries its object name.
    template <class T> T* control(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Ctrl+A and Delete clear the box first, so the text replaces the old contents, and an empty
    // text leaves the box empty.
    void type(const char* name, const QString& text) {
        QLineEdit* box = control<QLineEdit>(name);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    QStringList listed() const {
        QStringList items;
        auto* list = control<QListWidget>("lstBackupFiles");
        for (int row = 0; row < list->count(); ++row)
            items.append(list->item(row)->text());
        return items;
    }
    // The generation folder a backup in these tests is expected to create inside the backups
    // folder.
    QString generation() const {
        return backups() + QDir::separator() + QStringLiteral("Backup 2026-12-13 05.40.12");
    }

    std::unique_ptr<QSettings> settings;
    std::unique_ptr<frmBackup> window;
};

TEST_F(BackupWindow, BackupAndRestoreTheThreeDatabases) {
    ScriptedPrompter prompter;
    const QString list =
        database("PASSWD.MDB") + ";" + database("CONFIG.MDB") + ";" + database("TAVRIN2.MDB");
    open(list, true);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Backup Files"));
    // The list shows each semicolon-separated entry as its own row, in the given order.
    EXPECT_EQ(listed(), list.split(';'));
    EXPECT_EQ(control<QPushButton>("cmdAction")->text(), QStringLiteral("&Backup"));
    // Before anything is typed, the destination defaults to the program folder with a trailing
    // separator.
    EXPECT_EQ(control<QLineEdit>("txtDestination")->text(), program() + QDir::separator());
    type("txtDestination", backups());

    // The queued OK answers the single success message that the backup shows.
    prompter.answer(MsgAnswer::OK);
    click("cmdAction");
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Backup successful."));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Backup Manager"));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_TRUE(window->BackupDone);
    // Each database is copied into the new generation folder with the contents it had before the
    // backup.
    for (const QString& name : kDatabases)
        EXPECT_EQ(value(generation() + QDir::separator() + name), QStringLiteral("old ") + name);

    click("cmdClose"); // an operation completed: no confirmation
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->IsBackupMgrRunning());
    // The destination of a completed backup is saved as the last backup location when the window
    // closes.
    EXPECT_EQ(settings->value("Settings/LastBackupLocation").toString(), backups());

    // Overwrites each database so that the restore can be seen to bring back the old contents.
    for (const QString& name : kDatabases)
        setValue(database(name), QStringLiteral("new ") + name);

    prompter.clear();
    open(QStringLiteral("*.MDB"), false);
    EXPECT_EQ(control<QPushButton>("cmdAction")->text(), QStringLiteral("&Restore"));
    // Restore mode starts from the saved last backup location and restores into the program
    // folder.
    EXPECT_EQ(control<QLineEdit>("txtDestination")->text(), backups());
    EXPECT_EQ(control<QLineEdit>("txtRestoreDestination")->text(), program());
    auto* generations = control<QComboBox>("cmbGeneration");
    ASSERT_EQ(generations->count(), 1);
    EXPECT_EQ(generations->currentText(), generation());

    prompter.answer(MsgAnswer::OK);
    click("cmdAction");
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Restore successful."));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Backup Manager"));
    // After the restore, each database holds its backed-up contents and has no -journal or -wal
    // file next to it.
    for (const QString& name : kDatabases) {
        EXPECT_EQ(value(database(name)), QStringLiteral("old ") + name);
        EXPECT_FALSE(QFileInfo::exists(database(name) + "-journal"));
        EXPECT_FALSE(QFileInfo::exists(database(name) + "-wal"));
    }
    // The restore leaves only the three databases in the program folder.
    EXPECT_EQ(QDir(program()).entryList(QDir::Files),
              QStringList({"CONFIG.MDB", "PASSWD.MDB", "TAVRIN2.MDB"}));
}

TEST_F(BackupWindow, ACopyFailureOffersAbortRetryIgnore) {
    ScriptedPrompter prompter;
    const QString missing = database("MISSING.MDB");
    open(missing + ";" + database("CONFIG.MDB"), true);
    type("txtDestination", backups());
    // Retry repeats the failed copy and gets the same error again, Ignore skips the missing file
    // and carries on with CONFIG.MDB, and OK answers the success message, which makes three
    // prompts.
    prompter.answer(MsgAnswer::Retry).answer(MsgAnswer::Ignore).answer(MsgAnswer::OK);
    click("cmdAction");
    ASSERT_EQ(prompter.prompts().size(), 3);
    // The copy goes into the generation's folder while it is being written.
    const QString error =
        QStringLiteral("Error copying file '") + missing + QStringLiteral("' to '") + generation() +
        QStringLiteral(".tmp") + QDir::separator() +
        QStringLiteral("MISSING.MDB' (53): File not found: '") + missing + QStringLiteral("'");
    EXPECT_EQ(prompter.prompts()[0].text, error);
    EXPECT_EQ(prompter.prompts()[0].buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(prompter.prompts()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(prompter.prompts()[1].text, error);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Backup successful."));
    EXPECT_TRUE(QFileInfo::exists(generation() + QDir::separator() + "CONFIG.MDB"));

    // Abort ends the operation: nothing more is copied and it does not count as done.
    window.reset();
    prompter.clear();
    // Moving the clock on a day gives this second backup a different generation name from the
    // first.
    Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    open(missing + ";" + database("CONFIG.MDB"), true);
    type("txtDestination", backups());
    prompter.answer(MsgAnswer::Abort);
    click("cmdAction");
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_FALSE(window->BackupDone);
    // No half backup is left to be taken for the newest.
    EXPECT_EQ(QDir(backups()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("Backup 2026-12-13 05.40.12")}));
    // Because the operation was aborted and not done, Close asks for confirmation, and Yes closes
    // the window.
    ModalDialogHelper::onNextShown<frmConfirmExit>([](frmConfirmExit* confirm) {
        QTest::mouseClick(confirm->findChild<QPushButton*>("cmdYes"), Qt::LeftButton);
    });
    click("cmdClose");
    EXPECT_FALSE(window->IsBackupMgrRunning());
}

TEST_F(BackupWindow, KeepsTheNewestBackupsAndSaysWhichItDeleted) {
    ScriptedPrompter prompter;
    // With these two older backups and the new one there are three generations; keeping 2 deletes
    // only the oldest, 2026-12-01.
    for (const char* old : {"Backup 2026-12-01 08.00.00", "Backup 2026-12-02 08.00.00"}) {
        const QString folder = backups() + QDir::separator() + QString::fromLatin1(old);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(database("CONFIG.MDB"), folder + QDir::separator() + "CONFIG.MDB"));
    }
    open(database("CONFIG.MDB"), true);
    type("txtDestination", backups());
    auto* tabs = control<QTabWidget>("tabTab");
    // The backups-to-keep spin box is on the second tab, so the test clicks that tab to reach it.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    auto* keep = control<QSpinBox>("spnBackupsToKeep");
    EXPECT_EQ(keep->value(), 10);
    keep->setFocus();
    // Ctrl+A selects the default of 10 so that typing 2 replaces it.
    QTest::keyClick(keep, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keep, "2");
    // Returns to the first tab before running the backup.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());

    // The first OK answers the success message and the second answers the report of deleted
    // backups.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    click("cmdAction");
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("Backup successful."));
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("1 older backup(s) deleted from '") + backups() +
                  QStringLiteral("', keeping the newest 2:\n\nBackup 2026-12-01 08.00.00"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Backup Manager"));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(QDir(backups()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Backup 2026-12-02 08.00.00", "Backup 2026-12-13 05.40.12"}));

    click("cmdClose");
    // The number of backups to keep is saved when the window closes.
    EXPECT_EQ(settings->value("Settings/BackupsToKeep").toInt(), 2);
}

TEST_F(BackupWindow, ClosingWithoutAnOperationAsks) {
    ScriptedPrompter prompter;
    open(database("CONFIG.MDB"), true);
    // With no operation done, Close asks first; No keeps the window open and the manager running.
    ModalDialogHelper::onNextShown<frmConfirmExit>([](frmConfirmExit* confirm) {
        QTest::mouseClick(confirm->findChild<QPushButton*>("cmdNo"), Qt::LeftButton);
    });
    click("cmdClose");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->IsBackupMgrRunning());

    ModalDialogHelper::onNextShown<frmConfirmExit>([](frmConfirmExit* confirm) {
        // Ticking the box and choosing Yes closes the window and saves ConfirmExit as the string
        // False.
        QTest::mouseClick(confirm->findChild<QCheckBox*>("chkDoNotConfirm"), Qt::LeftButton);
        QTest::mouseClick(confirm->findChild<QPushButton*>("cmdYes"), Qt::LeftButton);
    });
    click("cmdClose");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings->value("Settings/ConfirmExit").toString(), QStringLiteral("False"));

    // Not asked again.
    open(database("CONFIG.MDB"), true);
    click("cmdClose");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(BackupWindow, ListCommandsAndConfiguration) {
    ScriptedPrompter prompter;
    open(QString(), true);
    // The queued text answers the input prompt that the Add command shows.
    prompter.answerInput(QStringLiteral("/data/*.MDB"));
    click("cmdAdd");
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Enter filename to add to list (wildcards permitted):"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Backup Manager"));
    auto* list = control<QListWidget>("lstBackupFiles");
    ASSERT_EQ(list->count(), 1);
    // Selecting the wildcard entry enables the recursion check box, whose caption splits the entry
    // into its folder and its pattern.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    auto* recurse = control<QCheckBox>("chkRecurse");
    EXPECT_TRUE(recurse->isEnabled());
    EXPECT_EQ(recurse->text(),
              QStringLiteral("Add files matching '*.MDB' in sub-folders of '/data/'"));
    QTest::mouseClick(recurse, Qt::LeftButton);

    const QString listFile = root.filePath("list.txt");
    // A saved list line holds the entry, a semicolon, 1 for the ticked recursion box and a CRLF
    // ending.
    prompter.answerSaveFile(listFile);
    click("cmdSaveListAs");
    QFile saved(listFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("/data/*.MDB; 1 \r\n"));

    // With the destination and list file cleared, saving the INI fails and reports both of those
    // required fields.
    type("txtININame", root.filePath("backup.ini"));
    type("txtDestination", QString());
    type("txtListFile", QString());
    prompter.answer(MsgAnswer::OK);
    click("cmdSaveINI");
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Error saving configuration .INI '") + root.filePath("backup.ini") +
                  QStringLiteral("'. Errors collection follows: \n\n- ListFileName "
                                 "required\n\n- ArchivePath required"));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);

    list->setFocus();
    // Delete removes the selected entry, and with no selection the recursion box is disabled
    // again.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(recurse->isEnabled());
    click("cmdClearConfig");
    EXPECT_EQ(control<QLineEdit>("txtININame")->text(), QString());
    prompter.answer(MsgAnswer::OK);
    // Running the action with an empty list shows the abort message and copies nothing.
    click("cmdAction");
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("There are no files specified. Operation aborted."));
}

} // namespace
