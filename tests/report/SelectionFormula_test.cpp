/*
 * Checks the small formula language used to select records: {Table.Field} compared with '=' to a
 * whole number or True, Not IsNull, AND, OR and brackets. Each formula is parsed once and then
 * evaluated against a row through a lookup callback. Forms outside that subset must fail to parse,
 * with an error naming the offending token and its character position counted from 1. The last
 * test covers what a parsed formula reports about itself: the fields it reads and a number that
 * every matching record must hold.
 */
#include "report/SelectionFormula.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {
// One quote line as the formula sees it: its quote, its view and its catalogue item.
struct Row {
    int quoteId;
    int revision;
    // Left as {} in a case, the item id is a null QVariant, which is what Not IsNull tests.
    QVariant itemId;
    bool selected;
};

// Builds the lookup a formula calls for each {Table.Field}: it answers from the row's four values
// and gives nullopt for any other name, which the formula treats as no restriction, as the Vehicle
// case shows.
SelectionFormula::FieldLookup lookupOf(const Row& row) {
    return [row](const QString& table, const QString& field) -> std::optional<QVariant> {
        const QHash<QString, QVariant> values{
            {QStringLiteral("Quote.QuoteID"), row.quoteId},
            {QStringLiteral("QuoteDetail.Revision"), row.revision},
            {QStringLiteral("QuoteDetail.ItemID"), row.itemId},
            {QStringLiteral("Client.Selected"), row.selected}};
        const QString key = table + QLatin1Char('.') + field;
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    };
}

struct Case {
    const char* formula;
    Row row;
    bool matches;
};

// Row braces give quoteId, revision, itemId and selected in that order; in the precedence pair,
// row 1 with revision 0 matches 1 OR (2 AND Revision=4) but not (1 OR 2) AND Revision=4.
const Case kCases[] = {
    // The numbers as the callers write them: a leading blank, the text of a box, no blank.
    {"{Quote.QuoteID}= 1234", {1234, 0, {}, false}, true},
    {"{Quote.QuoteID}=1234", {1234, 0, {}, false}, true},
    {"{Quote.QuoteID}=1234", {1235, 0, {}, false}, false},
    {"{Quote.QuoteID}=-7", {-7, 0, {}, false}, true},
    {"{Quote.QuoteID}=12 AND {QuoteDetail.Revision}= 0", {12, 0, {}, false}, true},
    {"{Quote.QuoteID}=12 AND {QuoteDetail.Revision}= 0", {12, 1, {}, false}, false},
    // The section clause of the quote editor's print options.
    {"{Quote.QuoteID}=12 AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 1)",
     {12, 1, {}, false},
     true},
    {"{Quote.QuoteID}=12 AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 1)",
     {12, 4, {}, false},
     false},
    {"{Quote.QuoteID}=12 AND ( {QuoteDetail.Revision} = 0 OR  {QuoteDetail.Revision} = 1)",
     {13, 0, {}, false},
     false},
    // AND binds tighter than OR.
    {"{Quote.QuoteID}=1 OR {Quote.QuoteID}=2 AND {QuoteDetail.Revision}=4",
     {1, 0, {}, false},
     true},
    {"({Quote.QuoteID}=1 OR {Quote.QuoteID}=2) AND {QuoteDetail.Revision}=4",
     {1, 0, {}, false},
     false},
    {"{Quote.QuoteID}=5 AND Not IsNull({QuoteDetail.ItemID})", {5, 0, 77, false}, true},
    {"{Quote.QuoteID}=5 AND Not IsNull({QuoteDetail.ItemID})", {5, 0, {}, false}, false},
    {"{Quote.QuoteID}=5 and not isnull( {QuoteDetail.ItemID} )", {5, 0, 1, false}, true},
    {"{Client.Selected}=True", {0, 0, {}, true}, true},
    {"{Client.Selected}=True", {0, 0, {}, false}, false},
    // A table the record does not hold restricts nothing; an empty formula selects all.
    {"{Vehicle.VehicleID}=3", {1, 0, {}, false}, true},
    {"", {1, 0, {}, false}, true},
    {"   ", {1, 0, {}, false}, true},
};
} // namespace

TEST(SelectionFormula, TableOfAcceptedForms) {
    for (const Case& c : kCases) {
        QString error;
        const auto formula = SelectionFormula::parse(QString::fromLatin1(c.formula), &error);
        ASSERT_TRUE(formula) << c.formula << ": " << error.toStdString();
        EXPECT_EQ(c.matches, formula->matches(lookupOf(c.row))) << c.formula;
    }
}

TEST(SelectionFormula, FormsOutsideTheSubsetAreRefusedWithTheirPlace) {
    // Each refused form is paired with a fragment of its error: in '{Quote.QuoteID}>1' the '>' is
    // character 16. Strings, decimals, comparisons other than '=', False against a number and a
    // number with too many digits are all rejected, as are an unbalanced bracket and a trailing
    // operator.
    const std::pair<const char*, const char*> refused[] = {
        {"{Quote.QuoteID}>1", "'>' at character 16"},
        {"{Quote.QuoteID}=1; DROP TABLE Quote", "';' at character 18"},
        {"{Client.Name}=\"x\"", "'\"' at character 15"},
        {"{Client.Name}='x' OR 1=1", "''' at character 15"},
        {"{Quote.QuoteID}=False", "'False' at character 17"},
        {"{Quote.QuoteID}=1.5", "'.' at character 18"},
        {"{Quote.QuoteID}=1 AND", "ends where"},
        {"({Quote.QuoteID}=1", "ends where"},
        {"{Quote.QuoteID}=1)", "')' at character 18"},
        {"{Quote QuoteID}=1", "not {Table.Field} at character 1"},
        {"{Quote.QuoteID}", "ends where"},
        {"IsNull({Quote.QuoteID})", "'IsNull' at character 1"},
        {"Not {Quote.QuoteID}=1", "'{Quote.QuoteID}' at character 5"},
        {"{Quote.QuoteID}=99999999999999999999", "'99999999999999999999'"},
    };
    for (const auto& [text, reason] : refused) {
        QString error;
        EXPECT_FALSE(SelectionFormula::parse(QString::fromLatin1(text), &error)) << text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(reason)))
            << text << " -> " << error.toStdString();
    }
}

TEST(SelectionFormula, NamesItsFieldsAndTheKeyEveryRecordMustHave) {
    QString error;
    const auto f = SelectionFormula::parse(
        QStringLiteral("{Quote.QuoteID}= 42 AND ({QuoteDetail.Revision}=0 OR "
                       "{QuoteDetail.Revision}=1)"),
        &error);
    ASSERT_TRUE(f);
    // requiredNumber gives a value only when every match must have that field equal to one number;
    // Revision sits inside an OR, so it has none. fields() counts the two distinct fields even
    // though Revision appears twice.
    EXPECT_EQ(42, f->requiredNumber(QStringLiteral("Quote"), QStringLiteral("QuoteID")));
    EXPECT_FALSE(f->requiredNumber(QStringLiteral("QuoteDetail"), QStringLiteral("Revision")));
    EXPECT_EQ(2, f->fields().size());
    const auto either =
        SelectionFormula::parse(QStringLiteral("{Quote.QuoteID}=1 OR {Quote.QuoteID}=2"), &error);
    EXPECT_FALSE(either->requiredNumber(QStringLiteral("Quote"), QStringLiteral("QuoteID")));
}
