/*
 * Checks the quote editor's code tables: job status codes 0 to 3 with their names, list titles and
 * date field names, view codes with names, output bits and window captions, which item types count
 * as parts or labour, and the InternalFault each lookup reports for a code it does not know.
 * ReturnActionDate runs against a clock fixed by Clock::setNow.
 */
#include "core/QuoteCodes.h"

#include "core/Clock.h"

#include <gtest/gtest.h>

TEST(QuoteCodes, JobStatusNamesAndListsByCode) {
    struct Case {
        int code;
        const char* name;
        const char* list;
        const char* dateField;
    };
    for (const Case& c : {Case{0, "Quoted", "Current (Estimated) Jobs", "Date"},
                          Case{1, "Authorised", "Current (Authorised) Jobs", "AuthDate"},
                          Case{2, "Invoiced", "Outstanding (Invoiced) Accounts", "InvoiceDate"},
                          Case{3, "Paid", "Paid Accounts", "PaidDate"}}) {
        EXPECT_EQ(ReturnJobStatus(c.code), c.name);
        EXPECT_EQ(JobStatusListName(c.code), c.list);
        EXPECT_EQ(ActionDateFieldName(c.code), c.dateField);
        EXPECT_FALSE(JobStatusFault("ReturnJobStatus", c.code));
    }

    // An unknown status gives an empty name and a fault whose text carries the bad value.
    EXPECT_EQ(ReturnJobStatus(4), QString());
    EXPECT_EQ(JobStatusFault("ReturnJobStatus", 4),
              (InternalFault{"mdiQuoteEd", "ReturnJobStatus",
                             "argument 'JobStatus' refers to a status other than quoted, "
                             "authorised, invoiced or paid - value = 4",
                             -9}));
}

TEST(QuoteCodes, ActionDateIsStoredDateOrNowAndStampsOnRequest) {
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 30));
    // Every call below sees this fixed time until Clock::reset at the end.
    Clock::setNow(now);
    const QDateTime created(QDate(2026, 3, 1), QTime(8, 0));
    QuoteStatusDates dates{created, {}, {}, {}};

    // Without stamping, a status that has a stored date gives that date.
    EXPECT_EQ(ReturnActionDate(JobStatus::Quoted, dates, false), created);
    // Never authorised: now, and the record is left alone.
    EXPECT_EQ(ReturnActionDate(JobStatus::Authorised, dates, false), now);
    EXPECT_FALSE(dates.authDate.isValid());
    // Stamping overwrites an earlier date too.
    EXPECT_EQ(ReturnActionDate(JobStatus::Quoted, dates, true), now);
    EXPECT_EQ(dates.date, now);
    EXPECT_EQ(ReturnActionDate(JobStatus::Paid, dates, true), now);
    EXPECT_EQ(dates.paidDate, now);

    // A bad code stamps nothing and gives no date.
    const QuoteStatusDates before = dates;
    // Code 7 gives no date and writes nothing into the record.
    EXPECT_FALSE(ReturnActionDate(7, dates, true));
    EXPECT_EQ(dates.date, before.date);
    Clock::reset();
}

TEST(QuoteCodes, ViewNamesBitsAndCaptions) {
    struct Case {
        int code;
        const char* name;
        int bit;
    };
    // Code 3 is skipped: views 0, 1, 2 and 4 map to the bits 1, 2, 4 and 8.
    for (const Case& c : {Case{0, "estimate", 1}, Case{1, "sublet", 2}, Case{2, "adjustment", 4},
                          Case{4, "supplementary", 8}}) {
        EXPECT_EQ(AddCurrentViewNameToStr(c.code, "Totals: "), QString("Totals: ") + c.name);
        EXPECT_EQ(ViewOutputBit(c.code), c.bit);
        EXPECT_FALSE(ViewFault("AddCurrentViewNameToStr", c.code));
    }
    EXPECT_EQ(AddCurrentViewNameToStr(1, ""), "sublet");
    EXPECT_EQ(CapitalisedViewName(4), "Supplementary");

    // The description is trimmed and joined to the view with " - "; with nothing left, the view
    // name stands alone.
    EXPECT_EQ(QuoteWindowCaption("  ABC123 Toyota Corolla ", QuoteView::Estimate),
              "ABC123 Toyota Corolla - Estimate View");
    EXPECT_EQ(QuoteWindowCaption("", QuoteView::Supplementary), "Supplementary View");
    EXPECT_EQ(QuoteWindowCaption("   ", QuoteView::Adjustment), "Adjustment View");

    // Code 3 is not a view.
    EXPECT_FALSE(AddCurrentViewNameToStr(3, "keep"));
    EXPECT_EQ(
        ViewFault("AddCurrentViewNameToStr", 3),
        (InternalFault{"mdiQuoteEd", "AddCurrentViewNameToStr",
                       "argument 'ViewType' refers to an invalid quote detail revision - value = 3",
                       -12}));
}

TEST(QuoteCodes, NoActiveQuoteFault) {
    EXPECT_EQ(NoActiveQuoteFault("mnuEditItem_Click"),
              (InternalFault{"mdiQuoteEd", "mnuEditItem_Click",
                             "an active quote was expected, but not found", -26}));
}

TEST(QuoteCodes, ItemTypesCountAsPartsOrLabour) {
    // Types 0 and 1 are parts, 2 to 4 labour, anything else neither.
    for (int type : {0, 1})
        EXPECT_TRUE(IsPartsItemType(type) && !IsLabourItemType(type)) << type;
    for (int type : {2, 3, 4})
        EXPECT_TRUE(IsLabourItemType(type) && !IsPartsItemType(type)) << type;
    for (int type : {-1, 5, 255})
        EXPECT_FALSE(IsPartsItemType(type) || IsLabourItemType(type)) << type;
}
