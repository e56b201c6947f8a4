/*
 * Drives the options window through real mouse clicks and key presses, then checks what it stores
 * in the configuration and quote databases and in the mail profile file. Each test writes a
 * two-section profile file and opens a visible window on the fixture's databases. Prompts are
 * answered in advance through the scripted prompter, and most tests end with saveAndExit, after
 * which the window must close only if every field was accepted. A refused save must keep the
 * window open, focus the offending field and store nothing.
 */
#include "SettingsFixture.h"
#include "UserInput.h"
#include "core/INIProcessor.h"
#include "settings/MailProfiles.h"
#include "settings/RateTypes.h"
#include "settings/frmOptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Two SMTP profiles; the second has a port that is not a number, which the load test uses to check
// the warning and that the port box keeps its value.
const QString kProfiles = QStringLiteral("[Work]\r\nProtocol=SMTP\r\nUserName=panels\r\n"
                                         "EmailAddress=panels@example.com\r\nDisplayName=Panels\r\n"
                                         "ServerAddress=mail.example.com\r\nPortNumber=587\r\n"
                                         "UseSSL=0\r\nUseTLS=1\r\nAuthenticationMode=NTLM\r\n\r\r\n"
                                         "[Broken]\r\nProtocol=SMTP\r\nUserName=b\r\n"
                                         "EmailAddress=b@example.com\r\nDisplayName=B\r\n"
                                         "ServerAddress=b.example.com\r\nPortNumber=abc\r\n"
                                         "UseSSL=1\r\nUseTLS=0\r\nAuthenticationMode=LOGON\r\n");

class OptionsWindowTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Written before each test so the window finds profiles when it opens.
        QFile file(folder.filePath(kMailProfilesFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kProfiles.toLatin1());
    }
    void TearDown() override {
        // QPointer becomes null once the window is deleted, so only a window still alive is
        // deleted here; pending events are then handled before the fixture closes the databases.
        if (window) {
            delete window.data();
        }
        QApplication::processEvents();
        SettingsFixture::TearDown();
    }

    void open() {
        window = new frmOptions({configDB, quoteDB, folder.path(), {}});
        // A window that reports it did not load stops the test.
        ASSERT_TRUE(window->IsLoaded());
        window->show();
        window->activateWindow();
        // Waits until the window is on screen so clicks, focus and key presses reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    template <class T = QWidget> T* control(const QString& name) {
        T* found = window->findChild<T*>(name);
        // A missing control fails the test with its name, but the caller still receives null.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(const QString& name) {
        QWidget* widget = control(name);
        // Clicks near the left edge at mid height, where check boxes and radio buttons draw their
        // indicators, so the click toggles them.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
    }
    void clickTab(int tab) {
        QTabBar* bar = control<QTabWidget>("sstOption")->tabBar();
        // Clicks the centre of the tab on the tab bar, as a user would, so the window's tab change
        // handling runs.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    void retype(const QString& name, const QString& text) {
        auto* box = control<QLineEdit>(name);
        box->setFocus();
        // Selecting all and deleting before typing makes the new text replace the old through key
        // presses.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    void saveAndExit() { click(QStringLiteral("cmdClose")); }
    // True once the window is gone or hidden.
    bool closed() const { return !window || !window->isVisible(); }

    ScriptedPrompter prompter;
    QPointer<frmOptions> window;
};

