/*
 * Checks the query text helpers and QueryBuilderState. TryFormatDataFieldValue turns a typed value
 * into a literal for its field type, and the extract functions split a "Table.Field" entry. The
 * state object walks ChooseField, ChooseOperator, EnterValue and ChooseLogical in turn, appending
 * to queryText at each step and refusing any call made out of step without changing anything.
 */
#include "core/QueryBuilderState.h"
#include "core/QueryText.h"

#include <gtest/gtest.h>

namespace {
// Field type codes handed to the functions under test as their type argument.
enum {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Money = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12
};
// The text of an operator list entry; operatorOf reduces it to "= ".
const QString kEqual = QStringLiteral("= (equal to)");
} // namespace

TEST(QueryText, FormatsValuesByFieldType) {
    struct Case {
        int type;
        const char* value;
        const char* literal;
    };
    // Text is quoted with inner quotes doubled; dates are read day first or year first and written
    // month first between hashes with a trailing blank, "09" becoming 2009; Boolean takes words in
    // any case and -1 or 0; Integer rounds 2.5 down to 2 but 3.5 up to 4; commas and the dollar
    // sign are dropped and Money loses trailing zeros.
    const Case cases[] = {
        {Text, "Smith", "'Smith'"},
        {Text, "O'Brien", "'O''Brien'"},
        {Memo, "it's 'ok'", "'it''s ''ok'''"},
        {Text, "", "''"},
        {Date, "13-4-1996", "#04-13-1996# "},
        {Date, "1/2/09", "#02-01-2009# "},
        {Date, "1996-04-13", "#04-13-1996# "},
        {Boolean, "True", "True"},
        {Boolean, "false", "False"},
        {Boolean, "-1", "True"},
        {Boolean, "0", "False"},
        {Long, "42", "42"},
        {Integer, "2.5", "2"},
        {Integer, "3.5", "4"},
        {Byte, "-7", "-7"},
        {Long, "1,234", "1234"},
        {Money, "2.5", "2.5"},
        {Money, "$1,234.50", "1234.5"},
        {Money, "-0.0100", "-0.01"},
        {Money, "100", "100"},
        {Single, "2.5", "2.5"},
        {Double, "0.1", "0.1"},
        {Double, "1e-7", "0.0000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TryFormatDataFieldValue(c.type, c.value), QString::fromLatin1(c.literal))
            << c.type << " " << c.value;

    // No literal comes from an impossible day, text that is no date or number, 3000000000 for a
    // Long, an unknown truth word, or an empty number.
    for (const Case& bad :
         {Case{Date, "31-2-2020", ""}, Case{Date, "soon", ""}, Case{Long, "abc", ""},
          Case{Long, "3000000000", ""}, Case{Boolean, "maybe", ""}, Case{Double, "", ""}})
        EXPECT_FALSE(TryFormatDataFieldValue(bad.type, bad.value)) << bad.type << " " << bad.value;
}

TEST(QueryText, ExtractsTableAndFieldNames) {
    struct Case {
        const char* text;
        const char* table;
        const char* field;
    };
    // Blanks are trimmed, the field ends at the first blank after it, and text without a dot has a
    // field but no table.
    for (const Case& c : {Case{"Client.LastName", "Client", "LastName"},
                          Case{"  Client.LastName  ", "Client", "LastName"},
                          Case{"Item.Type = (extra) 1", "Item", "Type"},
                          Case{"Client.Selected = (selected) True", "Client", "Selected"},
                          Case{"Client.LastName trailing", "Client", "LastName"},
                          Case{"Selected = True", "", "Selected"}, Case{"", "", ""}})
        EXPECT_TRUE(ExtractTableName(c.text) == c.table && ExtractFieldName(c.text) == c.field)
            << c.text << " -> " << ExtractTableName(c.text).toStdString() << " / "
            << ExtractFieldName(c.text).toStdString();
}

TEST(QueryBuilderState, BuildsTheExampleConditionStepByStep) {
    QueryBuilderState qb;
    EXPECT_EQ(qb.step(), QueryBuilderState::ChooseField);
    EXPECT_FALSE(qb.hasQuery());

    // A heading entry with type 0 is not a field and leaves the step at ChooseField.
    EXPECT_FALSE(qb.chooseField("<---- Fields from 'AllClients' ---->", 0));
    EXPECT_TRUE(qb.chooseField("Client.LastName", Text));
    EXPECT_EQ(qb.step(), QueryBuilderState::ChooseOperator);
    EXPECT_TRUE(qb.chooseOperator(kEqual));
    EXPECT_EQ(qb.step(), QueryBuilderState::EnterValue);
    qb.setValueText("Smith");
    // A good value is appended, the box is cleared and the step moves on to ChooseLogical.
    EXPECT_TRUE(qb.updateQuery());
    EXPECT_EQ(qb.queryText(), "Client.LastName = 'Smith'");
    EXPECT_EQ(qb.valueText(), "");
    EXPECT_EQ(qb.step(), QueryBuilderState::ChooseLogical);

    // A fixed-value entry writes its value as soon as the operator is chosen.
    EXPECT_TRUE(qb.addLogical(false));
    EXPECT_EQ(qb.step(), QueryBuilderState::ChooseField);
    // The entry carries its own value, so choosing the operator writes "Client.Selected = True"
    // and skips EnterValue.
    EXPECT_TRUE(qb.chooseField("Client.Selected = (selected) True", Boolean));
    EXPECT_TRUE(qb.chooseOperator(kEqual));
    EXPECT_EQ(qb.queryText(), "Client.LastName = 'Smith' OR Client.Selected = True");
    EXPECT_EQ(qb.step(), QueryBuilderState::ChooseLogical);
    EXPECT_EQ(qb.chosenEntry(), "");
    EXPECT_EQ(qb.finishedQuery(), "Client.LastName = 'Smith' OR Client.Selected = True");
}

TEST(QueryBuilderState, DatesBracketsAndOperatorsInOrder) {
    QueryBuilderState qb;
    // true opens a bracket and false closes it; each date literal's trailing blank makes the
    // doubled spaces before AND and before ")".
    qb.insertBracket(true);
    qb.chooseField("Quote.Date", Date);
    qb.chooseOperator(">= (greater than or equal to)");
    qb.setValueText("1/1/09");
    qb.updateQuery();
    qb.addLogical(true);
    qb.chooseField("Quote.Date", Date);
    qb.chooseOperator("< (less than)");
    qb.setValueText("2/1/09");
    qb.updateQuery();
    qb.insertBracket(false);
    qb.addLogical(true);
    // With a fixed-value entry the chosen operator replaces the entry's "=" and the entry's value
    // follows, giving "Item.Type <> 0".
    qb.chooseField("Item.Type = (part) 0", Byte);
    qb.chooseOperator("<> (not equal to)");
    qb.addLogical(true);
    qb.chooseField("Client.LastName", Text);
    qb.chooseOperator("LIKE (match using '*' and '?'')");
    qb.setValueText("Sm*");
    qb.updateQuery();
    EXPECT_EQ(qb.queryText(), "(Quote.Date >= #01-01-2009#  AND Quote.Date < #01-02-2009# ) AND "
                              "Item.Type <> 0 AND Client.LastName LIKE 'Sm*'");

    // OK drops one trailing blank only.
    qb.clear();
    qb.chooseField("Quote.Date", Date);
    qb.chooseOperator(kEqual);
    qb.setValueText("13-4-1996");
    qb.updateQuery();
    EXPECT_EQ(qb.queryText(), "Quote.Date = #04-13-1996# ");
    EXPECT_EQ(qb.finishedQuery(), "Quote.Date = #04-13-1996#");
    // A blank after other text is dropped, but a query that is a single blank comes back
    // unchanged.
    qb.setQueryText("x ");
    EXPECT_EQ(qb.finishedQuery(), "x");
    qb.setQueryText(" ");
    EXPECT_EQ(qb.finishedQuery(), " ");

    QStringList operators;
    for (const QString& entry : QueryBuilderState::operatorList())
        operators << QueryBuilderState::operatorOf(entry);
    // operatorOf keeps a trailing blank on each operator, in list order.
    EXPECT_EQ(operators, QStringList({"= ", "<> ", "> ", "< ", ">= ", "<= ", "LIKE "}));
}

TEST(QueryBuilderState, OutOfStepChoicesAreRefusedAndChangeNothing) {
    QueryBuilderState qb;
    EXPECT_FALSE(qb.chooseOperator(kEqual));
    EXPECT_FALSE(qb.addLogical(true));
    qb.chooseField("Client.Age", Long);
    // At ChooseOperator a second field is refused, as is a logical before any value is entered.
    EXPECT_FALSE(qb.chooseField("Client.LastName", Text));
    EXPECT_FALSE(qb.addLogical(false));
    qb.chooseOperator(kEqual);
    EXPECT_FALSE(qb.chooseOperator(kEqual));
    EXPECT_EQ(qb.queryText(), "Client.Age = ");
    EXPECT_EQ(qb.step(), QueryBuilderState::EnterValue);
    // Telling the user is the window's business.

    // A value that is not a number stays in the box for the user to correct.
    qb.setValueText("twelve");
    // "twelve" is no Long, so the query stays at "Client.Age = " and the step does not advance.
    EXPECT_FALSE(qb.updateQuery());
    EXPECT_EQ(qb.step(), QueryBuilderState::EnterValue);
    EXPECT_EQ(qb.valueText(), "twelve");
    EXPECT_EQ(qb.queryText(), "Client.Age = ");

    qb.clear();
    EXPECT_EQ(qb.step(), QueryBuilderState::ChooseField);
    EXPECT_EQ(qb.queryText(), "");
    EXPECT_EQ(qb.valueText(), "");
}

TEST(QueryBuilderState, SampleValuesAndTestMessages) {
    // Text samples leave out empty values and date samples one fixed date, both distinct and
    // sorted ascending; the caption splits the entry into field and table.
    EXPECT_EQ(QueryBuilderState::sampleValuesQuery("Client.LastName", Text),
              "SELECT DISTINCT Client.LastName FROM Client WHERE Client.LastName <> \"\"  "
              "ORDER BY Client.LastName ASC");
    EXPECT_EQ(QueryBuilderState::sampleValuesQuery("Quote.Date", Date),
              "SELECT DISTINCT Quote.Date FROM Quote WHERE Quote.Date <> #01-01-1970# ORDER BY "
              "Quote.Date ASC");
    EXPECT_EQ(QueryBuilderState::sampleValuesCaption("Client.LastName"),
              "Values for field 'LastName' from table 'Client'");
    // A count of zero gets a warning that the query returns nothing; other counts get a message
    // naming the count.
    EXPECT_EQ(QueryBuilderState::testQueryMessage(0),
              "No errors detected in query, however query will return no records when executed. "
              "Consider clearing the query, revising the criteria and re-testing.");
    EXPECT_EQ(QueryBuilderState::testQueryMessage(12),
              "No errors detected in query. Query will return 12 records when executed.");
}
