/*
 * Tests the database browser window frmBrowse through its controls, menus, toolbar and shortcuts,
 * using the fixture's helpers to type, save, add, cancel, move between records, change tab, choose
 * records and search. Messages go through the fixture's prompter, which is given its answers
 * before the step that asks and keeps each message shown; error reports go to the reporter, and
 * tests that expect some set expectNoReports to false. Across these tests, record state 0 means no
 * record is shown, 1 a stored record and 2 an unsaved new one. The table contents are checked
 * through count, field and lastID. The later tests attach the browser to the main window, the
 * quote editor, the add-item dialog and the job board.
 */
#include "BrowserWindowFixture.h"
#include "Eventually.h"
#include "board/frmJobBoard.h"
#include "browser/BrowseTabs.h"
#include "browser/BrowserCommands.h"
#include "catalogue/frmAddItem.h"
#include "core/QuoteCodes.h"
#include "database/Connection.h"
#include "quote/JobBoardModel.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/frmQMain.h"
#include "ui/RecordsetModel.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTextCursor>

namespace {

using Browse = BrowserWindowFixture;

TEST_F(Browse, OpensOnTheClientTabWithTheTabsInOrder) {
    addClient("Smith", "John");
    openBrowser();
    // browserActive follows the session's SetBrowserActive, set on open and cleared on close.
    EXPECT_TRUE(browserActive);
    QTabWidget* tabs = control<QTabWidget>("sstBrowse");
    // The tab captions carry their mnemonic ampersands.
    const QStringList captions = {"C&lient", "&Vehicle",  "E&mployee", "&Rate",
                                  "&Item",   "&Supplier", "&Insurer",  "Vehicle &Type"};
    ASSERT_EQ(tabs->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_EQ(browser->Mode(), 0);
    // State 1 because the one client added is shown.
    EXPECT_EQ(browser->RecordState(), 1);
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Smith");
    EXPECT_TRUE(action("mnuSaveBrowse")->isEnabled());
    // Cancel-new stays disabled until a new record is started, and find-next until a search has
    // run.
    EXPECT_FALSE(action("mnuCancelNewBrowse")->isEnabled());
    EXPECT_FALSE(action("mnuFindNextBrowse")->isEnabled());
    // There are eight tabs, so index 8 is refused and the mode stays on the Client tab.
    EXPECT_FALSE(browser->SetInitialTab(8));
    EXPECT_EQ(browser->Mode(), 0);
    browser->close();
    EXPECT_FALSE(browserActive);
}

TEST_F(Browse, AddsAClientWithQuotesInItsNameAndRefusesOneWithoutALastName) {
    openBrowser();
    // An empty Client table gives state 0.
    EXPECT_EQ(browser->RecordState(), 0);
    addNew();
    EXPECT_EQ(browser->RecordState(), 2);
    // While a new client is unsaved, the Vehicle tab cannot be chosen.
    EXPECT_FALSE(control<QTabWidget>("sstBrowse")->isTabEnabled(1));
    type("txtClientContactFirstName", "\"Fast\" Eddie");
    // The answer queued here is used by the refusal message that the save below shows.
    prompter.answer(MsgAnswer::OK);
    save();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, "Add client: you must enter a last name.");
    EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    // The refused save leaves the new record open and writes nothing.
    EXPECT_EQ(browser->RecordState(), 2);
    EXPECT_EQ(count("Client"), 0);

    type("txtClientContactLastName", "O'Brien");
    save();
    EXPECT_EQ(browser->RecordState(), 1);
    EXPECT_TRUE(control<QTabWidget>("sstBrowse")->isTabEnabled(1));
    // The apostrophe is stored as typed; the condition doubles it to match.
    EXPECT_EQ(count("Client", "ContactLastName = 'O''Brien'"), 1);
    EXPECT_EQ(box("txtClientClientID")->text(), QString::number(lastID("Client")));
    // The formatted name is "Last, First", with the first name's quotes kept.
    EXPECT_EQ(browser->GetClientNameFormatted(), "O'Brien, \"Fast\" Eddie");
}

} // namespace

namespace {

TEST_F(Browse, EachTabRefusesAnEmptyNewRecordWithItsMessageAndCancelDropsIt) {
    openBrowser();
    // Only the record tabs are walked; the table list below names one table for each of them.
    for (int tab = 0; tab < BrowseTabs::kRecordTabs; ++tab) {
        SCOPED_TRACE(tab);
        clickTab(tab);
        ASSERT_EQ(browser->Mode(), tab);
        addNew();
        ASSERT_EQ(browser->RecordState(), 2);
        prompter.answer(MsgAnswer::OK);
        save();
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.last().text, BrowseTabs::CheckMessage(tab));
        EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
        EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
        EXPECT_EQ(browser->RecordState(), 2);
        prompter.clear();
        // Answering No to the abandon question keeps the new record; Yes drops it and returns to
        // state 0.
        prompter.answer(MsgAnswer::No);
        clickToolbar("tbrCancel");
        EXPECT_EQ(browser->RecordState(), 2);
        prompter.answer(MsgAnswer::Yes);
        clickToolbar("tbrCancel");
        EXPECT_EQ(prompter.last().text, "Are you sure you want to abandon this record?");
        EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
        EXPECT_EQ(browser->RecordState(), 0);
        prompter.clear();
    }
    for (const char* table :
         {"Client", "Vehicle", "Employee", "Rate", "Item", "Supplier", "Insurer"})
        EXPECT_EQ(count(table), 0) << table;
}

TEST_F(Browse, MovingToAnotherRecordSavesTheEditFirst) {
    addClient("Adams");
    const qint32 brown = addClient("Brown");
    addClient("Clark");
    openBrowser();
    navigate("cmdClientNext");
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Brown");
    type("txtClientContactFirstName", "Bob");
    // Moving on writes the pending first name to the record left before showing the next one.
    navigate("cmdClientNext");
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Clark");
    EXPECT_EQ(field("Client", brown, "ContactFirstName").toString(), "Bob");
    // Next on the last record and Previous on the first leave the record unchanged.
    navigate("cmdClientNext");
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Clark");
    navigate("cmdClientFirst");
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Adams");
    navigate("cmdClientPrevious");
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Adams");
    navigate("cmdClientLast");
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Clark");

    // A refused check keeps the user on the record.
    box("txtClientContactLastName")->clear();
    prompter.answer(MsgAnswer::OK);
    // The emptied last name fails the check, so the move is refused and the ID box still shows the
    // last client.
    navigate("cmdClientPrevious");
    EXPECT_EQ(prompter.last().text, "Add client: you must enter a last name.");
    EXPECT_EQ(box("txtClientClientID")->text(), QString::number(lastID("Client")));
    prompter.answer(MsgAnswer::OK);
    clickTab(BrowseTabs::Vehicle);
    // A tab click is refused the same way, and the tab widget is put back on the Client tab.
    EXPECT_EQ(browser->Mode(), BrowseTabs::Client);
    EXPECT_EQ(control<QTabWidget>("sstBrowse")->currentIndex(), BrowseTabs::Client);
    // Restores the last name so the record passes its check again.
    type("txtClientContactLastName", "Clark");
}

