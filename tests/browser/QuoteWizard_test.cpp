/*
 * Drives the quote wizard end to end through its own dialogs and the browser windows it opens.
 * Each test queues handlers with ModalDialogHelper::onNextShown, queues prompt answers with the
 * scripted prompter, then calls run(). Handlers nest because each one must be queued before the
 * dialog it handles appears inside the previous dialog's modal loop; every click therefore comes
 * last in its handler. DatabaseBrowserHost builds browsers from the fixture's BrowserSession,
 * while QuoteEditorHost works on the program's Session, so SetUp points both at the same quote
 * database.
 */
#include "../settings/SettingsFixture.h"
#include "FindControl.h"
#include "ModalDialogHelper.h"
#include "browser/BrowseTabs.h"
#include "browser/DatabaseBrowserHost.h"
#include "browser/QuoteWizard.h"
#include "browser/frmBrowse.h"
#include "core/Clock.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/Session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The wizard over a quote database with one client; the quote editor works on the program's
// session.
class QuoteWizardTest : public SettingsFixture {
protected:
    // The clock is fixed so that anything stamped with the time repeats from run to run.
    void SetUp() override {
        SettingsFixture::SetUp();
        app.TavrinDB = quoteDB;
        app.TavrinDBName = quotePath();
        app.ConfigDB = configDB;
        Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        // The single client inserted here is the one addVehicle refers to by key 1, which holds
        // only while it and that vehicle type are the first rows of their tables.
        quoteDB->Execute("INSERT INTO Client (ContactFirstName, ContactLastName) VALUES "
                         "('Jane', 'Citizen')");
        session.QuoteDB = quoteDB;
        session.prompter = &prompter;
        session.reporter = &reporter;
        session.UserName = "admin";
    }
    // The browser is marked as unloading and the program as shutting down before each window is
    // deleted; the clock is reset so the fixed time does not reach other tests.
    void TearDown() override {
        if (frmBrowse* browser = browsers.Current()) {
            browser->SetUnloadState(true);
            delete browser;
        }
        if (mdiQuoteEd* editor = editors.Current()) {
            app.IsShuttingDown = true;
            delete editor;
        }
        QApplication::processEvents();
        Clock::reset();
        SettingsFixture::TearDown();
    }

    void addVehicle() {
        quoteDB->Execute("INSERT INTO VehicleType (Make, Model, [Year], Body) VALUES ('Toyota', "
                         "'Corolla', '2015', 'Sedan')");
        quoteDB->Execute("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate) VALUES (1, 1, "
                         "'ABC123')");
    }

    // On the next step shown: unticks its automatic box (when it has one) and clicks a button.
    static void onStep(const QString& name, const QString& button,
                       std::function<void(QDialog*)> check = {}) {
        // Fails if a different step appears. Every ticked box is clicked near its left edge, at
        // mid-height, to untick it; check then runs and can queue the handlers for what the button
        // opens.
        ModalDialogHelper::onNextShown<QDialog>([=](QDialog* step) {
            EXPECT_EQ(step->objectName(), name);
            for (QCheckBox* box : step->findChildren<QCheckBox*>())
                if (box->isChecked())
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            if (check)
                check(step);
            QTest::mouseClick(step->findChild<QPushButton*>(button), Qt::LeftButton);
        });
    }
    // When the browser is shown: leaves it with its Exit command, on the tab it shows.
    static void onBrowser(int expectedTab) {
        ModalDialogHelper::onNextShown<frmBrowse>([expectedTab](frmBrowse* browser) {
            // The zero-delay timer lets the browser finish being shown before its tab is checked
            // and Exit is triggered.
            QTimer::singleShot(0, browser, [browser, expectedTab] {
                EXPECT_EQ(browser->Mode(), expectedTab);
                browser->findChild<QAction*>("mnuExitBrowse")->trigger();
            });
        });
    }

