/*
 * Exercises the link-objects command of the quote editor. The command opens the photographs form
 * for the current quote and reads and writes the four link columns Pic1 to Pic4 on its Quote row.
 * The fixture registers the menu handler, saves a new quote and keeps its id. Each test seeds the
 * links with setLinks, scripts prompts and the modal form through the prompter and
 * ModalDialogHelper, triggers the menu with linkObjects, then reads the columns back with links().
 * A form hook has to be registered before linkObjects, because the form runs modally inside the
 * trigger.
 */
#include "../mail/MailFixture.h"
#include "QStringPrinting.h"
#include "photographs/LinkedObjects.h"
#include "photographs/frmPhotographs.h"

#include <QAction>
#include <QImage>
#include <QLabel>

namespace {

class LinkedObjectsTest : public MailTest {
protected:
    // The handler is registered before the quote is made, so the menu item exists when tests
    // trigger it.
    void SetUp() override {
        MailTest::SetUp();
        editor->SetCommandHandler(QStringLiteral("mnuLinkObjectsQuoteEd"),
                                  [this] { mnuPhotosQuoteEd_Click(*editor, session().prompts()); });
        frmQuote* quote = newQuoteWithVehicle(0);
        ASSERT_TRUE(quote);
        // Saving gives the quote a stored row, which is why quoteId is read only after this call.
        editor->imgSaveAddQuote_MouseUp();
        quoteId = quote->QuoteID();
    }

    // Expects exactly four entries, and a shorter list would index past its end. They are written
    // in order to Pic1..Pic4 of the fixture's quote.
    void setLinks(const QStringList& links) {
        db().Execute(QStringLiteral("UPDATE Quote SET Pic1 = ?, Pic2 = ?, Pic3 = ?, Pic4 = ? "
                                    "WHERE QuoteID = ?"),
                     {links[0], links[1], links[2], links[3], quoteId});
    }
    // Reads the columns back in the same order as setLinks writes them, so the two lists compare
    // directly. A null column comes back as an empty string.
    QStringList links() {
        QStringList result;
        for (int i = 1; i <= 4; ++i)
            result << quoteField(quoteId, QStringLiteral("Pic%1").arg(i)).toString();
        return result;
    }
    void linkObjects() { editor->MenuItem(QStringLiteral("mnuLinkObjectsQuoteEd"))->trigger(); }

    qint32 quoteId = 0;
};

TEST_F(LinkedObjectsTest, ABrokenLinkIsRepairedDroppedOrLeftAsItWas) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString photo = folder.filePath(QStringLiteral("dent.png"));
    ASSERT_TRUE(picture.save(photo));
    const QString replacement = writeFile(QStringLiteral("dent moved.pdf"), "%PDF-1.4");
    const QString gone = folder.filePath(QStringLiteral("gone.jpg"));
    // Link 1 is a real image, link 2 names a file never written, and links 3 and 4 are empty, so
    // only the second link raises the broken-link question.
    const QStringList stored{photo, gone, QString(), QString()};
    const QString question =
        QStringLiteral("Error loading linked object #2 '") + gone +
        QStringLiteral("'. \nThe object may have been renamed, moved or deleted such that Tavrin "
                       "can no longer find it, resulting in a broken link.\n\nBrowse for the "
                       "object now and update the link?");

    // Yes browses for a replacement and stores it, No drops the broken link to empty, and Cancel
    // leaves all four columns as they were stored.
    const struct {
        const char* name;
        MsgAnswer answer;
        QStringList expected;
    } cases[] = {
        {"Yes", MsgAnswer::Yes, {photo, replacement, "", ""}},
        {"No", MsgAnswer::No, {photo, "", "", ""}},
        {"Cancel", MsgAnswer::Cancel, stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case resets the stored links and the prompter, so answers left over from an
        // earlier case cannot leak into this one.
        setLinks(stored);
        prompter.clear();
        prompter.answer(c.answer);
        if (c.answer == MsgAnswer::Yes)
            prompter.answerOpenFile(replacement);
        QStringList details;
        // On Cancel the form is not expected to open, so no hook is registered; an unused hook
        // would fire on some later form instead.
        if (c.answer != MsgAnswer::Cancel)
            ModalDialogHelper::onNextShown<frmPhotographs>([&details](frmPhotographs* form) {
                // Only slots 0 and 1 are checked. The preview should be empty only for slot 1 when
                // it has no details, which is the No case; the PDF chosen under Yes still gets a
                // preview.
                for (int i = 0; i < 2; ++i) {
                    auto* preview = form->findChild<QLabel*>(QStringLiteral("imgPicture%1").arg(i));
                    details << form->findChild<QLabel*>(
                                       QStringLiteral("lblAttachmentDetails%1").arg(i))
                                   ->text();
                    EXPECT_EQ(preview->pixmap().isNull(), i == 1 && details[i].isEmpty());
                }
                click(form, "cmdOk");
            });

        linkObjects();

        // Whatever the answer, the first prompt must be the broken-link question for link #2 with
        // Yes, No and Cancel buttons.
        EXPECT_EQ(prompter.prompts()[0].text, question);
        EXPECT_EQ(prompter.prompts()[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(links(), c.expected);
        // The status bar must return to its idle text after every outcome, Cancel included.
        EXPECT_EQ(editor->StatusText(), QStringLiteral("Ready"));
        if (c.answer == MsgAnswer::Yes) {
            EXPECT_EQ(
                details,
                QStringList(
                    {QStringLiteral("File type: png. Size: %1 bytes").arg(QFileInfo(photo).size()),
                     "File type: pdf. Size: 8 bytes"}));
        }
    }
}

TEST_F(LinkedObjectsTest, APathTypedAndUpdatedIsStoredOnOKAndCancelStoresNothing) {
    const QString notes = writeFile(QStringLiteral("notes.txt"), "Rear door");
    // Cancel runs first, so the fourth link is still empty when OK is tried, and the value left
    // after Cancel shows nothing was written.
    for (const char* button : {"cmdCancel", "cmdOk"}) {
        SCOPED_TRACE(button);
        ModalDialogHelper::onNextShown<frmPhotographs>([notes, button](frmPhotographs* form) {
            // Update for slot 3 stays disabled until a path is typed. Clicking it loads the
            // preview and the details before OK or Cancel decides whether the link is kept.
            auto* update = form->findChild<QPushButton*>(QStringLiteral("cmdUpdate3"));
            EXPECT_FALSE(update->isEnabled());
            type(form, "txtPhotographFilename3", notes);
            EXPECT_TRUE(update->isEnabled());
            click(form, "cmdUpdate3");
            EXPECT_FALSE(
                form->findChild<QLabel*>(QStringLiteral("imgPicture3"))->pixmap().isNull());
            EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("lblAttachmentDetails3"))->text(),
                      QStringLiteral("File type: txt. Size: 9 bytes"));
            click(form, button);
        });
        linkObjects();
        EXPECT_EQ(links()[3], QString::fromLatin1(button) == "cmdOk" ? notes : QString());
    }
    // A later save of the quote window keeps the link.
    editor->imgSaveAddQuote_MouseUp();
    EXPECT_EQ(links()[3], notes);
}

} // namespace
