/*
 * Tests QuoteDocument on a real quote file: creating and loading quotes, writing lines with
 * numbering, truncation and retries, the revision question on authorised and invoiced quotes, the
 * value rules, single grid fields, totals per view, section numbering and header writes. Database
 * triggers refuse or alter rows mid-write to provoke failures, and fileState snapshots taken
 * before and after show that a failed operation leaves both tables exactly as they were. Every
 * test uses the fixture's fixed clock, scripted revision answers and configuration.
 */
#include "QuoteFixture.h"

#include "core/InternalError.h"
#include "core/RuntimeError.h"

#include <QSignalSpy>

namespace {

// Names of all stored lines in id order, to see which rows survived a write.
QStringList lineNames(Database& db) {
    QStringList out;
    for (Recordset rs =
             db.OpenRecordset(QStringLiteral("SELECT Name FROM QuoteDetail ORDER BY QuoteDetailID"),
                              RecordsetType::Snapshot);
         !rs.IsEOF(); rs.MoveNext())
        out << rs.Fields(0).Value().toString();
    return out;
}

TEST_F(QuoteDocumentTest, ANewQuoteIsQuotedWithTheInvoiceTextAndStampedNow) {
    // create takes the invoice notes from the configuration's InvoiceText and stamps both dates
    // with the fixed clock.
    const qint32 id = document->create();
    EXPECT_GT(id, 0);
    EXPECT_EQ(document->quoteId(), id);
    EXPECT_EQ(document->status(), JobStatus::Quoted);
    EXPECT_EQ(document->field(QStringLiteral("InvoiceNotes")).toString(),
              QStringLiteral("Payment within 14 days"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Date")).toDateTime(), Clock::now());
    EXPECT_EQ(quoteField(id, QStringLiteral("LastModifiedDate")).toDateTime(), Clock::now());
    // An unknown field reads as null here, whereas setFields throws on one.
    EXPECT_TRUE(document->field(QStringLiteral("NoSuchField")).isNull());

    // A second document with no configuration; a missing id returns false and leaves it unloaded.
    QuoteDocument other(db, nullptr);
    EXPECT_FALSE(other.LoadQuote(4242));
    EXPECT_FALSE(other.isLoaded());
    EXPECT_TRUE(other.LoadQuote(id));
    EXPECT_EQ(other.revisionNumber(), 0);
}

TEST_F(QuoteDocumentTest, LinesAreNumberedAfterTheHighestCutToTheNameFieldAndStampTheQuote) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    ASSERT_TRUE(document->LoadQuote(id));
    QSignalSpy linesChanged(document.get(), &QuoteDocument::linesChanged);

    QuoteLine door = part(QStringLiteral("Door"), 10000, 2);
    door.itemId = 31;
    door.attrib = PartAttrib::SecondHand;
    door.markup = 0.25f;
    const auto first = add(door);
    ASSERT_TRUE(first.ok());
    // New lines are numbered one past the highest QuoteDetailID, so the first two get 1 and 2.
    EXPECT_EQ(first.id, 1);
    // A 300-character name is cut to the name field's 254, and the line goes to the Sublet view,
    // which the line holds in its revision member.
    const auto second = add(labour(QString(300, QLatin1Char('n')), 5500, 1.5f, QuoteView::Sublet));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(linesChanged.count(), 2);

    const QList<QuoteLine> all = document->lines();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].itemId, 31);
    EXPECT_EQ(all[0].attrib, PartAttrib::SecondHand);
    EXPECT_FLOAT_EQ(all[0].markup, 0.25f);
    EXPECT_EQ(all[1].name, QString(254, QLatin1Char('n')));
    EXPECT_EQ(all[1].revision, QuoteView::Sublet);
    EXPECT_EQ(all[1].rateTypeId, 1);
    EXPECT_EQ(document->lines(QuoteView::Sublet).size(), 1);
    // Only the Door line is in the Estimate view; the Sublet line is counted apart.
    EXPECT_EQ(document->lineCount(QuoteView::Estimate), 1);
    EXPECT_EQ(quoteField(id, QStringLiteral("LastModifiedDate")).toDateTime(), Clock::now());
    // A Quoted quote is never asked about its revision.
    EXPECT_TRUE(question.asked.isEmpty());

