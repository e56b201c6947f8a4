/*
 * Checks how the part search treats its six criteria: name, name code, make, model, year and body.
 * A value wrapped in LikePattern::Literal is matched exactly, while typed text is a pattern in
 * which *, ?, # and bracket sets have meaning. SetUp adds three doors on vehicle types whose
 * models differ only by a bracket set or the letter it holds, so the same text found literally and
 * as a pattern gives different rows. PartSearchProblem turns a pattern the engine would refuse
 * into a message naming the box and the cause.
 */
#include "CatalogueFixture.h"
#include "catalogue/PartsCatalogue.h"
#include "database/LikePattern.h"

namespace {

class PartsSearchTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        addItem("Door [left]", "DL", dollars(400),
                addVehicleType("Toyota", "Corolla [AE]", "1998", "Sedan"));
        addItem("Door A", "DA", dollars(410),
                addVehicleType("Toyota", "Corolla A", "1998", "Sedan"));
        addItem("Door E", "DE", dollars(420),
                addVehicleType("Toyota", "Corolla E", "1999", "Sedan"));
    }

    // Collects Name from each row of OpenPartDetails, in the order the query returns them.
    QStringList names(const PartsCatalogue::PartSearch& search) {
        QStringList found;
        for (Recordset rs = PartsCatalogue::OpenPartDetails(db(), search); !rs.IsEOF();
             rs.MoveNext())
            found.append(rs.Fields("Name").Value().toString());
        return found;
    }
};

TEST_F(PartsSearchTest, AValueIsFoundAsItStandsWhereAPatternWouldMatchOthers) {
    using LikePattern::Literal;
    // An empty criterion adds no condition, so only the given ones narrow the rows.
    EXPECT_EQ(names({{}, {}, Literal("Toyota"), Literal("Corolla [AE]"), {}, {}}),
              QStringList{"Door [left]"});
    EXPECT_EQ(names({Literal("Door [left]"), {}, {}, {}, {}, {}}), QStringList{"Door [left]"});
    // Typed, the same text is a pattern: one of A or E.
    EXPECT_EQ(names({{}, {}, {}, "Corolla [AE]", {}, {}}), (QStringList{"Door A", "Door E"}));
    // '#' matches one digit, so "199#" takes both 1998 and 1999, and "door*" matches "Door"
    // regardless of case.
    EXPECT_EQ(names({"door*", {}, {}, {}, "199#", {}}),
              (QStringList{"Door [left]", "Door A", "Door E"}));
}

TEST_F(PartsSearchTest, APatternTheEngineRefusesIsNamedWithItsBoxAndCause) {
    const QString hint = "\n\nTo search for *, ?, # or [ itself, enclose it in brackets, for "
                         "example [[].";
    struct Case {
        PartsCatalogue::PartSearch search;
        QString message;
    } cases[] = {
        {{"Door [", {}, {}, {}, {}, {}},
         "'Door [' in Name cannot be searched for: the '[' has no closing ']'." + hint},
        {{"Door*", "[", {}, {}, {}, {}},
         "'[' in Name Code cannot be searched for: the '[' has no closing ']'." + hint},
        {{{}, {}, {}, "Corolla [z-a]", {}, {}},
         "'Corolla [z-a]' in Model cannot be searched for: the range 'z-a' runs backwards." + hint},
        {{{}, {}, {}, {}, {}, "Sedan [4"},
         "'Sedan [4' in Body cannot be searched for: the '[' has no closing ']'." + hint},
        {{"Door [[]*", "D?", "T*", "Corolla [[]AE]", "19##", "*"}, QString()},
    };
    // An empty message means the search is accepted. The last case escapes '[' as "[[]" and uses
    // each wildcard.
    for (const Case& c : cases)
        EXPECT_EQ(PartsCatalogue::PartSearchProblem(c.search), c.message);
    // Running a refused search throws instead of returning rows.
    EXPECT_THROW(names(cases[0].search), RuntimeError);
    EXPECT_EQ(names(cases[4].search), QStringList{"Door [left]"});
}

} // namespace