    // When the browser is shown on the tab: does `act` in it, then leaves it with its Exit
    // command.
    static void inBrowser(int expectedTab, std::function<void(frmBrowse*)> act) {
        ModalDialogHelper::onNextShown<frmBrowse>([expectedTab, act](frmBrowse* browser) {
            // act runs on the shown browser before Exit, so anything typed there is still in the
            // browser when the wizard takes over again.
            QTimer::singleShot(0, browser, [browser, expectedTab, act] {
                EXPECT_EQ(browser->Mode(), expectedTab);
                act(browser);
                browser->findChild<QAction*>("mnuExitBrowse")->trigger();
            });
        });
    }
    static void typeInto(frmBrowse* browser, const char* name, const QString& text) {
        QWidget* box = browser->findChild<QWidget*>(name);
        ASSERT_NE(box, nullptr) << name;
        // Text for a combo box goes into its line edit.
        if (auto* combo = qobject_cast<QComboBox*>(box))
            box = combo->lineEdit();
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // Waits until the browser has typed the owner keys into its owner list.
    static QString ownerTyped(frmBrowse* browser) {
        auto* owner = browser->findChild<QComboBox*>("dbcVehicleOwner");
        // Polls at most 30 times, 100 ms apart, and returns whatever text is there, which may
        // still be empty.
        for (int wait = 0; wait < 30 && owner->currentText().isEmpty(); ++wait)
            QTest::qWait(100);
        return owner->currentText();
    }
    static void click(QDialog* step, const char* button) {
        QTest::mouseClick(step->findChild<QPushButton*>(button), Qt::LeftButton);
    }

    // Start returns once the wizard has ended. Sending the deferred deletes afterwards runs any
    // deleteLater on the browser, so a null Current() shows that the wizard unloaded it.
    void run() {
        QuoteWizard wizard(browsers, editors, nullptr);
        wizard.Start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(browsers.Current(), nullptr);
    }

    ScriptedPrompter prompter;
    BrowserSession session;
    // The session is copied each time a browser is built, so every browser sees the fields set in
    // SetUp.
    DatabaseBrowserHost browsers{[this] { return session; }};
    Session app;
    QuoteEditorHost editors{app};
};

TEST_F(QuoteWizardTest, AClientAndAVehicleChosenOpenANewQuoteForThePlate) {
    addVehicle();
    // Each of the two browser steps shows one information prompt, answered OK.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    // Tab 0 is the client tab and tab 1 the vehicle tab; step two must show the chosen client's
    // names, and step three the chosen vehicle's plate.
    onStep("frmQuoteWizardStep1", "cmdGo", [](QDialog*) {
        onBrowser(0);
        onStep("frmQuoteWizardStep2", "cmdGo", [](QDialog* step) {
            EXPECT_EQ(step->findChild<QLineEdit*>("txtClientFirstName")->text(), "Jane");
            EXPECT_EQ(step->findChild<QLineEdit*>("txtClientLastName")->text(), "Citizen");
            onBrowser(1);
            onStep("frmQuoteWizardStep3", "cmdGo", [](QDialog* step3) {
                EXPECT_EQ(step3->findChild<QLineEdit*>("txtPlate")->text(), "ABC123");
            });
        });
    });
    run();
    EXPECT_EQ(prompter.prompts().at(0).text,
              "Go to or add the client you want to use and click on the Exit button.");
    EXPECT_EQ(prompter.prompts().at(0).caption, "Quote Wizard");
    EXPECT_EQ(prompter.prompts().at(1).text,
              "Go to or add the vehicle you want to use and click on the Exit button.");
    ASSERT_NE(editors.Current(), nullptr);
    ASSERT_NE(editors.Current()->ActiveQuote(), nullptr);
    EXPECT_TRUE(editors.Current()->ActiveQuote()->VehicleText().contains("ABC123"));
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// With no vehicle in the database, the second browser returns nothing, so step two reports and no
// quote editor is opened.
TEST_F(QuoteWizardTest, NoVehicleReportsAndEndsBeforeStepThree) {
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    onStep("frmQuoteWizardStep1", "cmdGo", [](QDialog*) {
        onBrowser(0);
        onStep("frmQuoteWizardStep2", "cmdGo", [](QDialog*) { onBrowser(1); });
    });
    run();
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports().first().moduleName, "frmQuoteWizardStep2");
    EXPECT_EQ(reporter.reports().first().description, "No Vehicle record was selected.");
    EXPECT_EQ(editors.Current(), nullptr);
}

TEST_F(QuoteWizardTest, NoClientEndsTheWizardWithoutStepTwo) {
    // With no client to choose, only the first prompt appears and the wizard ends quietly, without
    // a report or step two.
    quoteDB->Execute("DELETE FROM Client");
    prompter.answer(MsgAnswer::OK);
    onStep("frmQuoteWizardStep1", "cmdGo", [](QDialog*) { onBrowser(0); });
    run();
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(QuoteWizardTest, BackReturnsToTheStepBefore) {
    // The second answer confirms the exit asked for on the Cancel of the returned step one.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::Yes);
    onStep("frmQuoteWizardStep1", "cmdGo", [](QDialog*) {
        onBrowser(0);
        onStep("frmQuoteWizardStep2", "cmdBack", [](QDialog*) {
            onStep("frmQuoteWizardStep1", "cmdCancel", [](QDialog* step1) {
                EXPECT_FALSE(step1->findChild<QCheckBox*>("chkAutoCreateClient")->isChecked());
            });
        });
    });
    run();
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.last().text, "Are you sure you want to exit the Quote Wizard?");
    EXPECT_EQ(editors.Current(), nullptr);
}

TEST_F(QuoteWizardTest, CancelAsksBeforeEnding) {
    // The first No keeps the step open; the second click's Yes ends the wizard.
    prompter.answer(MsgAnswer::No).answer(MsgAnswer::Yes);
    ModalDialogHelper::onNextShown<QDialog>([](QDialog* step) {
        auto* cancel = step->findChild<QPushButton*>("cmdCancel");
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_TRUE(step->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    run();
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.last().text, "Are you sure you want to exit the Quote Wizard?");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Question);
    EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
}

// Unlike onStep, these handlers leave the automatic boxes ticked, and the browser is then expected
// in RecordState 2 on both tabs. Only the client is saved by the test, yet afterwards the
// vehicle's row exists and is owned by the new client.
TEST_F(QuoteWizardTest, ANewClientWithATitleOwnsTheNewVehicleAndTheBrowserIsUnloaded) {
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    ModalDialogHelper::onNextShown<QDialog>([](QDialog* step1) {
        inBrowser(BrowseTabs::Client, [](frmBrowse* browser) {
            EXPECT_EQ(browser->RecordState(), 2);
            typeInto(browser, "cmbClientTitle", "Ms");
            typeInto(browser, "txtClientContactFirstName", "Bethany");
            typeInto(browser, "txtClientContactLastName", "Brooks");
            browser->findChild<QAction*>("mnuSaveBrowse")->trigger();
        });
        ModalDialogHelper::onNextShown<QDialog>([](QDialog* step2) {
            EXPECT_TRUE(step2->findChild<QCheckBox*>("chkAutoCreateVehicle")->isChecked());
            inBrowser(BrowseTabs::Vehicle, [](frmBrowse* browser) {
                EXPECT_EQ(browser->RecordState(), 2);
                // The owner list shows the new client as last name, comma, first name.
                EXPECT_EQ(ownerTyped(browser), "Brooks, Bethany");
                typeInto(browser, "txtVehiclePlate", "XYZ789");
            });
            ModalDialogHelper::onNextShown<QDialog>([](QDialog* step3) {
                EXPECT_EQ(step3->findChild<QLineEdit*>("txtPlate")->text(), "XYZ789");
                click(step3, "cmdGo");
            });
            click(step2, "cmdGo");
        });
        click(step1, "cmdGo");
    });
    run();
    EXPECT_EQ(scalar(*quoteDB, "SELECT ClientID FROM Vehicle WHERE Plate = 'XYZ789'"),
              scalar(*quoteDB, "SELECT ClientID FROM Client WHERE ContactLastName = 'Brooks'"));
    ASSERT_NE(editors.Current(), nullptr);
    ASSERT_NE(editors.Current()->ActiveQuote(), nullptr);
    EXPECT_TRUE(editors.Current()->ActiveQuote()->VehicleText().contains("XYZ789"));
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(QuoteWizardTest, BackFromStepThreeTypesTheOwnerAgainAndAnUnsavedVehicleIsNotOffered) {
    // Five prompts are answered in order, and the last Yes confirms leaving the wizard from the
    // second step three.
    prompter.answer(MsgAnswer::OK)
        .answer(MsgAnswer::OK)
        .answer(MsgAnswer::OK)
        .answer(MsgAnswer::Yes)
        .answer(MsgAnswer::Yes);
    onStep("frmQuoteWizardStep1", "cmdGo", [](QDialog*) {
        onBrowser(BrowseTabs::Client);
        ModalDialogHelper::onNextShown<QDialog>([](QDialog* step2) {
            inBrowser(BrowseTabs::Vehicle, [](frmBrowse* browser) {
                EXPECT_EQ(ownerTyped(browser), "Citizen, Jane");
                typeInto(browser, "txtVehiclePlate", "NEW1");
                browser->findChild<QAction*>("mnuSaveBrowse")->trigger();
            });
            ModalDialogHelper::onNextShown<QDialog>([](QDialog* step3) {
                EXPECT_EQ(step3->findChild<QLineEdit*>("txtPlate")->text(), "NEW1");
                // Back from step three shows step two again; its browser types the owner again,
                // and the new vehicle is dropped with the cancel-new command.
                ModalDialogHelper::onNextShown<QDialog>([](QDialog* again) {
                    EXPECT_EQ(again->objectName(), "frmQuoteWizardStep2");
                    inBrowser(BrowseTabs::Vehicle, [](frmBrowse* browser) {
                        EXPECT_EQ(ownerTyped(browser), "Citizen, Jane");
                        typeInto(browser, "txtVehiclePlate", "NEW2");
                        browser->findChild<QAction*>("mnuCancelNewBrowse")->trigger();
                    });
                    ModalDialogHelper::onNextShown<QDialog>([](QDialog* step3) {
                        // The vehicle shown once the new one was dropped.
                        EXPECT_EQ(step3->findChild<QLineEdit*>("txtPlate")->text(), "NEW1");
                        click(step3, "cmdCancel");
                    });
                    click(again, "cmdGo");
                });
                click(step3, "cmdBack");
            });
            click(step2, "cmdGo");
        });
    });
    run();
    EXPECT_EQ(prompter.last().text, "Are you sure you want to exit the Quote Wizard?");
    // Only the saved vehicle remains, and cancelling from step three opens no quote.
    EXPECT_EQ(scalar(*quoteDB, "SELECT Count(*) FROM Vehicle").toInt(), 1);
    EXPECT_EQ(editors.Current(), nullptr);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(QuoteWizardTest, AVehicleTabTheBrowserRefusesKeepsStepTwo) {
    // The fourth answer, Yes, confirms the cancel after the refusal.
    prompter.answer(MsgAnswer::OK)
        .answer(MsgAnswer::OK)
        .answer(MsgAnswer::OK)
        .answer(MsgAnswer::Yes);
    onStep("frmQuoteWizardStep1", "cmdGo", [this](QDialog*) {
        onBrowser(BrowseTabs::Client);
        ModalDialogHelper::onNextShown<QDialog>([this](QDialog* step2) {
            // The client left in the hidden browser can no longer be saved.
            browsers.Current()->findChild<QLineEdit*>("txtClientContactLastName")->clear();
            click(step2, "cmdGo");
            EXPECT_TRUE(step2->isVisible());
            click(step2, "cmdCancel");
        });
    });
    run();
    ASSERT_EQ(prompter.prompts().size(), 4);
    EXPECT_EQ(prompter.prompts().at(2).text, "Add client: you must enter a last name.");
    EXPECT_TRUE(reporter.reports().isEmpty());
    EXPECT_EQ(scalar(*quoteDB, "SELECT ContactLastName FROM Client").toString(), "Citizen");
}

} // namespace