TEST_F(OptionsWindowTest, ABadPercentageKeepsTheWindowOpenAndSavesNothing) {
    open();
    clickTab(1);
    retype("txtSHandMarkup", "150");
    retype("Text1", "Smith Panels"); // a business detail typed before the failed save
    // One OK for the invalid percentage warning.
    prompter.answer(MsgAnswer::OK);
    saveAndExit();
    EXPECT_EQ(prompter.last().text, "'150' is not a valid percentage.");
    EXPECT_EQ(prompter.last().caption, "Tavrin");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_FALSE(closed());
    // The refused value is cleared and focused, and the window stays on its tab.
    EXPECT_EQ(control<QLineEdit>("txtSHandMarkup")->text(), "");
    EXPECT_TRUE(control<QLineEdit>("txtSHandMarkup")->hasFocus());
    EXPECT_EQ(control<QTabWidget>("sstOption")->currentIndex(), 1);
    // Nothing was saved, not even the business detail typed before the refused save.
    EXPECT_TRUE(config("Organisation").isNull());

    // The field is empty and focused, so typing alone enters the new value.
    QTest::keyClicks(control<QLineEdit>("txtSHandMarkup"), "17.5");
    retype("txtGST", "10");
    clickTab(0);
    retype("txtCityConfig", "Perth");
    retype("txtPostCodeConfig", "6000");
    saveAndExit();
    EXPECT_TRUE(closed());
    // The business's suburb and post code were learnt.
    EXPECT_EQ(scalar(*quoteDB, "SELECT PostCode FROM PostCode WHERE Suburb = 'PERTH'").toString(),
              "6000");
    EXPECT_EQ(config("PostCode").toString(), "6000");
    EXPECT_EQ(scalar(*quoteDB, "SELECT SHandMarkup FROM Markup").toDouble(), 17.5);
    // NewMarkup was not edited, so it keeps its delivered value.
    EXPECT_EQ(scalar(*quoteDB, "SELECT NewMarkup FROM Markup").toDouble(), 25.0);
    EXPECT_EQ(config("GST").toDouble(), 10.0);
    EXPECT_EQ(config("Organisation").toString(), "Smith Panels");
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(OptionsWindowTest, EveryChoiceIsSavedWithItsStoredCode) {
    // A stored export format the window does not recognise, with an email service that leaves the
    // SMTP profile frame enabled.
    configDB->Execute("UPDATE Config SET QuoteExportFormat = 5, EmailServiceType = 2");
    open();
    // OK for the notice shown when the email tab is opened.
    prompter.answer(MsgAnswer::OK);
    clickTab(3);
    EXPECT_TRUE(prompter.last().text.startsWith("If you are using Outlook Express"));
    // An unknown stored format shows the text choice.
    EXPECT_TRUE(control<QRadioButton>("optQuoteExportFormat0")->isChecked());
    EXPECT_TRUE(control("frmSMTPServerProfile")->isEnabled());
    click("optQuoteExportFormat2");
    click("optEmailService1");
    // Choosing the second email service disables the SMTP profile frame.
    EXPECT_FALSE(control("frmSMTPServerProfile")->isEnabled());
    clickTab(2);
    auto* validDays = control<QSpinBox>("spnQuoteValidDays");
    EXPECT_EQ(validDays->value(), 30);
    validDays->setFocus();
    // Ctrl+A selects the spin box text so the typed digits replace it.
    QTest::keyClick(validDays, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(validDays, "45");
    auto* share = control<QSpinBox>("spnSuggestionShare");
    EXPECT_EQ(share->value(), 60);
    // The minimum quote count is left at its delivered 5 and must be stored as such.
    EXPECT_EQ(control<QSpinBox>("spnSuggestionMinQuotes")->value(), 5);
    share->setFocus();
    QTest::keyClick(share, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(share, "75");
    clickTab(5);
    click("chkCompactDatabaseOnStartup");
    click("chkAddInsurerABN"); // ticked by the delivered configuration
    click("chkAddInsurerPostalAddress");
    click("chkShowRecordsReturned"); // ticked by the delivered configuration
    retype("txtRBNHeading", "GST No");
    saveAndExit();
    ASSERT_TRUE(closed());
    // Radio choices are stored as codes, not as button positions: the third export format becomes
    // 19 and the second email service 1.
    EXPECT_EQ(config("QuoteExportFormat").toInt(), 19);
    EXPECT_EQ(config("EmailServiceType").toInt(), 1);
    // A ticked box is stored as -1 and an unticked one as 0.
    EXPECT_EQ(config("CompactDatabaseOnStartup").toInt(), -1);
    EXPECT_EQ(config("DisplayRecordsReturned").toInt(), 0);
    // The two insurer boxes are stored together in this one field.
    EXPECT_EQ(config("AdditionalVehicleInsuranceFields").toInt(), 5);
    EXPECT_EQ(config("RBNHeading").toString(), "GST No");
    EXPECT_EQ(config("QuoteValidDays").toInt(), 45);
    EXPECT_EQ(config("SuggestionShare").toInt(), 75);
    EXPECT_EQ(config("SuggestionMinQuotes").toInt(), 5);
    EXPECT_EQ(config("AuthenticationMode").toString(), "NONE");
}

// The Quoting tab keeps when quotes count as lost and the reasons offered for them: a reason
// already listed is refused and asked again; each change of the list is stored at once.
TEST_F(OptionsWindowTest, LostQuoteDaysAndReasonsAreKept) {
    open();
    clickTab(2);
    auto* lostDays = control<QSpinBox>("spnQuoteLostDays");
    EXPECT_EQ(lostDays->value(), 30);
    lostDays->setFocus();
    QTest::keyClick(lostDays, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(lostDays, "45");

    auto* list = control<QListWidget>("lstLostReasons");
    // The delivered database lists five reasons.
    ASSERT_EQ(list->count(), 5);
    // Queued answers: a duplicate in another case, OK for its refusal, then a new reason with
    // surrounding spaces.
    prompter.answerInput(QStringLiteral("price"))
        .answer(MsgAnswer::OK)
        .answerInput(QStringLiteral(" Parts unavailable "));
    click("cmdAddLostReason");
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[0].text, "Enter the new reason");
    // The duplicate check ignores case and quotes the reason as stored.
    EXPECT_EQ(prompter.prompts()[1].text, "The reason 'Price' is in the list already.");
    EXPECT_EQ(prompter.prompts()[2].text, "Enter the new reason");
    ASSERT_EQ(list->count(), 6);
    // The new reason is trimmed, added and chosen.
    EXPECT_EQ(list->currentItem()->text(), "Parts unavailable");

    const QRect first = list->visualItemRect(list->item(0));
    // Chooses the first reason before renaming it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    prompter.answerInput(QStringLiteral("Price too high"));
    click("cmdRenameLostReason");
    EXPECT_EQ(prompter.last().text, "Edit the reason");
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    click("cmdRemoveLostReason");
    // Read before saving, since each reason change is written at once: the new reason comes last
    // by id, the renamed one keeps its place, and the removed second reason is gone.
    QStringList stored;
    for (Recordset rs = quoteDB->OpenRecordset("SELECT Name FROM LostReason ORDER BY LostReasonID",
                                               RecordsetType::Snapshot);
         !rs.IsEOF(); rs.MoveNext())
        stored.append(rs.Fields(0).Value().toString());
    EXPECT_EQ(stored, (QStringList{"Price too high", "Customer did not proceed", "Written off",
                                   "Other", "Parts unavailable"}));

    saveAndExit();
    ASSERT_TRUE(closed());
    // Unlike the reasons, the lost days are stored only when the window is saved.
    EXPECT_EQ(config("QuoteLostDays").toInt(), 45);
}

TEST_F(OptionsWindowTest, ProfilesLoadIntoTheBoxesAndAreSavedWithTheWindow) {
    open();
    // OK for the notice on opening the email tab.
    prompter.answer(MsgAnswer::OK);
    clickTab(3);
    auto* profiles = control<QComboBox>("cmbProfile");
    // One entry per section of the profile file.
    ASSERT_EQ(profiles->count(), 2);
    PickRow(profiles, 0);
    click("cmdLoadProfile");
    EXPECT_EQ(control<QLineEdit>("txtServerName")->text(), "mail.example.com");
    EXPECT_EQ(control<QLineEdit>("txtPortNumber")->text(), "587");
    EXPECT_TRUE(control<QCheckBox>("chkUseTLS")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkUseSSL")->isChecked());
    // The second authentication option matches the profile's NTLM mode.
    EXPECT_TRUE(control<QRadioButton>("optAuthenticationMode2")->isChecked());

    PickRow(profiles, 1);
    // Two OKs: one for the invalid port, and one for the loader's warning about it.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    click("cmdLoadProfile");
    EXPECT_EQ(prompter.prompts().at(prompter.prompts().size() - 2).text,
              "'abc' is not a valid number.");
    EXPECT_EQ(prompter.last().text, "Warning: 'PortNumber' must be a numeric string.");
    // The bad port leaves the box as it was, while the other fields still load.
    EXPECT_EQ(control<QLineEdit>("txtPortNumber")->text(), "587");
    EXPECT_EQ(control<QLineEdit>("txtServerName")->text(), "b.example.com");

    profiles->setFocus();
    // The profile box is editable, so typing a new name and saving adds a profile.
    profiles->lineEdit()->selectAll();
    QTest::keyClicks(profiles->lineEdit(), "Shop");
    prompter.answer(MsgAnswer::OK);
    click("cmdSaveProfile");
    EXPECT_EQ(prompter.last().text, "Profile 'Shop' saved.");
    EXPECT_EQ(profiles->count(), 3);
    saveAndExit();
    ASSERT_TRUE(closed());
    // Saving the window stores the boxes as they stand: the second profile's server with the
    // earlier port.
    EXPECT_EQ(config("ServerName").toString(), "b.example.com");
    EXPECT_EQ(config("PortNumber").toString(), "587");
    // UseSSL was ticked by the second profile and is stored as -1.
    EXPECT_EQ(config("UseSSL").toInt(), -1);
    EXPECT_EQ(config("AuthenticationMode").toString(), "LOGON");
    INIMatrix written;
    ASSERT_TRUE(modINIProcessor::ReadINIFile(written, folder.filePath(kMailProfilesFileName)).ok());
    // The saved profile is appended after the sections that were read.
    EXPECT_EQ(written.GetSectionNames(), (QStringList{"Work", "Broken", "Shop"}));
    EXPECT_EQ(written.GetValue("Shop", "ServerAddress"), "b.example.com");
}

TEST_F(OptionsWindowTest, TheTrustedCertificateAndTheSendTimeLimitAreSavedWithTheWindow) {
    open();
    EXPECT_EQ(control<QLineEdit>("txtEmailTimeLimit")->text(), "120");
    prompter.answer(MsgAnswer::OK);
    clickTab(3);
    const QString ca = folder.filePath("workshop-ca.pem");
    // The open-file dialog is answered with this path, and its title is recorded as the prompt
    // text.
    prompter.answerOpenFile(ca);
    click("cmdBrowseCertificate");
    EXPECT_EQ(prompter.last().text, "Certificate Authority File");
    EXPECT_EQ(control<QLineEdit>("txtTrustedCertificateFile")->text(), ca);

    // A time limit below 10, a value that is not a number, and an empty box are each refused.
    for (const char* bad : {"5", "abc", ""}) {
        SCOPED_TRACE(bad);
        retype("txtEmailTimeLimit", QString::fromLatin1(bad));
        // Going to another tab first shows that a refused save returns to the email tab and
        // focuses the field.
        clickTab(0);
        prompter.answer(MsgAnswer::OK);
        saveAndExit();
        EXPECT_EQ(prompter.last().text,
                  "The send time limit must be a whole number of seconds from 10 to 3600.");
        EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
        EXPECT_FALSE(closed());
        EXPECT_EQ(control<QTabWidget>("sstOption")->currentIndex(), 3);
        EXPECT_TRUE(control<QLineEdit>("txtEmailTimeLimit")->hasFocus());
    }
    retype("txtEmailTimeLimit", "300");
    saveAndExit();
    ASSERT_TRUE(closed());
    EXPECT_EQ(config("TrustedCertificateFile").toString(), ca);
    EXPECT_EQ(config("EmailTimeLimit").toInt(), 300);
}

TEST_F(OptionsWindowTest, AMissingProfileFileOpensWithNoProfilesAndIsWrittenOnSave) {
    QFile::remove(folder.filePath(kMailProfilesFileName));
    // OK for the notice, which appears while the window opens.
    prompter.answer(MsgAnswer::OK);
    open();
    EXPECT_EQ(prompter.last().text, "Information: no sections found in email providers database.");
    EXPECT_EQ(control<QComboBox>("cmbProfile")->count(), 0);
    saveAndExit();
    EXPECT_TRUE(closed());
    // Saving creates the profile file even when there are no profiles.
    EXPECT_TRUE(QFile::exists(folder.filePath(kMailProfilesFileName)));
}

TEST_F(OptionsWindowTest, ProfileFilesBeyondTheLimitOrUnreadableAreShownAsSuch) {
    const QString path = folder.filePath(kMailProfilesFileName);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray big;
    // 2048 sections, one more than the 2047 that are read.
    for (int i = 1; i <= 2048; ++i)
        big += QStringLiteral("[P%1]\r\nPortNumber=25\r\n").arg(i).toLatin1();
    file.write(big);
    file.close();
    prompter.answer(MsgAnswer::OK);
    open();
    EXPECT_EQ(prompter.last().text, "Warning: out of space in INI matrix for sections in file '" +
                                        path + "'. Further entries skipped.");
    EXPECT_EQ(prompter.last().caption, "modINIProcessor::ReadINIFile");
    // Only the sections that were read are offered.
    EXPECT_EQ(control<QComboBox>("cmbProfile")->count(), 2047);
    // Saving writes back nothing it did not read: the section past the limit stays.
    saveAndExit();
    ASSERT_TRUE(closed());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), big);
    file.close();
    // Deleted here so open() can create a fresh window on the second file.
    delete window.data();

    // An entry before the first section: reported, the profiles unused and the file kept.
    const QByteArray broken = "PortNumber=25\r\n[Work]\r\nUserName=a\r\n";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(broken);
    file.close();
    open();
    // Reported once through the error reporter rather than by a prompt.
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports().first().moduleName, "frmOption");
    EXPECT_EQ(reporter.reports().first().description,
              "Error reading .INI file 'Email Providers Settings.ini'. Check its syntax");
    // Profiles cannot be loaded from a file that failed to read.
    EXPECT_FALSE(control("cmdLoadProfile")->isEnabled());
    saveAndExit();
    EXPECT_TRUE(closed());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Saving does not overwrite the file that could not be read.
    EXPECT_EQ(file.readAll(), broken);
}

TEST_F(OptionsWindowTest, RateTypesAreCreatedRenamedMovedAndDeleted) {
    open();
    clickTab(4);
    auto* list = control<QListWidget>("dblRateTypes");
    // Clicks the centre of a row in the list's viewport.
    const auto clickRow = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    };
    clickRow(0);
    EXPECT_EQ(control<QLineEdit>("txtPrintName")->text(), "Repair");
    // The first type cannot move up.
    EXPECT_FALSE(control("cmdMoveUp")->isEnabled());
    EXPECT_TRUE(control("cmdMoveDown")->isEnabled());

    // A name in use is refused and asked again.
    prompter.answerInput(QStringLiteral("repair"))
        .answer(MsgAnswer::OK)
        .answerInput(QStringLiteral("Paint"));
    retype("txtPrintName", "Painting");
    click("cmdNew");
    EXPECT_EQ(prompter.prompts().at(1).text,
              "The Rate Type name 'repair' already exists. Please enter a unique Rate Type name.");
    EXPECT_EQ(prompter.prompts().at(2).text, "Enter new Rate Type name");
    EXPECT_EQ(list->currentItem()->text(), "Paint");
    // The new type is last, so it cannot move down.
    EXPECT_FALSE(control("cmdMoveDown")->isEnabled());

    // Yes answers the warning that a move may take long.
    prompter.answer(MsgAnswer::Yes);
    click("cmdMoveUp");
    EXPECT_EQ(prompter.last().text, "Note: this may take more than 5 minutes to complete if you "
                                    "have done more than 1000 quotes. Continue?");
    EXPECT_EQ(list->currentItem()->text(), "Paint");
    // Moving up swapped Paint with Refinishing: the ids stay in place and the names trade, so
    // Paint now has id 3 and stays chosen.
    EXPECT_EQ(rateTypes(),
              (QStringList{"1:Repair:Repair", "2:Remove and Replace:Remove and Replace",
                           "3:Paint:Painting", "4:Refinishing:Refinishing"}));

    prompter.answer(MsgAnswer::OK);
    click("cmdDelete");
    EXPECT_EQ(prompter.last().text, "Rate Type 'Paint' deleted.");
    EXPECT_EQ(list->count(), 3);
    // After a delete, the first row is chosen.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// The list was shown before another workstation reordered the rate types: each change of the
// one chosen is refused with the message, and the list is shown again with nothing chosen.
TEST_F(OptionsWindowTest, ARateTypeChangedElsewhereIsNotChangedAgain) {
    open();
    clickTab(4);
    auto* list = control<QListWidget>("dblRateTypes");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(list->currentItem()->text(), "Remove and Replace");
    // Changed directly on the database while the window still shows the old order; an empty path
    // and no progress sink are enough here.
    ASSERT_EQ(RateTypes(*quoteDB).Move(2, "Remove and Replace", -1, QString(), nullptr), 1);
    const QStringList moved = rateTypes();

    // Yes answers the move warning, and OK answers the refusal.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    click("cmdMoveUp");
    EXPECT_EQ(prompter.last().text,
              "The rate types were changed at another workstation after this list was shown, so "
              "nothing was changed. The list now shows them as they are; choose the rate type "
              "again.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(rateTypes(), moved);
    // The list is reloaded from the database with nothing chosen, so moving up is disabled again.
    EXPECT_EQ(list->item(0)->text(), "Remove and Replace");
    EXPECT_EQ(list->currentItem(), nullptr);
    EXPECT_FALSE(control("cmdMoveUp")->isEnabled());
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(OptionsWindowTest, ChoosingARateTypeStoresAnEmptyPrintNameForANullOne) {
    // Gives type 2 a null print name before the window opens.
    quoteDB->Execute(QStringLiteral("UPDATE RateType SET PrintName = Null WHERE RateTypeID = 2"));
    open();
    clickTab(4);
    auto* list = control<QListWidget>("dblRateTypes");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    // A null print name is shown as Undefined, while an empty string, not that text, is written
    // back.
    EXPECT_EQ(control<QLineEdit>("txtPrintName")->text(), "Undefined");
    const QVariant printName =
        scalar(*quoteDB, QStringLiteral("SELECT PrintName FROM RateType WHERE RateTypeID = 2"));
    EXPECT_FALSE(printName.isNull());
    EXPECT_EQ(printName.toString(), "");
    // The other types keep their print names.
    EXPECT_FALSE(
        scalar(*quoteDB, QStringLiteral("SELECT PrintName FROM RateType WHERE RateTypeID = 3"))
            .toString()
            .isEmpty());
}

} // namespace
