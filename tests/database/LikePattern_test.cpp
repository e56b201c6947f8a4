/*
 * Checks LikePattern against the jet_like function registered on an in-memory SQLite database.
 * Problem must name a fault exactly when the engine refuses a pattern. Literal must build a
 * pattern that matches its value in either case and does not match the texts its wildcards would
 * otherwise match.
 */
#include "database/DialectFunctions.h"
#include "database/LikePattern.h"

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The checks are asked of the engine itself, so that they cannot drift from its LIKE.
class LikePatternTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        registerDialectFunctions(db);
    }
    void TearDown() override { sqlite3_close(db); }

    // "1" or "0" for a match, "error" when the engine refuses the pattern.
    QString like(const QString& text, const QString& pattern) {
        // Text and pattern are bound as parameters, so quotes need no escaping; SQLITE_STATIC
        // holds because t and p live until the statement is finalized. Any step result other than
        // a row counts as "error".
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT jet_like(?1, ?2)", -1, &st, nullptr), SQLITE_OK);
        const QByteArray t = text.toUtf8(), p = pattern.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, p.constData(), int(p.size()), SQLITE_STATIC);
        const QString result = sqlite3_step(st) == SQLITE_ROW
                                   ? QString::number(sqlite3_column_int(st, 0))
                                   : QStringLiteral("error");
        sqlite3_finalize(st);
        return result;
    }

    sqlite3* db = nullptr;
};

TEST_F(LikePatternTest, NamesTheProblemOfEveryPatternTheEngineRefuses) {
    // In these cases a stray ']', an empty set, a '[' inside a set and a range with a missing end
    // are all accepted. [a-Z] counts as forward, while [!Z-a] counts as backwards.
    struct Case {
        const char* pattern;
        const char* problem; // empty: the engine accepts it
    } cases[] = {
        {"Door*", ""},
        {"Door [", "the '[' has no closing ']'"},
        {"[", "the '[' has no closing ']'"},
        {"[a-c]*[", "the '[' has no closing ']'"},
        {"Door ]", ""},
        {"[]", ""},
        {"[!]", ""},
        {"[[]", ""},
        {"[a-c][!x-z]#?", ""},
        {"[z-a]", "the range 'z-a' runs backwards"},
        {"[!Z-a]", "the range 'Z-a' runs backwards"},
        {"[a-Z]", ""},
        {"[a-cz-x]", "the range 'z-x' runs backwards"},
        {"[-a]", ""},
        {"[a-]", ""},
        {"[ab-]x[", "the '[' has no closing ']'"},
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        EXPECT_EQ(LikePattern::Problem(pattern), QString::fromUtf8(c.problem)) << c.pattern;
        // The engine must fail exactly when Problem returns a description.
        EXPECT_EQ(like(QStringLiteral("x"), pattern) == "error", *c.problem != '\0') << c.pattern;
    }
}

TEST_F(LikePatternTest, ALiteralMatchesItsValueAndNothingElse) {
    struct Case {
        const char* value;
        const char* other; // a text the value would match were it read as a pattern
    } cases[] = {
        {"Corolla [AE]", "Corolla A"},
        {"Door [", "Door ["},
        {"50*", "50 cents"},
        {"Size ?", "Size 9"},
        {"No #1", "No 71"},
        {"[!a-c]", "d"},
        {"Plain", "plain"},
        {"", ""},
        {"]*[", "]x["},
    };
    for (const Case& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        const QString pattern = LikePattern::Literal(value);
        // The literal must itself be a pattern the engine accepts.
        EXPECT_TRUE(LikePattern::Problem(pattern).isEmpty()) << c.value;
        EXPECT_EQ(like(value, pattern), "1") << c.value;
        // Matching ignores case, so the lower-cased value must match too.
        EXPECT_EQ(like(value.toLower(), pattern), "1") << c.value;
        const QString other = QString::fromUtf8(c.other);
        // Skipped when the other text equals the value apart from case, as for "Door [" and
        // "Plain", since the literal matches it as well.
        if (other.compare(value, Qt::CaseInsensitive) != 0) {
            EXPECT_EQ(like(other, pattern), "0") << c.value << " / " << c.other;
        }
    }
}

} // namespace
