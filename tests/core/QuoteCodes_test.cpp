#include "core/QuoteCodes.h"

#include "RecordingErrorReporter.h"
#include "core/Clock.h"

#include <gtest/gtest.h>

using Kind = RecordingErrorReporter::Kind;

TEST(QuoteCodes, JobStatusNamesAndListsByCode) {
    RecordingErrorReporter reporter;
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
    }
    EXPECT_TRUE(reporter.reports().isEmpty());

    EXPECT_EQ(ReturnJobStatus(4), QString());
    ASSERT_EQ(reporter.reports().size(), 1);
    const auto& r = reporter.reports().first();
    EXPECT_EQ(r.kind, Kind::Internal);
    EXPECT_EQ(r.moduleName, "mdiQuoteEd");
    EXPECT_EQ(r.handlerOrProcedure, "ReturnJobStatus");
    EXPECT_EQ(r.text, "argument 'JobStatus' refers to a status other than quoted, authorised, "
                      "invoiced or paid - value = 4");
    EXPECT_EQ(r.code, -9);
}

TEST(QuoteCodes, ActionDateIsStoredDateOrNowAndStampsOnRequest) {
    RecordingErrorReporter reporter;
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 30));
    Clock::setNow(now);
    const QDateTime created(QDate(2026, 3, 1), QTime(8, 0));
    QuoteStatusDates dates{created, {}, {}, {}};

    EXPECT_EQ(ReturnActionDate(JobStatus::Quoted, dates, false), created);
    // Never authorised: now, and the record is left alone.
    EXPECT_EQ(ReturnActionDate(JobStatus::Authorised, dates, false), now);
    EXPECT_FALSE(dates.authDate.isValid());
    // Stamping overwrites an earlier date too.
    EXPECT_EQ(ReturnActionDate(JobStatus::Quoted, dates, true), now);
    EXPECT_EQ(dates.date, now);
    EXPECT_EQ(ReturnActionDate(JobStatus::Paid, dates, true), now);
    EXPECT_EQ(dates.paidDate, now);
    EXPECT_TRUE(reporter.reports().isEmpty());

    // A bad code stamps nothing and gives no date.
    const QuoteStatusDates before = dates;
    EXPECT_FALSE(ReturnActionDate(7, dates, true));
    EXPECT_EQ(dates.date, before.date);
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports().first().handlerOrProcedure, "ReturnActionDate");
    EXPECT_EQ(reporter.reports().first().code, -9);
    Clock::reset();
}

TEST(QuoteCodes, ViewNamesBitsAndCaptions) {
    RecordingErrorReporter reporter;
    struct Case {
        int code;
        const char* name;
        int bit;
    };
    for (const Case& c : {Case{0, "estimate", 1}, Case{1, "sublet", 2}, Case{2, "adjustment", 4},
                          Case{4, "supplementary", 8}}) {
        EXPECT_EQ(AddCurrentViewNameToStr(c.code, "Totals: "), QString("Totals: ") + c.name);
        EXPECT_EQ(ViewOutputBit(c.code), c.bit);
    }
    EXPECT_EQ(AddCurrentViewNameToStr(1, ""), "sublet");
    EXPECT_EQ(CapitalisedViewName(4), "Supplementary");
    EXPECT_TRUE(reporter.reports().isEmpty());

    EXPECT_EQ(QuoteWindowCaption("  ABC123 Toyota Corolla ", QuoteView::Estimate),
              "ABC123 Toyota Corolla - Estimate View");
    EXPECT_EQ(QuoteWindowCaption("", QuoteView::Supplementary), "Supplementary View");
    EXPECT_EQ(QuoteWindowCaption("   ", QuoteView::Adjustment), "Adjustment View");

    // Code 3 is not a view.
    EXPECT_EQ(AddCurrentViewNameToStr(3, ""), "");
    EXPECT_EQ(AddCurrentViewNameToStr(3, "keep"), "keep");
    ASSERT_EQ(reporter.reports().size(), 2);
    const auto& r = reporter.reports().first();
    EXPECT_EQ(r.handlerOrProcedure, "AddCurrentViewNameToStr");
    EXPECT_EQ(r.text, "argument 'ViewType' refers to an invalid quote detail revision - value = 3");
    EXPECT_EQ(r.code, -12);
}

TEST(QuoteCodes, NoActiveQuoteReport) {
    RecordingErrorReporter reporter;
    ReportNoActiveQuote("mnuEditItem_Click");
    ASSERT_EQ(reporter.reports().size(), 1);
    const auto& r = reporter.reports().first();
    EXPECT_EQ(r.moduleName, "mdiQuoteEd");
    EXPECT_EQ(r.handlerOrProcedure, "mnuEditItem_Click");
    EXPECT_EQ(r.text, "an active quote was expected, but not found");
    EXPECT_EQ(r.code, -26);
}

TEST(QuoteCodes, ItemTypesCountAsPartsOrLabour) {
    for (int type : {0, 1})
        EXPECT_TRUE(IsPartsItemType(type) && !IsLabourItemType(type)) << type;
    for (int type : {2, 3, 4})
        EXPECT_TRUE(IsLabourItemType(type) && !IsPartsItemType(type)) << type;
    for (int type : {-1, 5, 255})
        EXPECT_FALSE(IsPartsItemType(type) || IsLabourItemType(type)) << type;
}
