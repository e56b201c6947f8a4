/*
 * Runs every kind of quote-line write fault through one parameterised test. Each case first puts
 * an "Old line" in place and selects it, then installs its triggers on QuoteDetail, then has
 * AddLabour or AddPart write "Wheel arch" as a new line or over the selected one. Afterwards it
 * checks the single internal report, or that there is none, and the names left in QuoteDetail.
 * lineFaults supplies the cases and names reads the outcome. The instantiation turns each case's
 * name into its test name.
 */
#include "QuoteEditorFixture.h"

#include "core/InternalError.h"
#include "core/QuoteCodes.h"
#include "ui/RecordsetModel.h"

#include <QTableView>

// Faults in writing a line are made by triggers on QuoteDetail. A failed write is tried once
// more; a second failure is reported by its kind and leaves the lines as they were.
namespace {

// One case: the triggers to create, whether the write adds a line or edits the selected one,
// whether it goes through AddLabour or AddPart, and the report expected. code is only checked when
// report is non-empty, so the succeeding case gives 0.
struct LineFault {
    const char* name;
    QStringList triggers;
    bool newLine;
    bool labour;
    QString report; // empty: the second try succeeds
    long code;
    QStringList linesAfter; // the names QuoteDetail holds afterwards, by QuoteDetailID
};

// Takes every QuoteDetail row, with no filter on quote, ordered by ID. A line that a trigger moved
// to another ID would still be listed, so expecting only "Old line" asserts that no such line was
// kept.
QStringList names(Database& db) {
    QStringList out;
    for (Recordset rs =
             db.OpenRecordset(QStringLiteral("SELECT Name FROM QuoteDetail ORDER BY QuoteDetailID"),
                              RecordsetType::Snapshot);
         !rs.IsEOF(); rs.MoveNext())
        out << rs.Fields(0).Value().toString();
    return out;
}

QList<LineFault> lineFaults() {
    // RAISE(ABORT) fails the statement itself, so each insert fails and both tries fail the same
    // way.
    const QString refuseInsert =
        "CREATE TRIGGER fault BEFORE INSERT ON QuoteDetail BEGIN SELECT RAISE(ABORT, 'disk "
        "full'); END";
    const QString refuseUpdate =
        "CREATE TRIGGER fault BEFORE UPDATE ON QuoteDetail BEGIN SELECT RAISE(ABORT, 'disk "
        "full'); END";
    // AFTER triggers let the write succeed and then overwrite Name, so only a read-back of the row
    // can notice.
    const QString garbleInsert = "CREATE TRIGGER fault AFTER INSERT ON QuoteDetail BEGIN UPDATE "
                                 "QuoteDetail SET Name = 'garbled' WHERE rowid = NEW.rowid; END";
    // Named fault2 because it must exist next to garbleInsert, and trigger names in one database
    // must differ. Per the table, the insert trigger alone is survived on the second try, while
    // adding this one makes the second try fail too.
    const QString garbleUpdate =
        "CREATE TRIGGER fault2 AFTER UPDATE ON QuoteDetail BEGIN UPDATE QuoteDetail SET "
        "Name = 'garbled' WHERE rowid = NEW.rowid; END";
    // Moves each new row 1000 IDs up, so it is no longer found under the ID that was written.
    // Trace, if the next ID is taken as the highest plus one: Old line is 1; the first try writes
    // 2, moved to 1002; the second writes 1003, moved to 2003, so 1003 is the ID not found.
    const QString moveInsert = "CREATE TRIGGER fault AFTER INSERT ON QuoteDetail BEGIN UPDATE "
                               "QuoteDetail SET QuoteDetailID = NEW.QuoteDetailID + 1000 WHERE "
                               "rowid = NEW.rowid; END";
    const QList<LineFault> faults = {
        {"new part refused",
         {refuseInsert},
         true,
         false,
         "error adding new part 'Wheel arch'",
         InternalError::WRITING_QUOTEDETAIL_RECORD,
         {"Old line"}},
        {"new labour refused",
         {refuseInsert},
         true,
         true,
         "error adding new labour item 'Wheel arch'",
         InternalError::WRITING_QUOTEDETAIL_RECORD,
         {"Old line"}},
        {"edited part refused",
         {refuseUpdate},
         false,
         false,
         "error editing existing part 'Wheel arch'",
         InternalError::WRITING_QUOTEDETAIL_RECORD,
         {"Old line"}},
        {"edited labour refused",
         {refuseUpdate},
         false,
         true,
         "error editing existing labour item 'Wheel arch'",
         InternalError::WRITING_QUOTEDETAIL_RECORD,
         {"Old line"}},
        {"name garbled on both tries",
         {garbleInsert, garbleUpdate},
         true,
         false,
         "field 'Name' corrupted after successful addition or update of part",
         InternalError::RECORD_CORRUPTED,
         {"Old line"}},
        {"name garbled once", {garbleInsert}, true, true, {}, 0, {"Old line", "Wheel arch"}},
        // Each try adds a line that moves out of reach; the report names the second one.
        {"new line moved away",
         {moveInsert},
         true,
         false,
         "error finding the last added or edited part record 'QuoteDetailID' = '1003'",
         InternalError::FINDFIRST_QUOTEDETAILID_FAILED,
         {"Old line"}},
    };
    return faults;
}

} // namespace

