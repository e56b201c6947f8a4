#include "BrowserWindowFixture.h"
#include "PostgresServer.h"
#include "browser/BrowseTabs.h"

namespace {

// The browser on a server database that another workstation (a second connection) changes
// between the showing of a record and its save.
class PostgreSQLBrowser : public BrowserWindowFixture {
protected:
    void SetUp() override {
        BrowserWindowFixture::SetUp();
        PostgresServer& server = PostgresServer::instance();
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        const QString address = server.newDatabaseAddress();
        QString error;
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(address, &error)) << error.toStdString();
        database->Close();
        database = std::make_shared<Database>(Database::Open(address));
        there = Database::Open(address);
    }
    void TearDown() override {
        BrowserWindowFixture::TearDown();
        there.Close();
    }

    // Types at the end of the box's text.
    void append(const char* name, const QString& text) {
        QLineEdit* edit = box(name);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, text);
    }

    Database there;
};

TEST_F(PostgreSQLBrowser, ARecordChangedOrDeletedElsewhereIsNotOverwritten) {
    const qint32 brown = addClient("Brown", "Bob");
    openBrowser();
    ASSERT_EQ(box("txtClientContactLastName")->text(), "Brown");

    // Both change the first name; the other workstation saves first.
    append("txtClientContactFirstName", "by");
    there.Execute("UPDATE Client SET ContactFirstName = 'Robert' WHERE ClientID = ?", {brown});
    prompter.answer(MsgAnswer::OK);
    save();
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("This client (number %1) was changed at another workstation after "
                             "it was shown here, so your changes were not saved. The form now "
                             "shows its current values.")
                  .arg(brown));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(box("txtClientContactFirstName")->text(), "Robert");
    EXPECT_EQ(field("Client", brown, "ContactFirstName").toString(), "Robert");

    // Another field changed elsewhere refuses the save too: the user sees what was there.
    append("txtClientContactFirstName", "o");
    there.Execute("UPDATE Client SET ContactLastName = 'Browne' WHERE ClientID = ?", {brown});
    prompter.answer(MsgAnswer::OK);
    save();
    EXPECT_EQ(box("txtClientContactLastName")->text(), "Browne");
    EXPECT_EQ(box("txtClientContactFirstName")->text(), "Robert");

    // Shown again, the change goes in.
    append("txtClientContactFirstName", "o");
    save();
    EXPECT_EQ(field("Client", brown, "ContactFirstName").toString(), "Roberto");
    EXPECT_EQ(field("Client", brown, "ContactLastName").toString(), "Browne");

    append("txtClientContactFirstName", "s");
    there.Execute("DELETE FROM Client WHERE ClientID = ?", {brown});
    prompter.answer(MsgAnswer::OK);
    save();
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("This client (number %1) was deleted at another workstation after "
                             "it was shown here, so your changes were not saved.")
                  .arg(brown));
    EXPECT_EQ(count("Client"), 0);
}

} // namespace