// After a refused save's message the focus is back in the box to mend, whether the save came
// from Save, a record button or a click on another tab.
TEST_F(Browse, ARefusedSaveLeavesTheFocusInTheRefusedBox) {
    addClient("Adams");
    addClient("Brown");
    openBrowser();
    const auto expectFocusIn = [](const char* name) {
        // Pending events are processed before the focus is read.
        QApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
    };

    navigate("cmdClientNext");
    box("txtClientContactLastName")->clear();
    type("txtClientContactFirstName", "Bob");
    prompter.answer(MsgAnswer::OK);
    navigate("cmdClientPrevious");
    EXPECT_EQ(prompter.last().text, "Add client: you must enter a last name.");
    expectFocusIn("txtClientContactLastName");
    type("txtClientContactLastName", "Brown");
    save();

    clickTab(BrowseTabs::Rate);
    addNew();
    type("txtRateClass", "NRMA");
    type("txtRateSubClass", "R&R");
    prompter.answer(MsgAnswer::OK);
    save();
    // The class and subclass are filled but the rate is not, so the focus goes to the rate box.
    EXPECT_EQ(prompter.last().text, "Add rate: you must enter a class, subclass and rate.");
    expectFocusIn("txtRateRate");
    type("txtRateRate", "12.50");
    save();
    EXPECT_EQ(count("Rate"), 1);

    // A vehicle without its owner: back to the owner list.
    clickTab(BrowseTabs::Vehicle);
    addNew();
    type("txtVehiclePlate", "ABC123");
    prompter.answer(MsgAnswer::OK);
    save();
    EXPECT_EQ(prompter.last().text, "Add vehicle: you must enter an owner and plate.");
    QWidget* owner = control("dbcVehicleOwner");
    QApplication::processEvents();
    // The owner box is a combo box, so the focus may be on its line edit child rather than on the
    // combo itself.
    EXPECT_TRUE(QApplication::focusWidget() == owner ||
                owner->isAncestorOf(QApplication::focusWidget()));
    prompter.answer(MsgAnswer::Yes);
    clickToolbar("tbrCancel");

    clickTab(BrowseTabs::Employee);
    addNew();
    type("txtEmployeeLastName", "Smith");
    // The employee is stored first with a last name only, so the bad date typed next is refused by
    // the save that the tab click starts.
    save();
    type("txtEmployeeDateHired", "someday");
    prompter.answer(MsgAnswer::OK);
    clickTab(BrowseTabs::Client);
    EXPECT_EQ(prompter.last().text,
              "'someday' is not a valid date.\nExample of a valid date: 13-4-1996");
    EXPECT_EQ(browser->Mode(), BrowseTabs::Employee);
    expectFocusIn("txtEmployeeDateHired");
}

TEST_F(Browse, ChangingTabShowsTheRelatedRecord) {
    const qint32 adams = addClient("Adams");
    const qint32 brown = addClient("Brown");
    addClient("Clark");
    addVehicle(brown, "AAA111");
    addVehicle(adams, "ZZZ999");
    openBrowser();
    clickTab(BrowseTabs::Vehicle);
    // The Vehicle tab opens on the vehicle of the client shown, the first client.
    EXPECT_EQ(box("txtVehiclePlate")->text(), "ZZZ999");
    EXPECT_EQ(control<QComboBox>("dbcVehicleOwner")->currentText(), "Adams");
    navigate("cmdVehicleFirst");
    // The first vehicle belongs to the second client, so going back to the Client tab shows that
    // client.
    EXPECT_EQ(box("txtVehiclePlate")->text(), "AAA111");
    clickTab(BrowseTabs::Client);
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Brown");
    navigate("cmdClientLast");
    clickTab(BrowseTabs::Vehicle);
    // Clark has no vehicle: the tab stays on the record it showed.
    EXPECT_EQ(box("txtVehiclePlate")->text(), "AAA111");
}

TEST_F(Browse, AVehicleIsSavedWithItsOwnerAndAReusedVehicleType) {
    addClient("O'Brien", "Pat");
    const qint32 falcon = addVehicleType("Ford", "Falcon", "1998", "Sedan");
    openBrowser();
    clickTab(BrowseTabs::Vehicle);
    addNew();
    type("dbcVehicleOwner", "O'Brien, Pat");
    type("txtVehiclePlate", "\"FAST\"1");
    // Make, model and body are typed in other cases, yet they match the stored type, which is
    // reused: the type count stays 1.
    type("cmbVehicleMake", "ford");
    type("cmbVehicleModel", "FALCON");
    type("txtVehicleYear", "1998");
    type("cmbVehicleBody", "sedan");
    save();
    EXPECT_EQ(browser->RecordState(), 1);
    const qint32 vehicle = lastID("Vehicle");
    EXPECT_EQ(field("Vehicle", vehicle, "VehicleTypeID").toInt(), falcon);
    EXPECT_EQ(field("Vehicle", vehicle, "Plate").toString(), "\"FAST\"1");
    EXPECT_EQ(count("VehicleType"), 1);
    EXPECT_EQ(browser->GetVehiclePlateFormatted(), "\"FAST\"1");
    // The make box shows the stored spelling, not the one typed.
    EXPECT_EQ(control<QComboBox>("cmbVehicleMake")->currentText(), "Ford");

    // A changed model moves the vehicle to a new type and leaves the old one.
    QComboBox* model = control<QComboBox>("cmbVehicleModel");
    model->lineEdit()->selectAll();
    type(model->lineEdit(), "Territory");
    save();
    // The vehicle moves to a newly added type and the first type is kept.
    EXPECT_EQ(count("VehicleType"), 2);
    EXPECT_NE(field("Vehicle", vehicle, "VehicleTypeID").toInt(), falcon);

    // Without an owner the vehicle is refused.
    addNew();
    type("txtVehiclePlate", "XYZ");
    prompter.answer(MsgAnswer::OK);
    save();
    EXPECT_EQ(prompter.last().text, "Add vehicle: you must enter an owner and plate.");
    prompter.answer(MsgAnswer::Yes);
    clickToolbar("tbrCancel");
}

