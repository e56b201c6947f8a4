/*
 * Tests the e-mail address dialog and the e-mail details dialog against the fixture's database and
 * its scripted prompter. The helpers seed and read the EmailHistory table and read the rows the
 * history list shows. Each test drives a dialog through typed text and button clicks, then checks
 * what the list shows and which rows remain in the table. Prompter answers are queued before the
 * click that raises a message, and the recorded prompts are checked afterwards.
 */
#include "MailFixture.h"
#include "QStringPrinting.h"
#include "mail/frmEmailDetails.h"
#include "mail/frmGetEmailAddress.h"

#include <QListView>
#include <QListWidget>

namespace {

class EmailAddressesTest : public MailTest {
protected:
    // Only EmailAddress is written, so each seeded row takes the table's own AddressType;
    // history() shows such rows with type 0.
    void addHistory(const QStringList& addresses) {
        for (const QString& address : addresses)
            db().Execute(QStringLiteral("INSERT INTO EmailHistory (EmailAddress) VALUES (?)"),
                         {address});
    }
    // Each row becomes "address/type", sorted by address, so a single list comparison checks both
    // which addresses remain and what type each one has.
    QStringList history() {
        QStringList result;
        Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT EmailAddress, AddressType FROM EmailHistory ORDER BY "
                           "EmailAddress"),
            RecordsetType::Snapshot);
        for (; !rs.IsEOF(); rs.MoveNext())
            result << rs.Fields(0).Value().toString() + QLatin1Char('/') +
                          rs.Fields(1).Value().toString();
        return result;
    }
    // Reads column 0 of the model behind dblstEmailHistory, in model order, so the result is what
    // the user sees after any filtering.
    static QStringList shown(frmGetEmailAddress& dialog) {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("dblstEmailHistory"));
        QStringList rows;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            rows << list->model()->index(r, 0).data().toString();
        return rows;
    }
};

TEST_F(EmailAddressesTest, TheHistoryNarrowsAsTheUserTypesAndClearHistoryDeletesWhatIsShown) {
    // The rows are seeded out of order, and the first check shows the list sorted by address.
    addHistory({"smith@panels.test", "jo@client.test", "smythe@insure.test", "ann@sm.test"});
    frmGetEmailAddress dialog(session());
    dialog.show();
    EXPECT_EQ(shown(dialog), QStringList({"ann@sm.test", "jo@client.test", "smith@panels.test",
                                          "smythe@insure.test"}));

    type(&dialog, "txtEmailAddress", QStringLiteral("sm"));
    EXPECT_EQ(shown(dialog), QStringList({"smith@panels.test", "smythe@insure.test"}));
    // Clear History deletes only the two filtered rows; ann and jo stay in the table with type 0.
    click(&dialog, "cmdClearHistory");
    EXPECT_EQ(history(), QStringList({"ann@sm.test/0", "jo@client.test/0"}));

    // Emptying the box removes the filter, so every remaining address is listed again.
    click(&dialog, "cmdClear");
    EXPECT_EQ(shown(dialog), QStringList({"ann@sm.test", "jo@client.test"}));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("dblstEmailHistory"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(dialog.GetEmailAddress(), QStringLiteral("jo@client.test"));
    click(&dialog, "cmdClear");
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(history(), QStringList({"jo@client.test/0"}));
}

TEST_F(EmailAddressesTest, OKAddsANewAddressOnceWithItsTypeAndCancelAddsNothing) {
    addHistory({"o'brien@client.test"});
    // In each case the address is typed, the given type is set and one button is pressed; the
    // result is what GetEmailAddress must return afterwards.
    const struct {
        const char* typed;
        int addressType;
        const char* button;
        const char* result;
    } cases[] = {
        {"o'brien@client.test", 1, "cmdOK", "o'brien@client.test"},
        {"d'arcy@insure.test", 2, "cmdOK", "d'arcy@insure.test"},
        {"d'arcy@insure.test", 1, "cmdOK", "d'arcy@insure.test"},
        {"never@sent.test", 1, "cmdCancel", ""},
    };
    // One dialog per case, so history is the only state carried from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        frmGetEmailAddress dialog(session());
        dialog.AddressType = c.addressType;
        dialog.show();
        type(&dialog, "txtEmailAddress", QString::fromUtf8(c.typed));
        click(&dialog, c.button);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.GetEmailAddress(), QString::fromUtf8(c.result));
    }
    // o'brien keeps type 0 even though OK was pressed with type 1, and d'arcy appears once with
    // the type 2 it was first added with. OK therefore adds only unknown addresses and never
    // changes a stored type, and Cancel adds nothing.
    EXPECT_EQ(history(), QStringList({"d'arcy@insure.test/2", "o'brien@client.test/0"}));

    // OK with an empty box shows the format message, and the dialog stays open.
    frmGetEmailAddress empty(session());
    empty.show();
    prompter.answer(MsgAnswer::OK);
    click(&empty, "cmdOK");
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("You must enter an Email address in the form: <account "
                             "name>@<domain>."));
    EXPECT_TRUE(empty.isVisible());
}

