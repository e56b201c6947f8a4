/*
 * Drives the quote editor's delete and purge commands through their menu items, on the editor
 * frame they are attached to in SetUp. Every dialog is answered in advance. ScriptedPrompter holds
 * queued answers, used in order by message and input boxes. answerChoice arms the record-selection
 * dialog. Both have to be set before run triggers the command, because the dialogs are modal. Each
 * test then checks the Quote and QuoteDetail rows, the open quote windows, the recent list and the
 * messages shown.
 */
#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "core/QuoteCodes.h"
#include "quoteeditor/QuoteDeletionCommands.h"
#include "ui/frmProgress.h"
#include "ui/frmSelectRec.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

class QuoteDeletionCommandsTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        // Needs the editor frame the base SetUp has just created, so it must come after that call.
        AttachQuoteDeletionCommands(*editor);
    }

    // Quotes 1 to n, each with two lines.
    void insertQuotes(int n) {
        for (int i = 0; i < n; ++i) {
            const qint32 id = insertQuote(JobStatus::Quoted, 0);
            insertLine(id, ItemType::Part, QuoteView::Estimate, 1000, 1);
            insertLine(id, ItemType::Part, QuoteView::Sublet, 1000, 1);
        }
    }
    // All quote numbers in ascending order, so a whole list can be compared at once.
    QList<qint32> quoteIds() {
        QList<qint32> ids;
        for (Recordset rs = db().OpenRecordset(QStringLiteral("SELECT QuoteID FROM Quote ORDER "
                                                              "BY QuoteID"),
                                               RecordsetType::Snapshot);
             !rs.IsEOF(); rs.MoveNext())
            ids.append(rs.Fields(0).Value().toInt());
        return ids;
    }
    // Counts lines by quote number alone, so it also works after the quote row is gone: 0 means
    // its lines went with it.
    int lineCount(qint32 id) {
        Recordset rs =
            db().OpenRecordset(QStringLiteral("SELECT Count(*) FROM QuoteDetail WHERE QuoteID = ?"),
                               RecordsetType::Snapshot, {id});
        return rs.Fields(0).Value().toInt();
    }
    // Answers the record-selection choice with a button, keeping what it showed.
    void answerChoice(const char* button) {
        // The handler runs while the dialog is shown. It reads caption, text and the cmdSelected
        // state before clicking, because the click closes the dialog.
        ModalDialogHelper::onNextShown<frmSelectRec>([this, button](frmSelectRec* choice) {
            choiceCaption = choice->windowTitle();
            choiceText = choice->findChild<QLabel*>(QStringLiteral("lblText"))->text();
            selectedEnabled =
                choice->findChild<QPushButton*>(QStringLiteral("cmdSelected"))->isEnabled();
            choice->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    }
    void run(const char* command) {
        QAction* item = editor->MenuItem(QString::fromLatin1(command));
        // QAction::trigger does nothing on a disabled action, so without this assertion a disabled
        // command would pass silently.
        ASSERT_TRUE(item->isEnabled()) << command;
        item->trigger();
        // Lets the command's queued work finish, such as closing the deleted quote's window,
        // before the checks run.
        QApplication::processEvents();
    }

    ScriptedPrompter prompter;
    QString choiceCaption;
    QString choiceText;
    // Starts true so the first test fails if the choice dialog was never shown.
    bool selectedEnabled = true;
};

TEST_F(QuoteDeletionCommandsTest, DeletingTheCurrentQuoteTakesItsLinesWindowAndRecentPlace) {
    insertQuotes(17);
    // Opening 16 and then 17 leaves 17 as the active quote, which "cmdCurrent" then deletes.
    editor->EditQuote(16);
    editor->EditQuote(17);
    answerChoice("cmdCurrent");
    prompter.answer(MsgAnswer::OK);
    run("mnuDeleteQuoteEd");

    EXPECT_EQ(choiceCaption, QStringLiteral("Quote Editor"));
    EXPECT_EQ(choiceText, QStringLiteral("Delete current quote ' 17', or cancel the operation."));
    // Only one quote is open, so the choice offers deleting the current quote but not a selection.
    EXPECT_FALSE(selectedEnabled);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Quote ' 17' deleted."));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Orlenta Tavrin"));
    EXPECT_FALSE(quoteIds().contains(17));
    EXPECT_EQ(lineCount(17), 0);
    // The other open quote keeps both its lines, so the delete is limited to quote 17.
    EXPECT_EQ(lineCount(16), 2);
    ASSERT_EQ(editor->QuoteWindows().size(), 1);
    EXPECT_EQ(editor->QuoteWindows().first()->QuoteID(), 16);
    EXPECT_FALSE(editor->RecentQuoteIDs().contains(17));
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Ready"));
}