// The models of the make shown are read when the model box is entered, not at every move; the
// box shows the vehicle's model all along and its list opens on it.
TEST_F(Browse, TheModelsListIsReadWhenItsBoxIsEntered) {
    const qint32 falcon = addVehicleType("Ford", "Falcon", "1998", "Sedan");
    addVehicleType("Ford", "Territory", "2005", "Wagon");
    const qint32 commodore = addVehicleType("Holden", "Commodore", "2001", "Sedan");
    const qint32 owner = addClient("Smith");
    addVehicle(owner, "AAA111", falcon);
    addVehicle(owner, "BBB222", commodore);
    openBrowser();
    clickTab(BrowseTabs::Vehicle);
    auto* model = control<QComboBox>("cmbVehicleModel");
    EXPECT_EQ(model->currentText(), "Falcon");
    // The model box shows the vehicle's model but has no list entries before it is entered.
    EXPECT_EQ(model->count(), 0);

    QTest::mouseClick(model->lineEdit(), Qt::LeftButton);
    // Entering it lists the two models of the shown make in order, with the vehicle's own model
    // current.
    ASSERT_EQ(model->count(), 2);
    EXPECT_EQ(model->itemText(0), "Falcon");
    EXPECT_EQ(model->itemText(1), "Territory");
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_EQ(model->currentText(), "Falcon");

    // The next vehicle's make has other models: they are read when the box is entered again.
    navigate("cmdVehicleNext");
    EXPECT_EQ(model->currentText(), "Commodore");
    QTest::mouseClick(model->lineEdit(), Qt::LeftButton);
    ASSERT_EQ(model->count(), 1);
    EXPECT_EQ(model->itemText(0), "Commodore");
    EXPECT_EQ(model->currentText(), "Commodore");

    // Nothing was changed, so moving on writes nothing.
    navigate("cmdVehicleFirst");
    EXPECT_EQ(model->currentText(), "Falcon");
    // Three types still exist and one vehicle still uses the first, so the moves wrote nothing.
    EXPECT_EQ(count("VehicleType"), 3);
    EXPECT_EQ(count("Vehicle", "VehicleTypeID = " + QString::number(falcon)), 1);
}

TEST_F(Browse, TheVehicleTypeGridCorrectsATypeForEveryUserAndRefusesDeletingOneInUse) {
    const qint32 falcon = addVehicleType("Frod", "Falcon", "1998", "Sedan");
    const qint32 vehicle = addVehicle(addClient("Smith"), "S1", falcon);
    openBrowser();
    clickTab(BrowseTabs::Vehicle);
    // The make is stored misspelled, and the Vehicle tab shows it as stored.
    EXPECT_EQ(control<QComboBox>("cmbVehicleMake")->currentText(), "Frod");
    clickTab(BrowseTabs::VehicleType);
    // On the vehicle type grid the record menu commands are all disabled.
    EXPECT_FALSE(action("mnuNewBrowse")->isEnabled());
    EXPECT_FALSE(action("mnuSaveBrowse")->isEnabled());
    EXPECT_FALSE(action("mnuDeleteBrowse")->isEnabled());
    EXPECT_FALSE(action("mnuFindBrowse")->isEnabled());
    EXPECT_FALSE(action("mnuSelectAllBrowse")->isEnabled());
    auto* grid = control<QTableView>("dbgVehicleType");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Column 0, the key, is hidden, so column 1 is the first visible one.
    EXPECT_TRUE(grid->isColumnHidden(0));
    const QModelIndex make = grid->model()->index(0, 1);
    grid->setFocus();
    grid->setCurrentIndex(make);
    // F2 opens an editor on the cell, which takes the focus away from the grid.
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Ford");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The edit is written to the row as soon as Return ends it, and the Vehicle tab then shows the
    // corrected make.
    EXPECT_EQ(field("VehicleType", falcon, "Make").toString(), "Ford");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    prompter.answer(MsgAnswer::OK);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(prompter.last().text,
              QString("Delete vehicle type: there are vehicles associated with this vehicle type "
                      "(VehicleID=%1).\nDelete these, then delete the vehicle type.")
                  .arg(vehicle));
    // Deleting a type still in use is refused with a warning that names the vehicle, and the row
    // stays.
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(count("VehicleType"), 1);
    clickTab(BrowseTabs::Vehicle);
    EXPECT_EQ(control<QComboBox>("cmbVehicleMake")->currentText(), "Ford");
}

TEST_F(Browse, DeletingSelectedClientsStopsAtOneWithAVehicle) {
    const qint32 adams = addClient("Adams", {}, true);
    const qint32 brown = addClient("Brown", {}, true);
    addClient("Clark", {}, true);
    const qint32 vehicle = addVehicle(brown, "B1");
    openBrowser();
    // Picks the selected records in the choice dialog; the two OK answers are for the refusal and
    // for the count message.
    chooseRecords("cmdSelected");
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    action("mnuDeleteBrowse")->trigger();
    EXPECT_EQ(prompts(),
              QStringList({QString("Delete client: there are vehicles associated with this client "
                                   "(VehicleID=%1).\nDelete these, then delete the client.")
                               .arg(vehicle),
                           "1 record(s) deleted."}));
    // Two clients remain: the first was deleted, and deleting stopped at the client with a
    // vehicle, which is then shown.
    EXPECT_EQ(count("Client"), 2);
    // field gives a null QVariant for the deleted row.
    EXPECT_EQ(field("Client", adams, "ContactLastName"), QVariant());
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Brown");

    // The choice dialog closed without a button deletes nothing.
    ModalDialogHelper::onNextShown<frmSelectRec>([](frmSelectRec* d) { d->close(); });
    action("mnuDeleteBrowse")->trigger();
    EXPECT_EQ(count("Client"), 2);
}

TEST_F(Browse, DeletesTheCurrentInsurerAndAClientWithQuotesInItsName) {
    insert("Insurer", {"Name"}, {"NRMA"});
    addClient("\"Fast\" Eddie");
    openBrowser();
    clickTab(BrowseTabs::Insurer);
    chooseRecords("cmdCurrent");
    prompter.answer(MsgAnswer::OK);
    action("mnuDeleteBrowse")->trigger();
    EXPECT_EQ(prompter.last().text, "1 record(s) deleted.");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(count("Insurer"), 0);
    // Deleting the only insurer leaves nothing to show, so the state is 0.
    EXPECT_EQ(browser->RecordState(), 0);
    clickTab(BrowseTabs::Client);
    chooseRecords("cmdCurrent");
    prompter.answer(MsgAnswer::OK);
    action("mnuDeleteBrowse")->trigger();
    // The double quotes in the client's name do not stop its deletion.
    EXPECT_EQ(count("Client"), 0);
}