    // A changed line keeps its catalogue item when the new values have none.
    QuoteLine renamed = part(QStringLiteral("Door shell"), 12000, 1);
    // The third argument false makes WriteLine update the line with this id; the new values carry
    // no itemId, and the stored 31 stays.
    renamed.quoteDetailId = 1;
    ASSERT_TRUE(document->WriteLine(renamed, QuoteDocument::LineKind::Part, false).ok());
    EXPECT_EQ(document->lines().first().itemId, 31);
    EXPECT_EQ(document->lines().first().name, QStringLiteral("Door shell"));
    // Updating an id that is not stored reports NotFound.
    renamed.quoteDetailId = 99;
    EXPECT_EQ(document->WriteLine(renamed, QuoteDocument::LineKind::Part, false).failure,
              QuoteDocument::LineFailure::NotFound);
}

TEST_F(QuoteDocumentTest, LineWriteFailuresAreTriedTwiceAndRolledBackWhole) {
    struct Case {
        const char* name;
        QStringList triggers;
        QuoteDocument::LineFailure failure;
        qint32 id;
        QStringList linesAfter;
    };
    // Each case installs its triggers after "Old" is stored, then adds "Wheel arch", which is
    // numbered 2.
    const QString refuseInsert = "CREATE TRIGGER fault BEFORE INSERT ON QuoteDetail BEGIN SELECT "
                                 "RAISE(ABORT, 'disk full'); END";
    const QString garbleInsert = "CREATE TRIGGER fault AFTER INSERT ON QuoteDetail BEGIN UPDATE "
                                 "QuoteDetail SET Name = 'garbled' WHERE rowid = NEW.rowid; END";
    const QString garbleUpdate = "CREATE TRIGGER fault2 AFTER UPDATE ON QuoteDetail BEGIN UPDATE "
                                 "QuoteDetail SET Name = 'garbled' WHERE rowid = NEW.rowid; END";
    const QString moveInsert = "CREATE TRIGGER fault AFTER INSERT ON QuoteDetail BEGIN UPDATE "
                               "QuoteDetail SET QuoteDetailID = NEW.QuoteDetailID + 1000 WHERE "
                               "rowid = NEW.rowid; END";
    using F = QuoteDocument::LineFailure;
    const QList<Case> cases = {
        {"refused", {refuseInsert}, F::Adding, 2, {"Old"}},
        {"garbled twice", {garbleInsert, garbleUpdate}, F::NameCorrupted, 2, {"Old"}},
        {"garbled once", {garbleInsert}, F::None, 2, {"Old", "Wheel arch"}},
        {"moved away", {moveInsert}, F::NotFound, 1003, {"Old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Execute(QStringLiteral("DELETE FROM QuoteDetail"));
        const qint32 id = insertQuote(JobStatus::Quoted, 0);
        ASSERT_TRUE(document->LoadQuote(id));
        ASSERT_TRUE(add(part(QStringLiteral("Old"), 100, 1)).ok());
        for (const QString& trigger : c.triggers)
            db.Execute(trigger);
        // On any failure the file must match this snapshot, so both tries are undone together.
        const QStringList before = fileState();
        const auto result = add(part(QStringLiteral("Wheel arch"), 9000, 2));
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.id, c.id);
        // Dropped before reading names, so the next case starts with no triggers.
        db.Execute(QStringLiteral("DROP TRIGGER IF EXISTS fault"));
        db.Execute(QStringLiteral("DROP TRIGGER IF EXISTS fault2"));
        EXPECT_EQ(lineNames(db), c.linesAfter);
        if (!result.ok()) {
            EXPECT_EQ(fileState(), before);
        }
    }
}

TEST_F(QuoteDocumentTest, AFailureInTheMiddleOfAnAddLeavesTheQuoteAsItWas) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    ASSERT_TRUE(document->LoadQuote(id));
    ASSERT_TRUE(add(part(QStringLiteral("Old"), 100, 1)).ok());
    // A day later, so stamping the quote would change LastModifiedDate.
    Clock::setNow(Clock::now().addDays(1));
    // The line is written; stamping the quote afterwards fails.
    db.Execute(QStringLiteral("CREATE TRIGGER fault BEFORE UPDATE ON Quote BEGIN SELECT "
                              "RAISE(ABORT, 'disk full'); END"));
    const QStringList before = fileState();
    // A failure stamping the quote throws rather than reporting a LineWrite failure, and the line
    // already inserted is rolled back with it.
    EXPECT_THROW(add(part(QStringLiteral("New"), 100, 1)), RuntimeError);
    EXPECT_EQ(fileState(), before);
}