TEST_F(EmailAddressesTest, TheClientButtonPutsThePickedAddressInTheBox) {
    MailSession s = session();
    int pickedTab = -1;
    // The fake picker records which tab it was asked for, so the check at 109 can tell whether it
    // ran.
    s.PickEmailAddress = [&pickedTab](int tab, QWidget*) {
        pickedTab = tab;
        return QStringLiteral("jane@citizen.test");
    };
    frmGetEmailAddress dialog(s);
    dialog.show();
    // The first prompt (insurer, button 2) is cancelled and the second (client, button 0) is
    // accepted.
    prompter.answer(MsgAnswer::Cancel).answer(MsgAnswer::OK);
    click(&dialog, "cmdGetEmailAddress2");
    // Cancelling the insurer prompt skips the picker entirely.
    EXPECT_EQ(pickedTab, -1);
    click(&dialog, "cmdGetEmailAddress0");
    EXPECT_EQ(prompter.prompts()[0].text,
              QStringLiteral("Go to the insurer you want to email and click on the Exit button"));
    EXPECT_EQ(prompter.prompts()[1].text,
              QStringLiteral("Go to the client you want to email and click on the Exit button"));
    // The button's suffix 0 is passed as the tab, and the picked address fills the box.
    EXPECT_EQ(pickedTab, 0);
    EXPECT_EQ(dialog.GetEmailAddress(), QStringLiteral("jane@citizen.test"));
}

TEST_F(EmailAddressesTest, TheDetailsDialogKeepsNonEmptyEntriesAndWarnsOfABlankSubject) {
    frmEmailDetails details(session());
    // The attachment string has an empty segment and a trailing separator; only the two real paths
    // become list entries.
    details.SetInterfaceData(QString(), QString(), QString(), QStringLiteral("Hello"),
                             QStringLiteral("/tmp/a.txt;;/tmp/b.pdf;"));
    details.show();
    EXPECT_EQ(details.findChild<QListWidget*>(QStringLiteral("lstAttachments"))->count(), 2);

    // cancelFlag starts at 1 so that reading back 0 proves GetInterfaceData wrote it.
    click(&details, "cmdOK"); // no recipients: no question about the subject
    EXPECT_FALSE(details.isVisible());
    int cancelFlag = 1;
    QString to, cc, subject, message, attachments;
    details.GetInterfaceData(cancelFlag, to, cc, subject, message, attachments);
    EXPECT_EQ(cancelFlag, 0);
    // Attachments are joined again with single semicolons, and the empty segments are dropped.
    EXPECT_EQ(attachments, QStringLiteral("/tmp/a.txt;/tmp/b.pdf"));
    EXPECT_EQ(message, QStringLiteral("Hello"));

    frmEmailDetails withTo(session());
    withTo.SetInterfaceData(QStringLiteral("jo@client.test"), QString(), QString(), QString(),
                            QString());
    withTo.show();
    // The first click's warning is answered No, which keeps the dialog open; the second click's
    // warning is answered Yes, which closes it.
    prompter.answer(MsgAnswer::No).answer(MsgAnswer::Yes);
    click(&withTo, "cmdOK");
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Warning: Subject field is blank. Proceed with sending Email?"));
    EXPECT_EQ(prompter.last().defaultButton, 2);
    EXPECT_TRUE(withTo.isVisible());
    click(&withTo, "cmdOK");
    EXPECT_FALSE(withTo.isVisible());

    frmEmailDetails cancelled(session());
    cancelled.SetInterfaceData(QStringLiteral("jo@client.test"), QString(), QStringLiteral("S"),
                               QString(), QString());
    cancelled.show();
    click(&cancelled, "cmdCancel");
    // Cancel reports -1, and To and Subject come back empty even though both were set.
    cancelled.GetInterfaceData(cancelFlag, to, cc, subject, message, attachments);
    EXPECT_EQ(cancelFlag, -1);
    EXPECT_TRUE(to.isEmpty() && subject.isEmpty());
}

} // namespace