TEST_F(Browse, FindWalksTheMatchesAndReportsTheEnds) {
    addClient("Adams");
    const qint32 obrien = addClient("O'Brien", "Pat");
    addClient("Smith", "Ann");
    addClient("Smith", "Bob");
    openBrowser();
    findWith("Client.ContactLastName = 'Smith'");
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    // prompts() gives the messages shown since it was last called, so each check sees only the
    // newest one.
    EXPECT_EQ(prompts(), QStringList({"2 record(s) returned."}));
    EXPECT_EQ(box("txtClientContactFirstName")->text(), "Ann");
    EXPECT_TRUE(action("mnuFindNextBrowse")->isEnabled());
    // F2 goes to the next match and F3 to the previous one; at either end a message is shown and
    // the record stays.
    keys(QKeySequence(Qt::Key_F2));
    EXPECT_EQ(box("txtClientContactFirstName")->text(), "Bob");
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::Key_F2));
    EXPECT_EQ(prompts(), QStringList({"Next match not found."}));
    EXPECT_EQ(box("txtClientContactFirstName")->text(), "Bob");
    keys(QKeySequence(Qt::Key_F3));
    EXPECT_EQ(box("txtClientContactFirstName")->text(), "Ann");
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::Key_F3));
    EXPECT_EQ(prompts(), QStringList({"Previous match not found."}));
    navigate("cmdClientFirst");
    action("mnuFindFirstBrowse")->trigger();
    EXPECT_EQ(box("txtClientContactFirstName")->text(), "Ann");

    // A name with an apostrophe is found through a doubled quote or a pattern.
    findWith("Client.ContactLastName LIKE 'O?Brien'");
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(box("txtClientClientID")->text(), QString::number(obrien));
    // Drains the count message so it does not appear in later checks.
    prompts();

    // Changing tab ends the search.
    clickTab(BrowseTabs::Vehicle);
    EXPECT_FALSE(action("mnuFindNextBrowse")->isEnabled());
}

TEST_F(Browse, FindReportsAConditionTheDatabaseRefusesAndTicksMatchesOnRequest) {
    expectNoReports = false;
    addClient("O'Brien");
    addClient("Smith", "Ann");
    addClient("Smith", "Bob");
    openBrowser();
    // The unescaped apostrophe makes the condition invalid. The user is told that nothing matched,
    // and the error is reported once with the condition quoted.
    findWith("Client.ContactLastName = 'O'Brien'");
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(prompts(), QStringList({"No records found matching the query string "
                                      "'Client.ContactLastName = 'O'Brien''."}));
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports().first().handlerOrProcedure,
              "FindRecord:FindErrorHandler: the query string built in the QueryBuilder "
              "('Client.ContactLastName = 'O'Brien'') contains an error and cannot be processed.");

    // With the second argument true, the matches are ticked as selected instead of being walked.
    findWith("Client.ContactLastName = 'Smith'", true);
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(prompts(), QStringList({"2 record(s) selected."}));
    EXPECT_EQ(count("Client", "Selected = True"), 2);
    EXPECT_TRUE(control<QCheckBox>("chkClientSelect")->isChecked());
}

TEST_F(Browse, SelectAllAndDeselectAllWorkFromATextBox) {
    for (int i = 0; i < 10; ++i)
        addClient(QString("Client%1").arg(i), {}, i < 3);
    openBrowser();
    // Typing nothing puts the focus in a text box before the shortcuts are pressed.
    type("txtClientContactFirstName", "");
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Three of the ten clients were already selected, so only seven are counted.
    EXPECT_EQ(prompts(), QStringList({"7 record(s) selected."}));
    EXPECT_TRUE(control<QCheckBox>("chkClientSelect")->isChecked());
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(prompts(), QStringList({"All records in the dataset are already selected."}));
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Deselecting counts all ten records, not only those that were ticked.
    EXPECT_EQ(prompts(), QStringList({"10 record(s) deselected."}));
    EXPECT_EQ(count("Client", "Selected = True"), 0);
    EXPECT_FALSE(control<QCheckBox>("chkClientSelect")->isChecked());
    // Ticking the box writes the record at once.
    control<QCheckBox>("chkClientSelect")->setFocus();
    QTest::keyClick(control<QCheckBox>("chkClientSelect"), Qt::Key_Space);
    EXPECT_EQ(count("Client", "Selected = True"), 1);
}

TEST_F(Browse, PostCodesAreLearntOfferedAndChangedOnlyWhenAsked) {
    openBrowser();
    addNew();
    type("txtClientContactLastName", "Smith");
    type("txtClientCity", "Perth");
    type("txtClientPostalCode", "6000");
    save();
    // The suburb is stored in upper case with its post code.
    EXPECT_EQ(count("PostCode", "Suburb = 'PERTH' AND Postcode = '6000'"), 1);
    addNew();
    type("txtClientContactLastName", "Jones");
    type("txtClientCity", "perth");
    box("txtClientPostalCode")->setFocus();
    // Entering the empty post code box fills it from the stored suburb, matched without regard to
    // case.
    EXPECT_EQ(box("txtClientPostalCode")->text(), "6000");
    save();
    const qint32 jones = lastID("Client");

    QLineEdit* postCode = box("txtClientPostalCode");
    postCode->selectAll();
    type(postCode, "6001");
    prompter.answer(MsgAnswer::No);
    save();
    // Changing the code asks whether to change the stored one. No keeps the table's code, while
    // the client is still saved with the new one.
    EXPECT_EQ(prompter.last().text,
              "The postcode stored in your database for the suburb 'perth' is '6000'.\n"
              "Would you like to change this to '6001' ?");
    EXPECT_EQ(prompter.last().caption, "Tavrin");
    EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(field("Client", jones, "PostalCode").toString(), "6001");
    EXPECT_EQ(count("PostCode", "Postcode = '6000'"), 1);
    prompter.clear();

    // A record whose post code was not changed never asks.
    type("txtClientPhoneNumber", "9999");
    save();
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // A post code that is not a number is refused by the field check.
    postCode->selectAll();
    type(postCode, "WA");
    prompter.answer(MsgAnswer::OK);
    save();
    EXPECT_EQ(prompter.last().text,
              "'WA' is not a valid postcode.\nExample of a valid postcode: 6000");
}

TEST_F(Browse, ARateIsStampedWhenItsAmountChangesAndTakesItsTypeAtOnce) {
    openBrowser();
    clickTab(BrowseTabs::Rate);
    addNew();
    type("txtRateClass", "NRMA");
    type("txtRateSubClass", "Panel");
    type("txtRateRate", "55");
    auto* types = control<QListWidget>("dblRateTypes");
    ASSERT_EQ(types->count(), 3);
    // The first rate type is clicked before the save.
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {},
                      types->visualItemRect(types->item(0)).center());
    save();
    const qint32 rate = lastID("Rate");
    EXPECT_EQ(field("Rate", rate, "Type").toInt(), 2);
    EXPECT_EQ(field("Rate", rate, "RateTypeID").toInt(),
              types->item(0)->data(Qt::UserRole).toInt());
    // LastModified takes the fixture clock's time.
    EXPECT_EQ(field("Rate", rate, "LastModified").toDateTime(), Clock::now());
    // The rate is shown back formatted as currency.
    EXPECT_EQ(box("txtRateRate")->text(), "$55.00");

    const QDateTime later = Clock::now().addDays(2);
    Clock::setNow(later);
    // The type choice is written at once, without a save.
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {},
                      types->visualItemRect(types->item(2)).center());
    EXPECT_EQ(field("Rate", rate, "RateTypeID").toInt(),
              types->item(2)->data(Qt::UserRole).toInt());
    save();
    // Saving after only a type change leaves LastModified as it was; only a changed amount stamps
    // the later time.
    EXPECT_NE(field("Rate", rate, "LastModified").toDateTime(), later);
    box("txtRateRate")->selectAll();
    type("txtRateRate", "60");
    save();
    EXPECT_EQ(field("Rate", rate, "LastModified").toDateTime(), later);
}

