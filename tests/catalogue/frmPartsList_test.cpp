/*
 * Tests the standard parts list dialog against a table file in a temporary program folder. SetUp
 * creates the table with four names before each test; grid finds the table widget and click
 * presses a named button. The tests cover jumping to a name by typing a letter, add, edit and
 * delete writing through to the table by way of input prompts, Copy handing the name back and
 * placing it on the clipboard, and the error reported when the table file is missing.
 */
#include "ModalDialogHelper.h"
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "catalogue/frmPartsList.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

void typeKey(QWidget* widget, char key) {
    // The KeyPress event carries only the typed text, with key code 0. sendEvent delivers it at
    // once.
    QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(key)));
    QApplication::sendEvent(widget, &event);
}

class PartsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // If the table cannot be made, the ASSERT stops the test before it runs, and error holds
        // the reason.
        ASSERT_TRUE(MasterPartsList::Create(folder.filePath("MASTER.DBF"),
                                            {"Bonnet", "grille", "Boot Lid", "Guard Front Left"},
                                            &error));
    }
    QTableWidget* grid(frmPartsList& list) { return list.findChild<QTableWidget*>("dbgPartsList"); }
    void click(frmPartsList& list, const char* name) {
        list.findChild<QPushButton*>(name)->click();
    }
    TestProgramFolder folder;
    RecordingErrorReporter reporter;
    ScriptedPrompter prompter;
};

} // namespace

TEST_F(PartsListTest, TypingALetterJumpsToTheFirstNameWithIt) {
    frmPartsList list;
    EXPECT_EQ(list.windowTitle(), "Standard Parts List");
    EXPECT_EQ(grid(list)->rowCount(), 4);
    struct Case {
        char key;
        QString selected;
    };
    // The match ignores case: 'g' and 'G' both select "grille", and 'B' selects "Bonnet". 'z'
    // matches nothing and leaves the current selection.
    const Case cases[] = {{'g', "grille"}, {'B', "Bonnet"}, {'z', "Bonnet"}, {'G', "grille"}};
    for (const Case& c : cases) {
        typeKey(grid(list), c.key);
        EXPECT_EQ(list.SelectedName(), c.selected) << c.key;
    }
}

TEST_F(PartsListTest, AddEditAndDeleteWriteTheTable) {
    frmPartsList list;
    // The input answer is queued before the click that asks for it.
    prompter.answerInput(QString("Tailgate"));
    click(list, "cmdAdd");
    EXPECT_EQ(prompter.last().text, "Enter part name");
    EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
    EXPECT_EQ(list.SelectedName(), "Tailgate");

    prompter.answerInput(QString("Tailgate Glass"));
    click(list, "cmdEdit");
    EXPECT_EQ(prompter.last().text, "Edit part name");
    EXPECT_EQ(list.SelectedName(), "Tailgate Glass");

    ASSERT_TRUE(list.SeekName("Boot Lid"));
    click(list, "cmdDelete"); // no question asked
    // nullopt stands for a cancelled input box, so nothing is added.
    prompter.answerInput(std::nullopt);
    click(list, "cmdAdd"); // cancelled: nothing added
    // The names come back in order ignoring case, with "Boot Lid" gone and "Tailgate" renamed.
    EXPECT_EQ(MasterPartsList().Names(),
              QStringList({"Bonnet", "grille", "Guard Front Left", "Tailgate Glass"}));
    EXPECT_EQ(grid(list)->rowCount(), 4);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(PartsListTest, CopyHandsTheNameBackAndCancelKeepsTheLastOne) {
    frmPartsList list;
    ModalDialogHelper::onNextShown<frmPartsList>([](frmPartsList* d) {
        d->SeekName("Boot Lid");
        d->findChild<QPushButton*>("cmdCopy")->click();
    });
    list.exec();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.ChosenName(), "Boot Lid");
    // Copy also places the name on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), "Boot Lid");

    ModalDialogHelper::onNextShown<frmPartsList>(
        [](frmPartsList* d) { d->findChild<QPushButton*>("cmdCancel")->click(); });
    list.exec();
    // Cancel keeps the name from the last Copy.
    EXPECT_EQ(list.ChosenName(), "Boot Lid");
}

TEST_F(PartsListTest, AMissingTableIsReported) {
    // The file is removed before the dialog is built, so loading fails. One report names the
    // module and handler, and the grid stays empty.
    QFile::remove(folder.filePath("MASTER.DBF"));
    frmPartsList list;
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].moduleName, "frmPartsList");
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure, "Form_Load:ErrorHandler");
    EXPECT_EQ(grid(list)->rowCount(), 0);
}