TEST_F(QuoteDocumentTest, TheRevisionQuestionFollowsTheStatusAndTheRun) {
    const qint32 quoted = insertQuote(JobStatus::Quoted, 0);
    ASSERT_TRUE(document->LoadQuote(quoted));
    // A Quoted quote raises no question.
    ASSERT_TRUE(add(part(QStringLiteral("Door"), 100, 1)).ok());
    EXPECT_TRUE(question.asked.isEmpty());

    const qint32 authorised = insertQuote(JobStatus::Authorised, 2);
    ASSERT_TRUE(document->LoadQuote(authorised));
    // A cancelled question raises nothing and asks again at the next change.
    question.answers = {RevisionQuestion::Answer::Cancelled, RevisionQuestion::Answer::Yes};
    // Authorised with revision 2: the first add asks, Cancelled leaves the revision at 2 but the
    // line is still written.
    ASSERT_TRUE(add(part(QStringLiteral("Door"), 100, 1)).ok());
    EXPECT_EQ(document->revisionNumber(), 2);
    // The next change asks again; Yes writes revision 3 to the file and the document. The text
    // shows the quote number and the current and next values.
    ASSERT_TRUE(add(part(QStringLiteral("Wing"), 100, 1)).ok());
    ASSERT_EQ(question.asked.size(), 2);
    EXPECT_EQ(question.asked[1],
              QStringLiteral("The job status of quote number ") + QString::number(authorised) +
                  QStringLiteral(" is AUTHORISED.\r\n\r\nAny modification to this quote requires "
                                 "incrementing its revision number.\r\n\r\nIncrement the quote "
                                 "revision number from its current value of '2' to '3' now?"));
    EXPECT_EQ(quoteField(authorised, QStringLiteral("Revision")).toInt(), 3);
    EXPECT_EQ(document->revisionNumber(), 3);
    // Asked once per quote and run; a status reset asks again, No keeps the number.
    ASSERT_TRUE(add(part(QStringLiteral("Boot"), 100, 1)).ok());
    EXPECT_EQ(question.asked.size(), 2);
    // Resetting the record for this quote makes the next change ask again; No writes the move and
    // keeps revision 3.
    prompts.ResetQuoteRevisionIncrementedThisSession(authorised);
    question.answers = {RevisionQuestion::Answer::No};
    EXPECT_EQ(document->MoveLines({1}, QuoteView::Sublet), 0); // line 1 is another quote's
    EXPECT_EQ(document->MoveLines({2, 3}, QuoteView::Sublet), 2);
    EXPECT_EQ(question.asked.size(), 3);
    EXPECT_EQ(document->revisionNumber(), 3);
    EXPECT_EQ(document->lines(QuoteView::Sublet).size(), 2);
    EXPECT_EQ(document->DeleteLines({2}), 1);
    EXPECT_EQ(question.asked.size(), 3);
    EXPECT_EQ(document->lines().size(), 2);
}

TEST_F(QuoteDocumentTest, AFailedRevisionIncrementLeavesTheQuoteAndAsksAgain) {
    // Invoiced with revision 4; the trigger aborts any update of Revision.
    const qint32 id = insertQuote(JobStatus::Invoiced, 4);
    ASSERT_TRUE(document->LoadQuote(id));
    db.Execute(QStringLiteral("CREATE TRIGGER fault BEFORE UPDATE OF Revision ON Quote BEGIN "
                              "SELECT RAISE(ABORT, 'disk full'); END"));
    const QStringList before = fileState();
    question.answers = {RevisionQuestion::Answer::Yes, RevisionQuestion::Answer::Yes};
    // Yes, then the increment fails: the add throws before writing its line, and a direct
    // increment asks and throws likewise.
    EXPECT_THROW(add(part(QStringLiteral("Door"), 100, 1)), RuntimeError);
    EXPECT_THROW(document->IncrementQuoteRevisionNumber(), RuntimeError);
    EXPECT_EQ(fileState(), before);
    // Two questions asked, and the quote is not marked as incremented this session, so it will ask
    // again.
    EXPECT_EQ(question.asked.size(), 2);
    EXPECT_FALSE(prompts.QuoteRevisionIncrementedThisSession(id));

    db.Execute(QStringLiteral("DROP TRIGGER fault"));
    question.answers = {RevisionQuestion::Answer::Yes};
    // With the trigger gone, Yes raises the revision to 5 and marks the quote for this run.
    document->IncrementQuoteRevisionNumber();
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 5);
    EXPECT_TRUE(prompts.QuoteRevisionIncrementedThisSession(id));
}

