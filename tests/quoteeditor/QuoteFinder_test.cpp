/*
 * Tests the quote finder dialog and the QuoteRangeList behind it on five seeded quotes. A finder
 * is limited to a range of job statuses. Its navigator buttons step through the quotes in that
 * range by number and report each quote's 1-based place. Finding a quote by id accepts only quotes
 * inside the range. The range list's condition searches move forward and back from a given quote
 * and count matches.
 */
#include "QuoteEditorFixture.h"
#include "core/QuoteCodes.h"
#include "quoteeditor/QuoteRangeList.h"
#include "quoteeditor/frmFindQuote.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

// Five quotes: Jane Citizen's vehicle on the first, third and fifth, Bob Builder's on the others;
// the second one is paid, the rest quoted.
class QuoteFinderTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        setConfigField(QStringLiteral("DisplayRecordsReturned"), false);
        for (int i = 0; i < 5; ++i) {
            // The second quote is Paid and the rest are Quoted. Odd indexes get vehicle 2 and even
            // ones vehicle 1, so indexes 0, 2 and 4 share a vehicle.
            ids.append(insertQuote(i == 1 ? JobStatus::Paid : JobStatus::Quoted, 0));
            db().Execute(QStringLiteral("UPDATE Quote SET VehicleID = ? WHERE QuoteID = ?"),
                         {i % 2 ? 2 : 1, ids.last()});
        }
    }

    // The first two arguments set the lowest and highest status shown; the caller owns the dialog.
    std::unique_ptr<frmFindQuote> finder(int lo, int hi) {
        auto f = std::make_unique<frmFindQuote>(app);
        f->SetInterfaceData(lo, hi, QStringLiteral("Date and time of creation:"),
                            QStringLiteral("Date"));
        return f;
    }

    // Clicks a navigator button (0 first, 1 previous, 2 next, 3 last); the quote and place shown.
    static QString click(frmFindQuote* f, int button) {
        f->findChild<QPushButton*>(QStringLiteral("cmdNavigate%1").arg(button))->click();
        return shown(f);
    }
    static QString shown(frmFindQuote* f) {
        return f->txtQuoteID->text() + QLatin1Char(' ') +
               f->findChild<QLabel*>(QStringLiteral("dtaQuoteDetails"))->text();
    }
    // Builds the expected text: the id, a space, then "Quote n" with n as the 1-based place.
    // Example: ids[4] is place 5 across all statuses but place 4 among Quoted only, because the
    // paid quote is left out.
    QString quote(int i, int place) const {
        return QStringLiteral("%1 Quote %2").arg(ids.at(i)).arg(place);
    }

    QList<qint32> ids;
};

TEST_F(QuoteFinderTest, TheNavigatorMovesByNumberWithinTheStatusRangeAndStopsAtEitherEnd) {
    std::unique_ptr<frmFindQuote> all = finder(JobStatus::Quoted, JobStatus::Paid);
    EXPECT_EQ(shown(all.get()), quote(0, 1));
    EXPECT_EQ(all->txtLastName->text(), QStringLiteral("Citizen"));
    EXPECT_EQ(click(all.get(), 3), quote(4, 5));
    // Next at the last quote stays put, as Previous at the first does below.
    EXPECT_EQ(click(all.get(), 2), quote(4, 5));
    EXPECT_EQ(click(all.get(), 1), quote(3, 4));
    EXPECT_EQ(all->txtPlate->text(), QStringLiteral("XYZ789"));
    EXPECT_EQ(click(all.get(), 0), quote(0, 1));
    EXPECT_EQ(click(all.get(), 1), quote(0, 1));

    // The quoted ones only: the paid quote is stepped over.
    std::unique_ptr<frmFindQuote> quoted = finder(JobStatus::Quoted, JobStatus::Quoted);
    // Next from the first quote skips the paid ids[1] and lands on ids[2], at place 2.
    EXPECT_EQ(click(quoted.get(), 2), quote(2, 2));
    EXPECT_EQ(click(quoted.get(), 3), quote(4, 4));
    // Opening records a CancelFlag of 0 and the id of the quote shown.
    quoted->cmdOpen_Click();
    EXPECT_EQ(quoted->GetInterfaceData().CancelFlag, 0);
    EXPECT_EQ(quoted->GetInterfaceData().QuoteID, ids.at(4));

    std::unique_ptr<frmFindQuote> none = finder(JobStatus::Invoiced, JobStatus::Invoiced);
    EXPECT_FALSE(none->cmdOpen->isEnabled());
    // With no quotes in range, the id box is empty and the text reads " No quotes".
    EXPECT_EQ(click(none.get(), 3), QStringLiteral(" No quotes"));
}

TEST_F(QuoteFinderTest, FindQuoteIDFindsOnlyQuotesOfTheList) {
    ScriptedPrompter prompter;
    std::unique_ptr<frmFindQuote> quoted = finder(JobStatus::Quoted, JobStatus::Quoted);
    // ids[3] is Quoted, so it is found and shown at place 3.
    prompter.answerInput(QString::number(ids.at(3)));
    quoted->cmdFindQuoteID_Click();
    EXPECT_EQ(shown(quoted.get()), quote(3, 3));

    // ids[1] is Paid and outside the list, so the not-found message is answered with OK and the
    // quote shown stays the same.
    prompter.answerInput(QString::number(ids.at(1))).answer(MsgAnswer::OK);
    quoted->cmdFindQuoteID_Click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("QuoteID '%1' not found.").arg(ids.at(1)));
    EXPECT_EQ(shown(quoted.get()), quote(3, 3));
}

// The query builder's conditions name the list's fields by their tables.
TEST_F(QuoteFinderTest, SearchesGoForwardAndBackFromTheQuoteShownAndCountTheMatches) {
    // Spans Quoted to Paid, so all five quotes are included.
    QuoteRangeList list(db(), JobStatus::Quoted, JobStatus::Paid);
    // Matches the quotes at indexes 0, 2 and 4.
    const QString jane = QStringLiteral("Client.ContactLastName = 'Citizen'");
    EXPECT_EQ(list.FindFirst(jane).toInt(), ids.at(0));
    EXPECT_EQ(list.FindNext(jane, ids.at(0)).toInt(), ids.at(2));
    // Searching past the last match, or before the first, returns a null QVariant rather than
    // wrapping round.
    EXPECT_EQ(list.FindNext(jane, ids.at(4)), QVariant());
    EXPECT_EQ(list.FindPrevious(jane, ids.at(4)).toInt(), ids.at(2));
    EXPECT_EQ(list.FindPrevious(jane, ids.at(0)), QVariant());
    EXPECT_EQ(list.CountMatching(jane), 3);
    EXPECT_EQ(list.FindFirst(QStringLiteral("Vehicle.Plate = 'NONE'")), QVariant());
    EXPECT_EQ(list.Count(), 5);
    // Position is 1-based: ids[3] is the fourth quote.
    EXPECT_EQ(list.Position(ids.at(3)), 4);
}

} // namespace
