#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "UserInput.h"
#include "catalogue/frmLabour.h"
#include "quoteeditor/QuoteGridModel.h"
#include "settings/RateTypes.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {

const QString kRateTypesChanged =
    QStringLiteral("The rate types were reordered or renamed at another workstation after this "
                   "labour's type was picked, so this labour line was not saved. The quote now "
                   "shows its lines as they are; enter the labour again.");

// Clicks the rate of that subclass in the labour window's list, gives the hours and clicks OK.
void enterLabour(frmLabour* labour, const QString& subClass) {
    auto* list = labour->findChild<QListView*>(QStringLiteral("dblRateSubClass"));
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                       subClass, 1, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << subClass.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found[0]).center());
    Retype(labour, QStringLiteral("txtHours"), QStringLiteral("2"));
    ClickButton(labour, QStringLiteral("cmdOk"));
}

// Another workstation (a second connection to the quote database) reorders the rate types after
// the quote was opened and twice while its labour window is open. "Panel" is a Repair rate.
TEST_F(QuoteEditorTest, LabourWhoseTypeWasReorderedWhileItWasPickedIsEnteredAgain) {
    ScriptedPrompter prompter;
    frmQuote* quote = newQuoteWithVehicle();
    ASSERT_NE(quote, nullptr);
    Database there = Database::Open(app.TavrinDBName);
    RateTypes types(there);
    ASSERT_EQ(types.Move(1, QStringLiteral("Repair"), +1, app.TavrinDBName, nullptr), 2);

    bool shownAgain = false;
    ModalDialogHelper::onNextShown<frmLabour>([&](frmLabour* labour) {
        // Repair goes to 3 and Refinishing to 1: 2, the Repair the list shows for "Panel", is
        // Remove and Replace again, as it was when the quote was opened.
        ASSERT_EQ(types.Move(2, QStringLiteral("Repair"), +1, app.TavrinDBName, nullptr), 3);
        ASSERT_EQ(types.Move(2, QStringLiteral("Refinishing"), -1, app.TavrinDBName, nullptr), 1);
        prompter.answer(MsgAnswer::OK);
        ModalDialogHelper::onNextShown<frmLabour>([&](frmLabour* again) {
            shownAgain = true;
            EXPECT_EQ(prompter.prompts().size(), 1);
            EXPECT_EQ(quote->ViewLineCount(), 0);
            ModalDialogHelper::onNextShown<frmLabour>([](frmLabour* last) { last->reject(); });
            enterLabour(again, QStringLiteral("Panel"));
        });
        enterLabour(labour, QStringLiteral("Panel"));
    });
    editor->MenuItem(QStringLiteral("mnuRatesQuoteEd"))->trigger();

    ASSERT_TRUE(shownAgain);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, kRateTypesChanged);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Tavrin"));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    Recordset stored = db().OpenRecordset(
        QStringLiteral("SELECT QuoteDetail.Name, QuoteDetail.RateTypeID, RateType.Name FROM "
                       "QuoteDetail LEFT JOIN RateType ON QuoteDetail.RateTypeID = "
                       "RateType.RateTypeID"),
        RecordsetType::Snapshot);
    ASSERT_FALSE(stored.IsEOF());
    EXPECT_EQ(stored.Fields(0).Value().toString(), QStringLiteral("Panel"));
    EXPECT_EQ(stored.Fields(1).Value().toInt(), 3);
    EXPECT_EQ(stored.Fields(2).Value().toString(), QStringLiteral("Repair"));
    stored.MoveNext();
    EXPECT_TRUE(stored.IsEOF());
    // The grid heads the line with its type's name as it is now.
    auto* grid = qobject_cast<QuoteGridModel*>(linesOf(quote));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->sectionHeading(0), QStringLiteral("Labour: Repair"));
}

// The same while a labour line is edited: refused, its labour window is shown again with the
// line as it now is, and saved from there the line stays Repair labour.
TEST_F(QuoteEditorTest, AnEditedLabourLineWhoseTypeWasReorderedIsShownAgain) {
    ScriptedPrompter prompter;
    frmQuote* quote = newQuoteWithVehicle();
    ASSERT_NE(quote, nullptr);
    quote->AddLabour(QStringLiteral("Panel"), 1, Currency::fromCents(5500), ItemType::Labour, 1,
                     QStringLiteral("Repair"), true);
    Database there = Database::Open(app.TavrinDBName);
    RateTypes types(there);

    bool shownAgain = false;
    ModalDialogHelper::onNextShown<frmLabour>([&](frmLabour* labour) {
        ASSERT_EQ(types.Move(1, QStringLiteral("Repair"), +1, app.TavrinDBName, nullptr), 2);
        ASSERT_EQ(types.Move(2, QStringLiteral("Repair"), +1, app.TavrinDBName, nullptr), 3);
        prompter.answer(MsgAnswer::OK);
        ModalDialogHelper::onNextShown<frmLabour>([&](frmLabour* again) {
            shownAgain = true;
            EXPECT_EQ(prompter.prompts().size(), 1);
            auto* list = again->findChild<QListView*>(QStringLiteral("dblRateSubClass"));
            EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Panel"));
            EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("txtHours"))->text(),
                      QStringLiteral("1"));
            Retype(again, QStringLiteral("txtHours"), QStringLiteral("3"));
            ClickButton(again, QStringLiteral("cmdOk"));
        });
        Retype(labour, QStringLiteral("txtHours"), QStringLiteral("3"));
        ClickButton(labour, QStringLiteral("cmdOk"));
    });
    const QHeaderView* selectors = gridOf(quote)->verticalHeader();
    QTest::mouseDClick(selectors->viewport(), Qt::LeftButton, {},
                       QPoint(selectors->width() / 2, selectors->sectionViewportPosition(0) +
                                                          selectors->sectionSize(0) / 2));

    ASSERT_TRUE(shownAgain);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, kRateTypesChanged);
    Recordset stored = db().OpenRecordset(
        QStringLiteral("SELECT QuoteDetail.Units, RateType.Name FROM QuoteDetail LEFT JOIN "
                       "RateType ON QuoteDetail.RateTypeID = RateType.RateTypeID"),
        RecordsetType::Snapshot);
    ASSERT_FALSE(stored.IsEOF());
    EXPECT_EQ(stored.Fields(0).Value().toFloat(), 3.0f);
    EXPECT_EQ(stored.Fields(1).Value().toString(), QStringLiteral("Repair"));
}

} // namespace