// The editor fixture plus gtest's parameter interface, so GetParam gives the current LineFault.
class LineWriteFault : public QuoteEditorTest, public testing::WithParamInterface<LineFault> {};

TEST_P(LineWriteFault, IsTriedAgainThenReportedByItsKind) {
    const LineFault& f = GetParam();
    frmQuote* quote = newQuoteWithVehicle();
    // The old line has the same type as the write under test. It is the only row, because the
    // expected lists start with it alone.
    insertLine(quote->QuoteID(), f.labour ? ItemType::Labour : ItemType::Part, QuoteView::Estimate,
               1000, 1, QStringLiteral("Old line"));
    quote->RefreshDataSources();
    // Makes the old line the current grid row, which is the line an edit (newLine false) writes
    // over.
    Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails"))
        ->setCurrentIndex(linesOf(quote)->index(0, 1));
    // Installed only after the old line is written and loaded, so its own insert is not refused or
    // garbled.
    for (const QString& trigger : f.triggers)
        db().Execute(trigger);

    // Labour and part writes use the same name, 2 units and 90.00, so only the kind of write
    // differs between cases.
    if (f.labour)
        quote->AddLabour(QStringLiteral("Wheel arch"), 2, Currency::fromCents(9000),
                         ItemType::Labour, 1, QStringLiteral("Repair"), f.newLine);
    else
        quote->AddPart(-1, QStringLiteral("Wheel arch"), 2, Currency::fromCents(9000), 0, 0,
                       ItemType::Part, 0, f.newLine);

    if (f.report.isEmpty()) {
        EXPECT_TRUE(reporter.reports().isEmpty());
    } else {
        ASSERT_EQ(reporter.reports().size(), 1);
        const auto& r = reporter.reports().first();
        EXPECT_EQ(r.kind, RecordingErrorReporter::Kind::Internal);
        EXPECT_EQ(r.moduleName, QStringLiteral("frmQuote"));
        // The procedure follows the write path taken, not the trigger, so the same trigger gives a
        // different report for part and labour.
        EXPECT_EQ(r.handlerOrProcedure, f.labour ? "AddLabour" : "AddPart");
        EXPECT_EQ(r.text.toStdString(), f.report.toStdString());
        EXPECT_EQ(r.code, f.code);
    }
    // Lines are compared by name and in ID order, so a failed write must also leave the old line
    // unchanged.
    EXPECT_EQ(names(db()), f.linesAfter);
}

// gtest names allow only letters, digits and underscores, so spaces become underscores: "new part
// refused" runs as Kinds/LineWriteFault.new_part_refused.
INSTANTIATE_TEST_SUITE_P(Kinds, LineWriteFault, testing::ValuesIn(lineFaults()),
                         [](const testing::TestParamInfo<LineFault>& info) {
                             return QString::fromLatin1(info.param.name)
                                 .replace(QLatin1Char(' '), QLatin1Char('_'))
                                 .toStdString();
                         });