TEST_F(QuoteDeletionCommandsTest, CancellingTheChoiceDeletesNothingAndStillRebuildsTheRecentList) {
    insertQuotes(2);
    editor->EditQuote(2);
    // Quote2 is made to name a quote that does not exist. The recent list must not show it
    // afterwards, which shows the list was rebuilt even though the choice was cancelled.
    setConfigField(QStringLiteral("Quote2"), 999);
    answerChoice("cmdCancel");
    run("mnuDeleteQuoteEd");
    EXPECT_EQ(quoteIds(), (QList<qint32>{1, 2}));
    EXPECT_EQ(lineCount(2), 2);
    EXPECT_FALSE(editor->RecentQuoteIDs().contains(999));
    EXPECT_EQ(editor->QuoteWindows().size(), 1);
}

TEST_F(QuoteDeletionCommandsTest, APurgeAsksForTheRangeAndPassesOverMissingNumbers) {
    insertQuotes(13);
    // Quote 11 is removed beforehand, so the range 10 to 12 has a gap the purge must step over
    // without failing.
    db().Execute(QStringLiteral("DELETE FROM QuoteDetail WHERE QuoteID = 11"));
    db().Execute(QStringLiteral("DELETE FROM Quote WHERE QuoteID = 11"));
    // Answers in order: Yes to continue, 12 and 10 as first and last, OK to the warning about that
    // order, 10 and 12 again, and OK to the result. Together with the two input prompts that is
    // seven prompts.
    prompter.answer(MsgAnswer::Yes)
        .answerInput(QStringLiteral("12"))
        .answerInput(QStringLiteral("10"))
        .answer(MsgAnswer::OK)
        .answerInput(QStringLiteral("10"))
        .answerInput(QStringLiteral("12"))
        .answer(MsgAnswer::OK);
    run("mnuPurgeQuoteEd");

    const QList<ScriptedPrompter::Record>& p = prompter.prompts();
    ASSERT_EQ(p.size(), 7);
    EXPECT_EQ(p[0].text,
              QStringLiteral("Purging quotes causes them to be deleted permanently. Continue?"));
    EXPECT_EQ(p[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(p[0].icon, MsgIcon::None);
    EXPECT_EQ(p[1].text, QStringLiteral("Enter the number of the FIRST quote to purge"));
    EXPECT_EQ(p[1].caption, QStringLiteral("Orlenta Tavrin"));
    EXPECT_EQ(p[2].text, QStringLiteral("Enter the number of the LAST quote to purge"));
    EXPECT_EQ(p[3].text, QStringLiteral("FIRST quote number must be less than LAST quote number."));
    EXPECT_EQ(p[3].icon, MsgIcon::Warning);
    EXPECT_EQ(p[6].text, QStringLiteral("Quotes 10 to 12 deleted."));
    EXPECT_EQ(p[6].icon, MsgIcon::Information);
    // 10 and 12 are gone, 11 was already gone, and 13 just past the range stays.
    EXPECT_EQ(quoteIds(), (QList<qint32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 13}));
    EXPECT_EQ(lineCount(10) + lineCount(12), 0);
    EXPECT_EQ(lineCount(13), 2);
}

TEST_F(QuoteDeletionCommandsTest, AnswersThatEndAPurgeBeforeItStarts) {
    insertQuotes(3);
    struct Case {
        const char* name;
        std::optional<QString> firstAnswer;
        QString warning; // shown for the answer, empty for none
    };
    // std::nullopt stands for a cancelled input box, unlike an empty answer given with OK.
    const Case cases[] = {
        {"not a number", QStringLiteral("ten"), QStringLiteral("'ten' is not a valid number.")},
        {"empty", QString(), QString()},
        {"cancelled", std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        prompter.clear();
        // A warning is only queued an OK where one is expected, so an unexpected message would
        // find no answer.
        prompter.answer(MsgAnswer::Yes).answerInput(c.firstAnswer);
        if (!c.warning.isEmpty())
            prompter.answer(MsgAnswer::OK);
        run("mnuPurgeQuoteEd");
        // Zero pending answers means the command used every answer queued for it and went no
        // further.
        EXPECT_EQ(prompter.pending(), 0) << c.name;
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(prompter.last().text, c.warning) << c.name;
            EXPECT_EQ(prompter.last().caption, QStringLiteral("Tavrin")) << c.name;
            EXPECT_EQ(prompter.last().icon, MsgIcon::Warning) << c.name;
        }
        EXPECT_EQ(quoteIds().size(), 3) << c.name;
    }
    prompter.clear();
    // Answering No to the first confirmation must also end the purge before any number is asked.
    prompter.answer(MsgAnswer::No);
    run("mnuPurgeQuoteEd");
    EXPECT_EQ(quoteIds().size(), 3);
}

TEST_F(QuoteDeletionCommandsTest, StopInTheProgressWindowEndsThePurgeWithWholeQuotes) {
    insertQuotes(20);
    // Stop is clicked as soon as the progress window shows, so the purge ends partway through the
    // range.
    ModalDialogHelper::onNextShown<frmProgress>([](frmProgress* progress) {
        progress->findChild<QPushButton*>(QStringLiteral("cmdStop"))->click();
    });
    prompter.answer(MsgAnswer::Yes)
        .answerInput(QStringLiteral("1"))
        .answerInput(QStringLiteral("20"))
        .answer(MsgAnswer::OK);
    run("mnuPurgeQuoteEd");
    const QList<qint32> left = quoteIds();
    ASSERT_FALSE(left.isEmpty());
    // The purge goes upward from 1, so the first quote left is one past the last deleted: if 8 is
    // first left, quotes 1 to 7 were deleted.
    const qint32 stoppedAt = left.first() - 1;
    EXPECT_GE(stoppedAt, 1);
    EXPECT_LT(stoppedAt, 20);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Quotes 1 to ") + QString::number(stoppedAt) +
                                        QStringLiteral(" deleted."));
    // Each quote still present keeps both of its lines, so stopping never leaves a half-deleted
    // quote.
    for (qint32 id : left)
        EXPECT_EQ(lineCount(id), 2) << id;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The progress window must be closed or hidden after Stop, not left open on screen.
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
        return qobject_cast<frmProgress*>(w) && w->isVisible();
    }));
}

TEST_F(QuoteDeletionCommandsTest, PurgeIsOfferedOnlyWithNoActiveQuoteAndDeleteOnlyWithOne) {
    insertQuotes(1);
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuPurgeQuoteEd"))->isEnabled());
    EXPECT_FALSE(editor->MenuItem(QStringLiteral("mnuDeleteQuoteEd"))->isEnabled());
    editor->EditQuote(1);
    EXPECT_FALSE(editor->MenuItem(QStringLiteral("mnuPurgeQuoteEd"))->isEnabled());
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuDeleteQuoteEd"))->isEnabled());
}

} // namespace