TEST_F(QuoteDocumentTest, ValuesTheRulesRefuseAreNeverWritten) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    ASSERT_TRUE(document->LoadQuote(id));
    QuoteLine markedUp = part(QStringLiteral("Bar"), 100, 1);
    // Markup and freight are stored as fractions and refused as percentages: 1.5 shows as '150',
    // 1.01 as '101'.
    markedUp.markup = 1.5f;
    QuoteLine freighted = part(QStringLiteral("Bar"), 100, 1);
    freighted.freight = 1.01f;
    const QString tooLarge = QStringLiteral("The amount is too large: no amount can be more than "
                                            "$922,337,203,685,477.58.");
    struct Case {
        QuoteLine line;
        QString refusal;
    };
    const QList<Case> cases = {
        {part(QStringLiteral("Bar"), 100, -2),
         QStringLiteral("'-2' is not a valid quantity: a quantity cannot be negative.")},
        {labour(QStringLiteral("Bar"), 100, -0.5f),
         QStringLiteral("'-0.5' is not a valid number of hours: hours cannot be negative.")},
        {markedUp, QStringLiteral("'150' is not a valid percentage.")},
        {freighted, QStringLiteral("'101' is not a valid percentage.")},
        {part(QStringLiteral("Bar"), 10000, 1e15f), tooLarge},
    };
    // Each refused line reports Refused with the rules' text, and no row is written.
    for (const Case& c : cases) {
        const auto result = add(c.line);
        EXPECT_EQ(result.failure, QuoteDocument::LineFailure::Refused);
        EXPECT_EQ(result.refusal, c.refusal);
    }
    EXPECT_TRUE(document->lines().isEmpty());

    // Each line fits, but their sum would not.
    const QuoteLine big = part(QStringLiteral("Big"), 50'000'000'000'000'000LL, 1);
    ASSERT_TRUE(add(big).ok());
    EXPECT_EQ(add(big).refusal, tooLarge);
    EXPECT_EQ(document->lines().size(), 1);
    // The one stored line totals without overflow.
    EXPECT_FALSE(document->UpdateTotals(QuoteView::Estimate).overflow);
}

// A cell typed into the quote grid: one field of one line, checked as every line write is, and
// neither a revision question nor a new LastModifiedDate.
TEST_F(QuoteDocumentTest, AGridFieldIsWrittenAloneAndCheckedAsEveryLineIs) {
    const qint32 id = insertQuote(JobStatus::Authorised, 2);
    ASSERT_TRUE(document->LoadQuote(id));
    question.answers = {RevisionQuestion::Answer::No};
    ASSERT_TRUE(add(part(QStringLiteral("Door"), 10000, 2)).ok());
    const QDateTime stamped = quoteField(id, QStringLiteral("LastModifiedDate")).toDateTime();
    prompts.ResetQuoteRevisionIncrementedThisSession(id);
    Clock::setNow(Clock::now().addDays(1));
    const qint32 line = document->lines().first().quoteDetailId;
    QSignalSpy linesChanged(document.get(), &QuoteDocument::linesChanged);

    // Field names match regardless of case ("name"), and an empty string means written; each write
    // emits linesChanged once.
    EXPECT_EQ(document->SetLineField(line, QStringLiteral("Units"), 3.0), QString());
    EXPECT_EQ(document->SetLineField(line, QStringLiteral("name"), QStringLiteral("Door shell")),
              QString());
    EXPECT_EQ(linesChanged.count(), 2);
    const QuoteLine written = document->lines().first();
    EXPECT_FLOAT_EQ(written.units, 3.0f);
    EXPECT_EQ(written.name, QStringLiteral("Door shell"));
    // 3 units of 100.00 give 300.00 in Estimate parts.
    EXPECT_EQ(document->UpdateTotals(QuoteView::Estimate).viewParts, Currency::fromCents(30000));
    // The only question is the one the add asked, though the record was reset, and the stamp keeps
    // its old value though the clock moved a day.
    EXPECT_EQ(question.asked.size(), 1);
    EXPECT_EQ(document->revisionNumber(), 2);
    EXPECT_EQ(quoteField(id, QStringLiteral("LastModifiedDate")).toDateTime(), stamped);

    // Refused: the rules' text, nothing written and nothing signalled.
    const QStringList before = fileState();
    // A refused value returns the same text as WriteLine and writes nothing.
    EXPECT_EQ(document->SetLineField(line, QStringLiteral("Markup"), 1.5),
              QStringLiteral("'150' is not a valid percentage."));
    // Writing a field outside the line's own values, such as QuoteID, or writing a line id that is
    // not stored throws instead of returning text.
    EXPECT_THROW(document->SetLineField(line, QStringLiteral("QuoteID"), 7), RuntimeError);
    EXPECT_THROW(document->SetLineField(line + 1, QStringLiteral("Units"), 1.0), RuntimeError);
    EXPECT_EQ(fileState(), before);
    EXPECT_EQ(linesChanged.count(), 2);
}

