/*
 * Drives the quote wizard end to end through its modal steps. Before run() starts the wizard, each
 * test queues what to do when the next step dialog or the database browser appears. Handlers are
 * nested so that each is registered only when the flow reaches it. The scripted prompter answers
 * message boxes in order and the reporter records errors; tests then check the prompts, any
 * reports, and whether a quote editor opened with the chosen vehicle.
 */
#include "FindControl.h"
#include "ModalDialogHelper.h"
#include "SettingsFixture.h"
#include "browser/BrowserCommands.h"
#include "browser/frmBrowse.h"
#include "core/Clock.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "settings/QuoteWizard.h"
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
    // Points the program session and the browser session at the same databases, fixes the clock
    // and adds the one client that step 2 shows.
    void SetUp() override {
        SettingsFixture::SetUp();
        SetQuoteEditorSession(app);
        app.TavrinDB = quoteDB;
        app.TavrinDBName = quotePath();
        app.ConfigDB = configDB;
        Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        quoteDB->Execute("INSERT INTO Client (ContactFirstName, ContactLastName) VALUES "
                         "('Jane', 'Citizen')");
        session.QuoteDB = quoteDB;
        session.prompter = &prompter;
        session.reporter = &reporter;
        session.UserName = "admin";
    }
    // Deletes any browser or quote editor still open, after marking the browser as unloading and
    // the program as shutting down, then runs pending events before the clock and the fixture are
    // reset.
    void TearDown() override {
        if (frmBrowse* browser = DatabaseBrowser()) {
            browser->SetUnloadState(true);
            delete browser;
        }
        if (mdiQuoteEd* editor = QuoteEditor()) {
            app.IsShuttingDown = true;
            delete editor;
        }
        QApplication::processEvents();
        Clock::reset();
        SettingsFixture::TearDown();
    }

    // Adds one vehicle, plate ABC123, for client 1, along with its vehicle type.
    void addVehicle() {
        quoteDB->Execute("INSERT INTO VehicleType (Make, Model, [Year], Body) VALUES ('Toyota', "
                         "'Corolla', '2015', 'Sedan')");
        quoteDB->Execute("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate) VALUES (1, 1, "
                         "'ABC123')");
    }

    // On the next step shown: unticks its automatic box (when it has one) and clicks a button.
    static void onStep(const QString& name, const QString& button,
                       std::function<void(QDialog*)> check = {}) {
        // Each ticked box is clicked at x=4, mid-height, to untick it before the optional check
        // runs and the named button is clicked.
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
            // The exit is posted with a zero-delay timer, so it runs from the event loop after the
            // browser has been shown.
            QTimer::singleShot(0, browser, [browser, expectedTab] {
                EXPECT_EQ(browser->Mode(), expectedTab);
                browser->findChild<QAction*>("mnuExitBrowse")->trigger();
            });
        });
    }

    void run() {
        QuoteWizard wizard(session, nullptr);
        wizard.Start();
        // Runs deferred deletions first, so the check below sees whether a browser really outlived
        // the wizard.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(DatabaseBrowser(), nullptr);
    }

    ScriptedPrompter prompter;
    BrowserSession session;
    Session app;
};

TEST_F(QuoteWizardTest, AClientAndAVehicleChosenOpenANewQuoteForThePlate) {
    addVehicle();
    // The two OK answers cover the prompts that send the user to the browser, first for the client
    // and then for the vehicle.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    // Browser tab 0 is where the client is chosen and tab 1 the vehicle; step 2 shows the client's
    // names and step 3 the plate.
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
    ASSERT_NE(QuoteEditor(), nullptr);
    ASSERT_NE(QuoteEditor()->ActiveQuote(), nullptr);
    EXPECT_TRUE(Control<QComboBox>(QuoteEditor()->ActiveQuote(), QStringLiteral("dbcVehicle"))
                    ->currentText()
                    .contains("ABC123"));
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(QuoteWizardTest, NoVehicleReportsAndEndsBeforeStepThree) {
    // Without a vehicle, leaving the browser after step 2 gives one error report from that step,
    // and no quote editor opens.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    onStep("frmQuoteWizardStep1", "cmdGo", [](QDialog*) {
        onBrowser(0);
        onStep("frmQuoteWizardStep2", "cmdGo", [](QDialog*) { onBrowser(1); });
    });
    run();
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports().first().moduleName, "frmQuoteWizardStep2");
    EXPECT_EQ(reporter.reports().first().description, "No Vehicle record was selected.");
    EXPECT_EQ(QuoteEditor(), nullptr);
}

TEST_F(QuoteWizardTest, NoClientEndsTheWizardWithoutStepTwo) {
    // With no client, the wizard ends after the first browser: one prompt and no report.
    quoteDB->Execute("DELETE FROM Client");
    prompter.answer(MsgAnswer::OK);
    onStep("frmQuoteWizardStep1", "cmdGo", [](QDialog*) { onBrowser(0); });
    run();
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(QuoteWizardTest, BackReturnsToTheStepBefore) {
    // The Yes answers the exit question asked when step 1 is cancelled after going back.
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
    EXPECT_EQ(QuoteEditor(), nullptr);
}

TEST_F(QuoteWizardTest, CancelAsksBeforeEnding) {
    // No to the first exit question keeps the step open; Yes to the second ends the wizard.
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

} // namespace
