#include "BrowserWindowFixture.h"
#include "browser/BrowseTabs.h"

namespace {

using Browse = BrowserWindowFixture;

TEST_F(Browse, OpensOnTheClientTabWithTheTabsInOrder) {
    addClient("Smith", "John");
    openBrowser();
    EXPECT_TRUE(browserActive);
    QTabWidget* tabs = control<QTabWidget>("sstBrowse");
    const QStringList captions = {"C&lient", "&Vehicle",  "E&mployee", "&Rate",
                                  "&Item",   "&Supplier", "&Insurer",  "Vehicle &Type"};
    ASSERT_EQ(tabs->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_EQ(browser->Mode(), 0);
    EXPECT_EQ(browser->RecordState(), 1);
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Smith");
    EXPECT_TRUE(action("mnuSaveBrowse")->isEnabled());
    EXPECT_FALSE(action("mnuCancelNewBrowse")->isEnabled());
    EXPECT_FALSE(action("mnuFindNextBrowse")->isEnabled());
    EXPECT_FALSE(browser->SetInitialTab(8));
    EXPECT_EQ(browser->Mode(), 0);
    browser->close();
    EXPECT_FALSE(browserActive);
}

TEST_F(Browse, AddsAClientWithQuotesInItsNameAndRefusesOneWithoutALastName) {
    openBrowser();
    EXPECT_EQ(browser->RecordState(), 0);
    addNew();
    EXPECT_EQ(browser->RecordState(), 2);
    EXPECT_FALSE(control<QTabWidget>("sstBrowse")->isTabEnabled(1));
    type("txtClientContactFirstName", "\"Fast\" Eddie");
    prompter.answer(MsgAnswer::OK);
    save();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, "Add client: you must enter a last name.");
    EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(browser->RecordState(), 2);
    EXPECT_EQ(count("Client"), 0);

    type("txtClientContactLastName", "O'Brien");
    save();
    EXPECT_EQ(browser->RecordState(), 1);
    EXPECT_TRUE(control<QTabWidget>("sstBrowse")->isTabEnabled(1));
    EXPECT_EQ(count("Client", "ContactLastName = 'O''Brien'"), 1);
    EXPECT_EQ(box("txtClientClientID")->text(), QString::number(lastID("Client")));
    EXPECT_EQ(browser->GetClientNameFormatted(), "O'Brien, \"Fast\" Eddie");
}

} // namespace