TEST_F(QuoteDocumentTest, TotalsOfEveryView) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    ASSERT_TRUE(document->LoadQuote(id));
    QuoteLine bonnet = part(QStringLiteral("Bonnet"), 10000, 2);
    bonnet.markup = 0.25f;
    bonnet.freight = 0.05f;
    // 2 x 100.00 = 200, markup 25 % adds 50, freight 5 % of 200 adds 10: 260.00.
    ASSERT_TRUE(add(bonnet).ok());                                                  // 260.00
    // 55.00 an hour x 1.5 hours.
    ASSERT_TRUE(add(labour(QStringLiteral("Panel"), 5500, 1.5f)).ok());             // 82.50
    ASSERT_TRUE(add(part(QStringLiteral("Tow"), 9000, 1, QuoteView::Sublet)).ok()); // 90.00
    // The Adjustment line counts 42.50 against the job sum.
    ASSERT_TRUE(add(part(QStringLiteral("Goodwill"), 4250, 1, QuoteView::Adjustment)).ok());
    ASSERT_TRUE(add(labour(QStringLiteral("Extra"), 6000, 1, QuoteView::Supplementary)).ok());
    document->setFields(
        {{QStringLiteral("Discount"), QVariant::fromValue(Currency::fromCents(500))},
         {QStringLiteral("Excess"), QVariant::fromValue(Currency::fromCents(10000))}});

    struct Case {
        int view;
        qint64 parts, labour;
    };
    // Parts and labour differ per view, while every job-wide total is the same in each view.
    for (const Case& c :
         {Case{QuoteView::Estimate, 26000, 8250}, Case{QuoteView::Sublet, 9000, 0},
          Case{QuoteView::Adjustment, 4250, 0}, Case{QuoteView::Supplementary, 0, 6000}}) {
        const QuoteTotals t = document->UpdateTotals(c.view);
        EXPECT_EQ(t.viewParts, Currency::fromCents(c.parts)) << c.view;
        EXPECT_EQ(t.viewLabour, Currency::fromCents(c.labour)) << c.view;
        // 260 + 82.50 + 90 + 60 - 42.50 = 450; markup 200 x 25 % = 50; GST 45; less 5 and 100.
        EXPECT_EQ(t.jobSum, Currency::fromCents(45000));
        EXPECT_EQ(t.markupTotal, Currency::fromCents(5000));
        EXPECT_EQ(t.gst, Currency::fromCents(4500));
        EXPECT_EQ(t.grandTotal, Currency::fromCents(39000));
    }
    const QuoteTotals selected =
        document->UpdateTotals(QuoteView::Estimate, {2}, Currency(), Currency());
    EXPECT_EQ(selected.viewTotal, Currency::fromCents(8250));
    EXPECT_EQ(selected.grandTotal, Currency::fromCents(49500));
}

