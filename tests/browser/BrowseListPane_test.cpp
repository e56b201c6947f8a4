#include "BrowserWindowFixture.h"
#include "Eventually.h"
#include "browser/BrowseTabs.h"

#include <QHeaderView>

namespace {

// The list beside each tab's form, driven by clicks and keys.
class BrowseListPane : public BrowserWindowFixture {
protected:
    QTableView* list(const char* name = "lstClient") { return control<QTableView>(name); }
    // Clicks the row as a user does; the record is shown once the click has been handled.
    void clickRow(QTableView* view, int row) {
        QApplication::processEvents(); // the list of a tab just entered is read
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QApplication::processEvents();
    }
    static QStringList column(QTableView* view, int col) {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts.append(view->model()->index(row, col).data().toString());
        return texts;
    }
    static int selectedRow(QTableView* view) {
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    QString lastName() { return box("txtClientContactLastName")->text(); }
};

TEST_F(BrowseListPane, ARowClickedShowsItsRecordAndTheArrowsSelectTheirRow) {
    addClient("Adams", "Amy");
    addClient("Brown", "Bob");
    addClient("Clark", "Cy");
    openBrowser();
    QTableView* clients = list();
    EXPECT_EQ(column(clients, 0), QStringList({"Adams", "Brown", "Clark"}));
    EXPECT_EQ(column(clients, 1), QStringList({"Amy", "Bob", "Cy"}));
    EXPECT_EQ(selectedRow(clients), 0);

    clickRow(clients, 2);
    EXPECT_EQ(lastName(), "Clark");
    EXPECT_EQ(selectedRow(clients), 2);
    navigate("cmdClientPrevious");
    EXPECT_EQ(lastName(), "Brown");
    EXPECT_EQ(selectedRow(clients), 1);
    navigate("cmdClientNext");
    EXPECT_EQ(selectedRow(clients), 2);
    // The keys move through the list too.
    clients->setFocus();
    QTest::keyClick(clients, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(lastName(), "Brown");

    // A record added and saved appears in the list, selected.
    addNew();
    type("txtClientContactLastName", "Baker");
    save();
    EXPECT_EQ(column(clients, 0), QStringList({"Adams", "Baker", "Brown", "Clark"}));
    EXPECT_EQ(selectedRow(clients), 1);

    // A record deleted leaves the list; the one shown after it is selected.
    chooseRecords("cmdCurrent");
    prompter.answer(MsgAnswer::OK);
    action("mnuDeleteBrowse")->trigger();
    EXPECT_EQ(column(clients, 0), QStringList({"Adams", "Brown", "Clark"}));
    EXPECT_EQ(lastName(), "Brown");
    EXPECT_EQ(selectedRow(clients), 1);
}

// A record the arrows reach beyond the rows in view has its row scrolled into view.
TEST_F(BrowseListPane, TheArrowsScrollTheRowOfTheRecordReachedIntoView) {
    for (int i = 0; i < 80; ++i)
        addClient(QStringLiteral("Client%1").arg(i, 2, 10, QLatin1Char('0')));
    openBrowser();
    QTableView* clients = list();
    QApplication::processEvents();
    const auto inView = [clients](int row) {
        return clients->viewport()->rect().contains(
            clients->visualRect(clients->model()->index(row, 0)));
    };
    ASSERT_FALSE(inView(79));
    navigate("cmdClientLast");
    EXPECT_EQ(lastName(), "Client79");
    EXPECT_EQ(selectedRow(clients), 79);
    EXPECT_TRUE(inView(79));
    navigate("cmdClientFirst");
    navigate("cmdClientNext");
    EXPECT_EQ(selectedRow(clients), 1);
    EXPECT_TRUE(inView(0));
    for (int i = 0; i < 40; ++i)
        navigate("cmdClientNext");
    EXPECT_EQ(lastName(), "Client41");
    EXPECT_EQ(selectedRow(clients), 41);
    EXPECT_TRUE(inView(41));
}

// Leaving an edited record through the list runs its check: a refusal keeps the record and its
// row; a record that passes is saved before the row clicked is shown.
TEST_F(BrowseListPane, LeavingAnEditedRecordThroughTheListChecksAndSavesIt) {
    addClient("Adams");
    const qint32 brown = addClient("Brown");
    addClient("Clark");
    openBrowser();
    QTableView* clients = list();
    clickRow(clients, 1);
    box("txtClientContactLastName")->clear();
    prompter.answer(MsgAnswer::OK);
    clickRow(clients, 2);
    QApplication::processEvents();
    EXPECT_EQ(prompts(), QStringList({"Add client: you must enter a last name."}));
    EXPECT_EQ(box("txtClientClientID")->text(), QString::number(brown));
    EXPECT_EQ(selectedRow(clients), 1);

    type("txtClientContactLastName", "Brownlow");
    clickRow(clients, 0);
    EXPECT_EQ(lastName(), "Adams");
    EXPECT_EQ(field("Client", brown, "ContactLastName").toString(), "Brownlow");
    EXPECT_EQ(column(clients, 0), QStringList({"Adams", "Brownlow", "Clark"}));
    EXPECT_EQ(selectedRow(clients), 0);

    // A new record without a last name is not left for a row either.
    addNew();
    prompter.answer(MsgAnswer::OK);
    clickRow(clients, 2);
    EXPECT_EQ(prompts(), QStringList({"Add client: you must enter a last name."}));
    EXPECT_EQ(browser->RecordState(), 2);
    prompter.answer(MsgAnswer::Yes);
    clickToolbar("tbrCancel");
    EXPECT_EQ(selectedRow(clients), 0);
}

// A click on a column's title sorts by it (again: the other way); the arrows then follow the
// list, and a filter typed above it keeps the matching rows.
TEST_F(BrowseListPane, AHeaderClickSortsAndTheFilterNarrowsTheList) {
    addClient("Adams", "Zoe");
    addClient("Brown", "Amy");
    addClient("Clark", "Max");
    openBrowser();
    QTableView* clients = list();
    QHeaderView* header = clients->horizontalHeader();
    const auto clickHeader = [header](int section) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    };
    clickHeader(1);
    EXPECT_EQ(column(clients, 1), QStringList({"Amy", "Max", "Zoe"}));
    EXPECT_EQ(selectedRow(clients), 2); // still Adams
    EXPECT_EQ(lastName(), "Adams");
    navigate("cmdClientFirst");
    EXPECT_EQ(lastName(), "Brown");
    navigate("cmdClientNext");
    EXPECT_EQ(lastName(), "Clark");
    clickHeader(1);
    EXPECT_EQ(column(clients, 1), QStringList({"Zoe", "Max", "Amy"}));
    EXPECT_EQ(selectedRow(clients), 1);

    type("txtClientFilter", "a");
    EXPECT_EVENTUALLY_EQ(clients->model()->rowCount(), 3);
    type("txtClientFilter", "d");
    EXPECT_EVENTUALLY_EQ(column(clients, 0), QStringList({"Adams"}));
    // The record shown is kept even when its row is filtered out.
    EXPECT_EQ(lastName(), "Clark");
    EXPECT_EQ(selectedRow(clients), -1);
    // Down goes from the filter box to the list's first row.
    QTest::keyClick(control("txtClientFilter"), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(clients->hasFocus());
    EXPECT_EQ(lastName(), "Adams");
    EXPECT_EQ(selectedRow(clients), 0);
    // Escape in the filter box empties it and leaves the browser open.
    QTest::keyClick(control("txtClientFilter"), Qt::Key_Escape);
    EXPECT_TRUE(control<QLineEdit>("txtClientFilter")->text().isEmpty());
    EXPECT_EQ(column(clients, 0), QStringList({"Adams", "Clark", "Brown"}));
    EXPECT_EQ(selectedRow(clients), 0);
    EXPECT_TRUE(browser->isVisible());
}

TEST_F(BrowseListPane, ANewVehicleRightAfterANewClientHasThatOwner) {
    addClient("Adams");
    openBrowser();
    addNew();
    type("txtClientContactLastName", "Nguyen");
    type("txtClientContactFirstName", "Lan");
    save();
    const qint32 nguyen = lastID("Client");
    clickTab(BrowseTabs::Vehicle);
    addNew();
    EXPECT_EQ(control<QComboBox>("dbcVehicleOwner")->currentText(), "Nguyen, Lan");
    type("txtVehiclePlate", "NEW 1");
    save();
    EXPECT_EQ(field("Vehicle", lastID("Vehicle"), "ClientID").toInt(), nguyen);
    QTableView* vehicles = list("lstVehicle");
    EXPECT_EQ(column(vehicles, 1), QStringList({"Nguyen, Lan"}));
    EXPECT_EQ(selectedRow(vehicles), 0);

    // Another client chosen in between: the new vehicle starts without an owner.
    clickTab(BrowseTabs::Client);
    clickRow(list(), 0);
    EXPECT_EQ(lastName(), "Adams");
    clickTab(BrowseTabs::Vehicle);
    addNew();
    EXPECT_EQ(control<QComboBox>("dbcVehicleOwner")->currentText(), "");
    prompter.answer(MsgAnswer::Yes);
    clickToolbar("tbrCancel");
}

} // namespace