TEST_F(Browse, AnItemTakesItsNameCodeAndBecomesAnExtraAtOnce) {
    insert("Supplier", {"Name"}, {"Repco"});
    openBrowser();
    clickTab(BrowseTabs::Item);
    addNew();
    // A new item starts as a part.
    EXPECT_TRUE(control<QRadioButton>("optItemPart")->isChecked());
    type("txtItemName", "Front Bumper Bar");
    box("txtItemAbbrev")->setFocus();
    // Entering the empty abbreviation box fills it from the name's initials.
    EXPECT_EQ(box("txtItemAbbrev")->text(), "FBB");
    type("dbcItemSupplier", "Repco");
    type("txtItemCostPerUnit", "abc");
    prompter.answer(MsgAnswer::OK);
    save();
    EXPECT_EQ(prompter.last().text,
              "'abc' is not a valid currency amount.\nExample of a valid amount: 30,123.45");
    type("txtItemCostPerUnit", "120");
    type("cmbItemMake", "Ford");
    save();
    const qint32 item = lastID("Item");
    EXPECT_EQ(field("Item", item, "Type").toInt(), 0);
    EXPECT_EQ(field("Item", item, "Abbrev").toString(), "FBB");
    EXPECT_EQ(field("Item", item, "SupplierID").toInt(), lastID("Supplier"));
    // Typing a make gives the item a vehicle type.
    EXPECT_FALSE(field("Item", item, "VehicleTypeID").isNull());
    EXPECT_TRUE(box("txtItemRRUnits")->isVisible());
    // Clicking Extra writes Type 1 at once and hides the part-only boxes.
    QTest::mouseClick(control<QRadioButton>("optItemExtra"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(field("Item", item, "Type").toInt(), 1);
    EXPECT_FALSE(box("txtItemRRUnits")->isVisible());
    EXPECT_FALSE(control<QComboBox>("cmbItemMake")->isVisible());
}

TEST_F(Browse, AnEmployeeGetsInitialsAndADateCheck) {
    openBrowser();
    clickTab(BrowseTabs::Employee);
    addNew();
    type("txtEmployeeFirstName", "John");
    type("txtEmployeeLastName", "Smith");
    box("txtEmployeeInitials")->setFocus();
    EXPECT_EQ(box("txtEmployeeInitials")->text(), "JS");
    type("txtEmployeeDateHired", "someday");
    prompter.answer(MsgAnswer::OK);
    save();
    EXPECT_EQ(prompter.last().text,
              "'someday' is not a valid date.\nExample of a valid date: 13-4-1996");
    EXPECT_EQ(prompter.last().caption, "Tavrin");
    type("txtEmployeeDateHired", "13-4-1996");
    save();
    // The accepted date is read day first: 13-4-1996 is 13 April 1996.
    EXPECT_EQ(field("Employee", lastID("Employee"), "DateHired").toDate(), QDate(1996, 4, 13));
    EXPECT_EQ(field("Employee", lastID("Employee"), "Initials").toString(), "JS");
}

TEST_F(Browse, OtherWindowsPickARecordAndReadItBack) {
    insert("Supplier", {"Name", "EmailAddress"}, {"Repco", "parts@repco.example"});
    openBrowser();
    EXPECT_TRUE(browser->SetInitialTab(BrowseTabs::Supplier));
    EXPECT_EQ(browser->GetEmailAddress(), "parts@repco.example");
    // On the Supplier tab no client last name is handed out.
    EXPECT_EQ(browser->GetClientLastName(), "");
    // With unload turned off, Ctrl+E and close only hide the browser and the session stays active;
    // turned back on, close ends it.
    browser->SetUnloadState(false);
    keys(QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(browser->FormHidden());
    EXPECT_FALSE(browser->isVisible());
    EXPECT_TRUE(browserActive);
    browser->show();
    browser->close();
    EXPECT_TRUE(browser->FormHidden());
    EXPECT_TRUE(browserActive);
    browser->SetUnloadState(true);
    browser->close();
    EXPECT_FALSE(browserActive);

    openBrowser();
    browser->SetInitialTab(BrowseTabs::Client);
    browser->ClickNewButton();
    EXPECT_EQ(browser->RecordState(), 2);
    type("txtClientContactFirstName", "John");
    type("txtClientContactLastName", "Smith");
    type("cmbClientTitle", "Mr");
    // The formatted name is built from the boxes, title included, before anything is saved.
    EXPECT_EQ(browser->GetClientNameFormatted(), "Smith, John Mr");
    prompter.answer(MsgAnswer::Yes);
    clickToolbar("tbrCancel");
}

TEST_F(Browse, TheInsurerListWritesTheInsuranceDetails) {
    insert("Insurer", {"Name", "ABN"}, {"NRMA", ""});
    addVehicle(addClient("Smith"), "S1");
    openBrowser();
    clickTab(BrowseTabs::Vehicle);
    auto* insurers = control<QListWidget>("lstVehicleInsurers");
    ASSERT_EQ(insurers->count(), 1);
    QTest::mouseClick(insurers->viewport(), Qt::LeftButton, {},
                      insurers->visualItemRect(insurers->item(0)).center());
    // Clicking the insurer writes its details, the name with a full stop, into the insurer box;
    // the save then stores that text.
    EXPECT_EQ(control<QPlainTextEdit>("txtVehicleInsurer")->toPlainText(), "NRMA.");
    save();
    EXPECT_EQ(field("Vehicle", lastID("Vehicle"), "Insurer").toString(), "NRMA.");
}

} // namespace

namespace {

TEST_F(Browse, EachWriteTellsTheQuoteWindowsThatMasterDataChanged) {
    openBrowser();
    // The signal carries the tab index whose table was written.
    QSignalSpy changed(browser.data(), &frmBrowse::MasterDataChanged);
    addNew();
    type("txtClientContactLastName", "Smith");
    save();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().toInt(), BrowseTabs::Client);
    save(); // nothing changed: nothing written, nothing told
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(Browse, TheNewItemDialogsSuppliersButtonOpensTheBrowserOnItsSupplierTab) {
    Session quoteSession;
    quoteSession.TavrinDB = database;
    BrowserSession session;
    session.QuoteDB = database;
    session.prompter = &prompter;
    session.reporter = &reporter;
    // The host builds each browser from a copy of this session.
    DatabaseBrowserHost browsers([session] { return session; });
    // The add-item dialog's supplier button calls this, which opens the browser modally on the
    // Supplier tab.
    quoteSession.ShowSupplierList = [&browsers](QWidget* parent) {
        browsers.ShowModal(BrowseTabs::Supplier, parent);
    };
    QStringList offered;
    // Modal dialogs block exec(), so the steps run in callbacks that are called when each dialog
    // is shown. The browser's callback is registered before the button opens the browser.
    ModalDialogHelper::onNextShown<frmAddItem>([&offered](frmAddItem* dialog) {
        ModalDialogHelper::onNextShown<frmBrowse>([](frmBrowse* shown) {
            EXPECT_EQ(shown->Mode(), BrowseTabs::Supplier);
            EXPECT_TRUE(shown->isModal());
            // The modal browser is made active so the shortcuts sent to it are delivered.
            QT_IGNORE_DEPRECATIONS(QApplication::setActiveWindow(shown);)
            QTest::keySequence(shown, QKeySequence(Qt::CTRL | Qt::Key_N));
            auto* name = shown->findChild<QLineEdit*>("txtSupplierName");
            name->setFocus();
            QTest::keyClicks(name, "Repco");
            QTest::keySequence(name, QKeySequence(Qt::CTRL | Qt::Key_S));
            QTest::mouseClick(shown->findChild<QPushButton*>("cmdExit"), Qt::LeftButton);
        });
        auto* suppliers = dialog->findChild<QPushButton*>("cmdSuppliers");
        EXPECT_TRUE(suppliers->isEnabled());
        QTest::mouseClick(suppliers, Qt::LeftButton);
        // After the browser closes, the dialog's supplier list holds the supplier just added.
        auto* list = dialog->findChild<QComboBox*>("dbcSupplierItem");
        for (int i = 0; i < list->count(); ++i)
            offered.append(list->itemText(i));
        dialog->reject();
    });
    frmAddItem dialog(quoteSession);
    dialog.SetInterfaceData(1, "Wheel Alignment", {}, {}, {}, {}, Currency::fromCents(5000));
    dialog.exec();
    // Runs the deferred deletes so the closed browser is gone and Current() gives null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offered.contains("Repco"));
    EXPECT_EQ(count("Supplier", "Name = 'Repco'"), 1);
    EXPECT_EQ(browsers.Current(), nullptr);
}

} // namespace

namespace {

TEST_F(Browse, TheMainWindowAndTheQuoteEditorOpenTheBrowser) {
    QApplication::setQuitOnLastWindowClosed(false);
    AppState app;
    app.TavrinDB = database;
    app.UID = QStringLiteral("super");
    app.ConfigDB =
        std::make_shared<Database>(Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB"))));
    ASSERT_TRUE(UpdateConfigTable(*app.ConfigDB));
    auto main = std::make_unique<frmQMain>(app);
    QuoteEditorHost& editors = AttachQuoteEditor(*main, app);
    DatabaseBrowserHost& browsers = AttachDatabaseBrowser(
        *main,
        [this, &app] {
            BrowserSession session;
            session.QuoteDB = app.TavrinDB;
            session.prompter = &prompter;
            session.reporter = &reporter;
            session.SetBrowserActive = [&app](bool active) { app.DBBrowserActive = active; };
            return session;
        },
        editors);
    main->RefreshCommandStates();
    QAction* browse = main->MenuItem(QStringLiteral("mnuBrowseQMain"));
    ASSERT_TRUE(browse->isEnabled());
    EXPECT_EQ(browse->shortcut(), QKeySequence(Qt::Key_F4));
    browse->trigger();
    ASSERT_NE(browsers.Current(), nullptr);
    EXPECT_TRUE(app.DBBrowserActive);
    // Opened from the main window, the browser is in display mode 0.
    EXPECT_EQ(browsers.Current()->QBDisplayMode(), 0);
    browsers.Current()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(browsers.Current(), nullptr);
    EXPECT_FALSE(app.DBBrowserActive);

    mdiQuoteEd* editor = editors.Show();
    ASSERT_NE(editor, nullptr);
    editor->RefreshMenus();
    QAction* fromEditor = editor->MenuItem(QStringLiteral("mnuBrowseQuoteEd"));
    ASSERT_TRUE(fromEditor->isEnabled());
    fromEditor->trigger();
    ASSERT_NE(browsers.Current(), nullptr);
    // Opened from an editor with no quote, the browser starts on the Client tab.
    EXPECT_EQ(browsers.Current()->Mode(), BrowseTabs::Client);

    // From a quote, on the quote's vehicle with its row selected.
    const qint32 owner = addClient(QStringLiteral("Lee"));
    addVehicle(owner, QStringLiteral("AAA 1"));
    const qint32 vehicle = addVehicle(owner, QStringLiteral("QQQ 7"));
    const qint32 quote = insert(QStringLiteral("Quote"),
                                {"VehicleID", "Status", "Revision", "Date", "LastModifiedDate"},
                                {vehicle, 0, 0, Clock::now(), Clock::now()});
    ASSERT_EQ(editors.OpenQuote(quote), editor);
    fromEditor->trigger();
    EXPECT_EQ(browsers.Current()->Mode(), BrowseTabs::Vehicle);
    EXPECT_EQ(browsers.Current()->GetVehiclePlateFormatted(), "QQQ 7");
    auto* vehicles = browsers.Current()->findChild<QTableView*>(QStringLiteral("lstVehicle"));
    ASSERT_NE(vehicles, nullptr);
    // The quote's vehicle is the owner's second, so row 1 is expected; the selection may come
    // later, hence the eventual check.
    EXPECT_EVENTUALLY_EQ(vehicles->selectionModel()->selectedRows().value(0).row(), 1);
    browsers.Current()->close();
    // Closes down in the same order as the search tests' TearDown.
    for (frmQuote* window : editor->QuoteWindows())
        window->SetCheckUnload(false);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.IsShuttingDown = true;
    main.reset();
}

TEST_F(Browse, TheMainWindowsSessionGivesTheBrowserItsDatabasesUserAndOpenState) {
    QApplication::setQuitOnLastWindowClosed(false);
    AppState app;
    app.TavrinDB = database;
    app.UID = QStringLiteral("super");
    auto main = std::make_unique<frmQMain>(app);
    // The source is taken before the config database exists.
    const BrowserSessionSource source = BrowserSessionOf(*main);
    app.ConfigDB =
        std::make_shared<Database>(Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB"))));
    // Read when the browser opens, not when the source was made.
    const BrowserSession session = source();
    EXPECT_EQ(session.QuoteDB, database);
    EXPECT_EQ(session.ConfigDB, app.ConfigDB);
    EXPECT_EQ(session.UserName, QStringLiteral("super"));
    EXPECT_EQ(session.prompter, &prompter);
    EXPECT_EQ(session.reporter, &reporter);
    // All three callbacks must be set before they are called below.
    ASSERT_TRUE(session.ShowCalculator && session.ShowHelp && session.SetBrowserActive);

    session.SetBrowserActive(true);
    EXPECT_TRUE(app.DBBrowserActive);
    session.SetBrowserActive(false);
    EXPECT_FALSE(app.DBBrowserActive);
    int calculators = 0;
    main->SetCommandHandler(QStringLiteral("mnuCalculatorQMain"),
                            [&calculators] { ++calculators; });
    main->RefreshCommandStates();
    // ShowCalculator runs the handler registered on the main window for its calculator command.
    session.ShowCalculator(nullptr);
    EXPECT_EQ(calculators, 1);
    app.IsShuttingDown = true;
    main.reset();
}

} // namespace

namespace {

TEST_F(Browse, SeveralLineBoxesTakeNoMoreThanTheirFieldHolds) {
    openBrowser();
    const struct {
        int tab;
        const char* box;
    } boxes[] = {{BrowseTabs::Client, "txtClientNotes"},
                 {BrowseTabs::Vehicle, "txtVehicleInsurer"},
                 {BrowseTabs::Employee, "txtEmployeeNotes"},
                 {BrowseTabs::Item, "txtItemDescription"}};
    // 258 characters in all, three more than the 255 each of these boxes takes.
    const QString typed = QString(250, u'x') + QStringLiteral("12345678");
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        clickTab(b.tab);
        addNew();
        auto* text = control<QPlainTextEdit>(b.box);
        text->setFocus();
        QTest::keyClicks(text, typed);
        EXPECT_EQ(text->toPlainText(), typed.left(255));
        // A paste in the middle keeps what was there and cuts what is pasted.
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(1);
        text->setTextCursor(cursor);
        QTest::keyClicks(text, "ab");
        EXPECT_EQ(text->toPlainText(), typed.left(255));
        prompter.answer(MsgAnswer::Yes);
        clickToolbar("tbrCancel");
    }
}

TEST_F(Browse, TheRateTypeAndInsurerListsTakeTheirChoiceFromTheKeyboard) {
    const qint32 rate = insert("Rate", {"Class", "SubClass", "Rate", "RateTypeID", "Type"},
                               {"NRMA", "Panel", 55, 1, 2});
    insert("Insurer", {"Name"}, {"Allianz"});
    insert("Insurer", {"Name"}, {"Budget Direct"});
    addVehicle(addClient("Smith"), "S1");
    openBrowser();
    clickTab(BrowseTabs::Rate);
    auto* types = control<QListWidget>("dblRateTypes");
    // The rate's stored type key 1 is shown as the first entry.
    ASSERT_EQ(types->currentItem()->text(), "Repair");
    types->setFocus();
    // Moving with Down writes the new type key at once.
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(field("Rate", rate, "RateTypeID").toInt(), 2);
    // Typing letters jumps to the entry that starts with them and writes its key.
    QTest::keyClicks(types, "Ref");
    EXPECT_EQ(types->currentItem()->text(), "Refinishing");
    EXPECT_EQ(field("Rate", rate, "RateTypeID").toInt(), 3);
    // Shown again, the rate shows the type chosen.
    navigate("cmdRateFirst");
    EXPECT_EQ(types->currentItem()->text(), "Refinishing");
    EXPECT_EQ(field("Rate", rate, "RateTypeID").toInt(), 3);

    clickTab(BrowseTabs::Vehicle);
    auto* insurers = control<QListWidget>("lstVehicleInsurers");
    insurers->setFocus();
    // Typing a letter in the insurer list picks the insurer whose name starts with it and writes
    // its details.
    QTest::keyClicks(insurers, "B");
    EXPECT_EQ(control<QPlainTextEdit>("txtVehicleInsurer")->toPlainText(), "Budget Direct.");
    QTest::keyClick(insurers, Qt::Key_Up);
    EXPECT_EQ(control<QPlainTextEdit>("txtVehicleInsurer")->toPlainText(), "Allianz.");
    save();
    EXPECT_EQ(field("Vehicle", lastID("Vehicle"), "Insurer").toString(), "Allianz.");
}

TEST_F(Browse, EscapeIsTheExitButtonAndTheHelpMenuIsHidden) {
    openBrowser();
    QAction* help = control<QMenu>("mnuHelpBrowse")->menuAction();
    // The help menu is hidden, yet its actions still call the session's help, twice here.
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(help->text(), "&Help");
    EXPECT_EQ(action("mnuHelpContentsBrowse")->text(), "&Contents");
    EXPECT_EQ(action("mnuHelpSearchBrowse")->text(), "&Search For Help On...");
    action("mnuHelpContentsBrowse")->trigger();
    action("mnuHelpSearchBrowse")->trigger();
    EXPECT_EQ(helpShown, 2);

    box("txtClientClientID")->setFocus();
    // Escape acts as the exit button even from a text box, closing the browser and ending its
    // session.
    keys(QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(browser->isVisible());
    EXPECT_FALSE(browserActive);
}

TEST_F(Browse, PostCodeFailuresAreShownOrReportedByTheStepThatFailed) {
    expectNoReports = false;
    db().Execute("INSERT INTO PostCode (Suburb, Postcode) VALUES ('PERTH', '6000')");
    // The two triggers make every insert and update on PostCode fail.
    db().connection()->exec(QStringLiteral(
        "CREATE TRIGGER refuseAdd BEFORE INSERT ON PostCode BEGIN SELECT RAISE(ABORT, 'disk "
        "full'); END"));
    db().connection()->exec(QStringLiteral(
        "CREATE TRIGGER refuseChange BEFORE UPDATE ON PostCode BEGIN SELECT RAISE(ABORT, 'disk "
        "full'); END"));
    openBrowser();
    addNew();
    type("txtClientContactLastName", "Smith");
    type("txtClientCity", "Fremantle");
    type("txtClientPostalCode", "6160");
    save();
    const qint32 smith = lastID("Client");
    // The client is saved even though adding its post code failed; the failure is only reported.
    EXPECT_EQ(field("Client", smith, "PostalCode").toString(), "6160");
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports().last().moduleName, "modPostCodeMgr");
    EXPECT_EQ(reporter.reports().last().handlerOrProcedure, "AddPostCode:ErrorHandler");

    QLineEdit* suburb = box("txtClientCity");
    suburb->selectAll();
    type(suburb, "Perth");
    QLineEdit* postCode = box("txtClientPostalCode");
    postCode->selectAll();
    type(postCode, "6001");
    // Answering Yes to changing the stored code makes the update fail; the failure is reported and
    // the old code is kept.
    prompter.answer(MsgAnswer::Yes);
    save();
    ASSERT_EQ(reporter.reports().size(), 2);
    EXPECT_EQ(reporter.reports().last().handlerOrProcedure, "UpdatePostCode:ErrorHandler");
    EXPECT_EQ(count("PostCode", "Postcode = '6000'"), 1);

    // A search that fails shows its own message and finds nothing.
    db().connection()->exec(QStringLiteral("ALTER TABLE PostCode RENAME TO Lost"));
    addNew();
    type("txtClientContactLastName", "Jones");
    type("txtClientCity", "Perth");
    prompter.answer(MsgAnswer::OK);
    box("txtClientPostalCode")->setFocus();
    // The two prompts are the earlier question and the lookup's error message.
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(prompter.last().text.startsWith("Error seeking record: "));
    EXPECT_EQ(prompter.last().caption, "Tavrin");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(box("txtClientPostalCode")->text(), "");
    // This failure is shown to the user instead of being reported, so the report count stays 2.
    EXPECT_EQ(reporter.reports().size(), 2);
    prompter.answer(MsgAnswer::Yes);
    clickToolbar("tbrCancel");
}

TEST_F(Browse, TheVehicleTypeGridAddsARowAndDeletesAnUnusedOneWithoutAsking) {
    addVehicleType("Ford", "Falcon", "1998", "Sedan");
    openBrowser();
    clickTab(BrowseTabs::VehicleType);
    auto* grid = control<QTableView>("dbgVehicleType");
    grid->setFocus();
    // Insert adds a row to the table at once and opens an editor on it.
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(count("VehicleType"), 2);
    const qint32 added = lastID("VehicleType");
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    QTest::keyClicks(editor, "Holden");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(field("VehicleType", added, "Make").toString(), "Holden");
    // The vehicle make list learns the new make.
    EXPECT_TRUE(control<QComboBox>("cmbVehicleMake")->findText("Holden") >= 0);

    grid->setFocus();
    // The new row is found by its key rather than by assuming where the grid places it.
    const int row =
        static_cast<RecordsetModel*>(grid->model())->findRow("VehicleTypeID", QVariant(added));
    grid->setCurrentIndex(grid->model()->index(row, 1));
    QTest::keyClick(grid, Qt::Key_Delete);
    // An unused type is deleted without any question.
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(count("VehicleType"), 1);
}

TEST_F(Browse, TheOwnerKeysPickTheClientFromTheListAndOnlyAStoredVehicleIsHandedBack) {
    // The two clients have names that differ by one letter, so the owner must be matched in full.
    addClient("Brookes", "Alan");
    const qint32 brooks = insert("Client", {"ContactLastName", "ContactFirstName", "Title"},
                                 {"Brooks", "Bethany", "Ms"});
    openBrowser();
    navigate("cmdClientLast");
    EXPECT_EQ(browser->GetClientNameFormatted(), "Brooks, Bethany Ms");
    browser->SetUnloadState(false);
    ASSERT_TRUE(browser->SetInitialTab(BrowseTabs::Vehicle));
    browser->ClickNewButton();
    // The value carries the title, while the owner box lists the name without it.
    browser->SetOwnerVehicleValue("Brooks, Bethany Ms");
    // The keys are typed when the browser is next activated.
    browser->hide();
    browser->show();
    QT_IGNORE_DEPRECATIONS(QApplication::setActiveWindow(browser);)
    auto* owner = control<QComboBox>("dbcVehicleOwner");
    // Waits up to 40 times 100 ms for the keys to reach the owner box.
    for (int wait = 0; wait < 40 && owner->currentText().isEmpty(); ++wait)
        QTest::qWait(100);
    EXPECT_EQ(owner->currentText(), "Brooks, Bethany");
    type("txtVehiclePlate", "XYZ789");
    // An unsaved vehicle hands back no plate; it does only once stored.
    EXPECT_EQ(browser->GetVehiclePlateFormatted(), "");
    save();
    EXPECT_EQ(field("Vehicle", lastID("Vehicle"), "ClientID").toInt(), brooks);
    EXPECT_EQ(browser->GetVehiclePlateFormatted(), "XYZ789");

    // Leaving with a vehicle that cannot be saved keeps the browser open on it.
    addNew();
    type("txtVehiclePlate", "NOOWNER");
    prompter.answer(MsgAnswer::OK);
    keys(QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(prompts(), QStringList({"Add vehicle: you must enter an owner and plate."}));
    // Unload was turned off earlier, yet the refused save keeps the browser shown rather than
    // hidden.
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(browser->FormHidden());
    EXPECT_EQ(browser->GetVehiclePlateFormatted(), "");
    // The window that opened it still unloads it.
    browser->Unload();
    EXPECT_FALSE(browserActive);
    EXPECT_EQ(count("Vehicle"), 1);
}

} // namespace

namespace {

// A lookup of the owner typed that the database cannot answer is reported and keeps the new
// vehicle on the screen; it never ends the program.
TEST_F(Browse, AnOwnerTheDatabaseCannotLookUpIsReportedAndTheVehicleKept) {
    expectNoReports = false;
    addClient("Smith");
    openBrowser();
    clickTab(BrowseTabs::Vehicle);
    addNew();
    QLineEdit* owner = control<QComboBox>("dbcVehicleOwner")->lineEdit();
    owner->setFocus();
    // A client the list does not show yet is looked up by name.
    addClient("Jones");
    // Deleting this query makes the name lookup fail.
    db().DeleteQueryDef(QStringLiteral("AllClientDetails"));
    QTest::keyClicks(owner, "Jones");
    type("txtVehiclePlate", "S1");
    save();
    ASSERT_EQ(reporter.reports().size(), 1);
    // The failure is reported under the save's handler and the unsaved vehicle stays on screen
    // with its plate.
    EXPECT_EQ(reporter.reports().first().handlerOrProcedure, "CheckAndSave:ErrorHandler");
    EXPECT_EQ(browser->RecordState(), 2);
    EXPECT_EQ(box("txtVehiclePlate")->text(), "S1");
    EXPECT_EQ(count("Vehicle"), 0);
    prompter.answer(MsgAnswer::Yes);
    clickToolbar("tbrCancel");
    EXPECT_EQ(browser->RecordState(), 0);
}

TEST_F(Browse, AClientRenamedInTheBrowserShowsOnTheJobBoardsCard) {
    const qint32 client = addClient("Smith", "John");
    const qint32 vehicle = addVehicle(client, "SMI 001");
    insert("Quote", {"VehicleID", "Status", "Revision", "Date"},
           {vehicle, JobStatus::Quoted, 0, Clock::now()});
    AppState app;
    app.TavrinDB = database;
    QuoteEditorHost editors{app};
    frmJobBoard board(app, editors);
    // The board reads its columns from the database before the browser opens.
    board.DatabaseChanged();
    JobBoardModel* quoted = board.Column(JobStatus::Quoted);
    const auto shownClient = [quoted] {
        return quoted->rowCount() == 1 ? quoted->index(0, JobBoardModel::Client).data().toString()
                                       : QString();
    };
    ASSERT_EQ(shownClient(), "John Smith");

    openBrowser();
    QLineEdit* lastName = box("txtClientContactLastName");
    lastName->setFocus();
    QTest::keyClick(lastName, Qt::Key_End);
    // End then Shift+Home selects the whole last name, so the typed text replaces it.
    QTest::keyClick(lastName, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(lastName, "Brown");
    save();
    EXPECT_EQ(field("Client", client, "ContactLastName").toString(), "Brown");
    // The board's card changes after the save has told it, so the test waits for it before
    // checking.
    QTest::qWaitFor([&] { return shownClient() == "John Brown"; });
    EXPECT_EQ(shownClient(), "John Brown");
    // Set before the board and editor host go out of scope.
    app.IsShuttingDown = true;
}

} // namespace