TEST_F(QuoteDocumentTest, SectionsAreNumberedInOneTransactionAndReadBackGrouped) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    ASSERT_TRUE(document->LoadQuote(id));
    QuoteLine secondHand = part(QStringLiteral("Second hand door"), 100, 1);
    secondHand.attrib = PartAttrib::SecondHand;
    QuoteLine rags = part(QStringLiteral("Rags"), 100, 1);
    rags.type = ItemType::Extra;
    QuoteLine paint = labour(QStringLiteral("Paint"), 6000, 1);
    paint.rateTypeId = 3;
    QuoteLine lost = labour(QStringLiteral("Lost rate"), 6000, 1);
    lost.rateTypeId = 9;
    // The second-hand door twice, a miscellaneous Extra, labour of rate type 3, and labour of rate
    // type 9, which has no RateType row and so gets an empty type name.
    for (const QuoteLine& l : {secondHand, rags, paint, lost, secondHand})
        ASSERT_TRUE(add(l).ok());

    // Numbering fails at the refinishing line: nothing is numbered.
    db.Execute(QStringLiteral("CREATE TRIGGER fault BEFORE UPDATE ON QuoteDetail WHEN "
                              "NEW.SectionPrintNumber = 8 BEGIN SELECT RAISE(ABORT, 'disk full'); "
                              "END"));
    const QStringList before = fileState();
    EXPECT_THROW(document->AssignSectionPrintFields(), RuntimeError);
    EXPECT_EQ(fileState(), before);
    db.Execute(QStringLiteral("DROP TRIGGER fault"));

    const QuoteDocument::NumberedLines numbered = document->AssignSectionPrintFields();
    // The lines handed back are the lines as stored now, numbers and all.
    const QList<QuoteLine> stored = document->lines();
    ASSERT_EQ(numbered.lines.size(), stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(numbered.lines[i].quoteDetailId, stored[i].quoteDetailId);
        EXPECT_EQ(numbered.lines[i].name, stored[i].name);
        EXPECT_EQ(numbered.lines[i].sectionPrintNumber, stored[i].sectionPrintNumber);
        EXPECT_EQ(numbered.lines[i].sectionPrintText, stored[i].sectionPrintText);
    }
    QStringList printed;
    // Sections come back grouped in number order with their lines; the line with the missing rate
    // type lands in section 1000.
    for (const QuoteSection& s : document->sections()) {
        QStringList names;
        for (const QuoteLine& l : s.lines)
            names.append(l.name);
        printed.append(QString::number(s.number) + QLatin1Char(' ') + s.text + QLatin1Char(':') +
                       names.join(QLatin1Char(',')));
    }
    EXPECT_EQ(printed, (QStringList{"3 Second hand Parts:Second hand door,Second "
                                    "hand door",
                                    "5 Miscellaneous:Rags", "8 Refinishing:Paint",
                                    "1000 Other Items:Lost rate"}));
    // The missing rate type comes back once for its line, for the window to report.
    ASSERT_EQ(numbered.faults.size(), 1);
    EXPECT_EQ(numbered.faults.first().code, InternalError::RATETYPEID_NOT_FOUND);
    EXPECT_EQ(numbered.faults.first().details, "RateTypeID '9'. not found.");
}

TEST_F(QuoteDocumentTest, HeaderFieldsAreWrittenOnlyWhenChanged) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    ASSERT_TRUE(document->LoadQuote(id));
    QSignalSpy recordChanged(document.get(), &QuoteDocument::recordChanged);
    // Writing a changed field emits recordChanged once; an unchanged Status in the same call needs
    // no extra write.
    document->setFields({{QStringLiteral("ClaimNo"), QStringLiteral("CL-77")},
                         {QStringLiteral("Status"), JobStatus::Quoted}});
    EXPECT_EQ(recordChanged.count(), 1);
    EXPECT_EQ(quoteField(id, QStringLiteral("ClaimNo")).toString(), QStringLiteral("CL-77"));
    // Writing the same value again writes nothing and emits nothing.
    document->setFields({{QStringLiteral("ClaimNo"), QStringLiteral("CL-77")}});
    EXPECT_EQ(recordChanged.count(), 1);
    // One bad field and nothing is written.
    EXPECT_THROW(document->setFields({{QStringLiteral("ClaimNo"), QStringLiteral("CL-78")},
                                      {QStringLiteral("NoSuchField"), 1}}),
                 RuntimeError);
    // The valid ClaimNo from the refused call was not written either.
    EXPECT_EQ(quoteField(id, QStringLiteral("ClaimNo")).toString(), QStringLiteral("CL-77"));
}

} // namespace
