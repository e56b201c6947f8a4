/*
 * Tests the part search dialog through real mouse clicks and key presses on a shown, active
 * window. SetUp adds four items: two for a model whose name holds "[AE]", and one each for two
 * models that this text would match if it were read as a pattern. open builds and shows the dialog
 * for a make and model and finds its list. listed reads the rows, type replaces a box's text by
 * keystrokes, and press and clickRow click buttons and rows. The tests check that an unclosed
 * bracket is explained while the dialog stays open, that the vehicle's model is matched literally
 * while typed names are matched as patterns, and that rows are read in batches as the list
 * scrolls.
 */
#include "CatalogueFixture.h"
#include "catalogue/frmPartSearch.h"
#include "database/Transaction.h"

#include <QComboBox>
#include <QListView>
#include <QTest>

namespace {

// The part search shown as the labour dialog shows it, driven with the mouse and keyboard.
class PartSearchTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        // As a pattern, "[AE]" stands for a single A or E. The two other models exist so that a
        // literal match can be told apart from a pattern match.
        const qint32 ae = addVehicleType("Toyota", "Corolla [AE]", "1998", "Sedan");
        addItem("Bonnet", "B", dollars(450), ae, 2.5f);
        addItem("Door [left]", "DL", dollars(400), ae, 1.5f);
        addItem("Door A", "DA", dollars(410),
                addVehicleType("Toyota", "Corolla A", "1998", "Sedan"));
        addItem("Door E", "DE", dollars(420),
                addVehicleType("Toyota", "Corolla E", "1998", "Sedan"));
    }

    void open(const QString& make, const QString& model) {
        dialog = std::make_unique<frmPartSearch>(session);
        dialog->SetInterfaceData(make, model, "", "");
        dialog->show();
        // QTest key events go to the focused widget, so the window must be active before any
        // typing. A failed wait stops only open, through the ASSERT.
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        list = dialog->findChild<QListView*>("dblPartSearch");
    }

    QStringList listed() {
        QStringList shown;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            shown.append(list->model()->index(row, 0).data().toString());
        return shown;
    }

    // Replaces the box's text by typing, as the user does.
    void type(const char* boxName, const QString& text) {
        QLineEdit* edit = box(dialog.get(), boxName);
        // The click gives the box focus. Select-all and Delete clear the old text, and keyClicks
        // then types one character at a time, so the dialog sees the same edit signals a user
        // would cause.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    void press(const char* buttonName) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(buttonName), Qt::LeftButton);
    }

    void clickRow(int row) {
        // The view takes mouse events on its viewport, so the row is clicked at the centre of its
        // visual rectangle.
        const QRect at = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }

    std::unique_ptr<frmPartSearch> dialog;
    QListView* list = nullptr;
};

TEST_F(PartSearchTest, AnUnfinishedPatternIsExplainedAndTheDialogCarriesOn) {
    open("Toyota", "");
    // With an empty model, only the make narrows the list, so all four items are shown.
    ASSERT_EQ(listed().size(), 4);
    type("txtName", "Door [");
    prompter.answer(MsgAnswer::OK);
    // The unclosed "[" raises one warning and no error report. The list keeps the four rows it had
    // before.
    press("cmdRebuildPartsList");
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text,
              "'Door [' in Name cannot be searched for: the '[' has no closing ']'.\n\nTo search "
              "for *, ?, # or [ itself, enclose it in brackets, for example [[].");
    EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_TRUE(reporter.reports().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(listed().size(), 4);

    // "[[]" matches a literal "[", so "Door [[]*" matches only "Door [left]".
    type("txtName", "Door [[]*");
    press("cmdRebuildPartsList");
    EXPECT_EQ(listed(), QStringList{"Door [left]  [Toyota Corolla [AE] 1998 Sedan]"});
    // Clicking the row fills the boxes, including the 1.5 RR units given to this item in SetUp.
    clickRow(0);
    EXPECT_EQ(box(dialog.get(), "txtRRUnits")->text(), "1.5");
    press("cmdOk");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->GetInterfaceData().Name, "Door [left]");
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(PartSearchTest, TheVehiclesModelIsMatchedAsItStandsAndTypedTextAsAPattern) {
    open("Toyota", "Corolla [AE]");
    const QStringList corollaAE = {"Bonnet  [Toyota Corolla [AE] 1998 Sedan]",
                                   "Door [left]  [Toyota Corolla [AE] 1998 Sedan]"};
    // The model is taken as it stands, so only its own two parts are listed and not the doors of
    // the "A" or "E" models.
    EXPECT_EQ(listed(), corollaAE);
    press("cmdFindAllParts");
    EXPECT_EQ(listed(), corollaAE);

    // A picked part's name and vehicle are values too.
    clickRow(1);
    EXPECT_EQ(box(dialog.get(), "txtName")->text(), "Door [left]");
    // The picked name is matched literally as well, so the search narrows to that one row.
    press("cmdRebuildPartsList");
    EXPECT_EQ(listed(), QStringList{corollaAE[1]});

    type("txtName", "Door*");
    // The abbreviation left by the picked row is cleared so that it does not narrow the next
    // search.
    type("txtAbbrev", "");
    type("txtModel", "Corolla [AE]");
    // Text typed into the model box is read as a pattern: "[AE]" matches "Corolla A" and "Corolla
    // E" but not the longer "Corolla [AE]", so only those two doors appear.
    press("cmdRebuildPartsList");
    EXPECT_EQ(listed(), (QStringList{"Door A  [Toyota Corolla A 1998 Sedan]",
                                     "Door E  [Toyota Corolla E 1998 Sedan]"}));
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(PartSearchTest, TheListReadsMorePartsAsItIsScrolledToTheEnd) {
    const qint32 falcon = addVehicleType("Ford", "Falcon", "2001", "Sedan");
    // The 450 inserts are wrapped in one transaction and committed before the dialog opens.
    Transaction t = db().BeginTransaction();
    for (int i = 0; i < 450; ++i)
        addItem(QString("Panel %1").arg(i, 3, 10, QChar('0')), "P", dollars(10), falcon);
    t.Commit();
    open("Ford", "Falcon");
    // Only the first batch is read when the list opens.
    EXPECT_EQ(list->model()->rowCount(), PartsCatalogue::kListBatch);
    // Clicking a row gives the list keyboard focus, so the End key reaches it.
    clickRow(0);
    const auto scrollToEnd = [this] {
        const int before = list->model()->rowCount();
        QTest::keyClick(list, Qt::Key_End);
        // End moves to the last loaded row, and the next batch can arrive later. The loop polls
        // every 10 ms, up to 50 times, until the row count changes.
        for (int wait = 0; wait < 50 && list->model()->rowCount() == before; ++wait)
            QTest::qWait(10);
    };
    scrollToEnd();
    EXPECT_EQ(list->model()->rowCount(), 2 * PartsCatalogue::kListBatch);
    // Each scroll adds at most one batch, so the test scrolls up to 20 more times until all 450
    // rows are loaded.
    for (int times = 0; times < 20 && list->model()->rowCount() < 450; ++times)
        scrollToEnd();
    EXPECT_EQ(list->model()->rowCount(), 450);
    // On the full list, End selects row 449, and that selection fills the name box.
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(box(dialog.get(), "txtName")->text(), "Panel 449");
    EXPECT_EQ(list->currentIndex().row(), 449);
}

} // namespace
