/*
 * Checks the SQL functions that registerDialectFunctions adds to a SQLite connection, and the same
 * functions made on a PostgreSQL server database, by running single-value SELECTs and comparing
 * the text each returns. Each fixture turns a result into a string, "NULL" for null and "error:
 * ..." for a failure, so the SQLite and server cases can share expected values. Dates are day
 * serials counted from 30 December 1899, with the time of day as the fraction. The clock tests set
 * the program Clock, which each TearDown resets so no later test sees the fixed time.
 */
#include "core/Clock.h"
#include "core/RuntimeError.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/DialectFunctions.h"

#include "PostgresServer.h"

#include <cmath>

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class DialectFunctionsTest : public testing::Test {
protected:
    // Each test gets a fresh in-memory database with the functions registered, so nothing passes
    // from one test to the next.
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        registerDialectFunctions(db);
    }
    // Clock::reset undoes any Clock::setNow a test made.
    void TearDown() override {
        sqlite3_close(db);
        Clock::reset();
    }

    // The single value of a SELECT, "NULL" for null, "error: ..." when it fails.
    QString value(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return "prepare: " + QString::fromUtf8(sqlite3_errmsg(db));
        QString result;
        // Any step result other than a row becomes "error: " plus the connection's message, and
        // that includes a query that returns no rows; a failed prepare returns "prepare: "
        // instead, which the "error" checks below would not accept.
        if (sqlite3_step(st) == SQLITE_ROW)
            result =
                sqlite3_column_type(st, 0) == SQLITE_NULL
                    ? QStringLiteral("NULL")
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            result = "error: " + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return result;
    }

    // Opened in SetUp and closed in TearDown.
    sqlite3* db = nullptr;
};

TEST_F(DialectFunctionsTest, LikeMatchesTheDesktopWildcards) {
    // Each case is a text, a pattern, and "1", "0" or "error". The cases show '*' for any run, '?'
    // for one character and '#' for one digit. They also show [..] and [!..] for sets and a
    // wildcard inside brackets standing for itself. '%' and '_' are plain characters, and case is
    // ignored, also for 'Ä' against 'ä'.
    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"Smith", "sm*", "1"},   {"Smith", "*TH", "1"},
        {"Smith", "S?ith", "1"}, {"Smith", "S?th", "0"},
        {"Smith", "Smith", "1"}, {"Smith", "Smit", "0"},
        {"AB12", "AB##", "1"},   {"AB1X", "AB##", "0"},
        {"b", "[a-c]", "1"},     {"d", "[a-c]", "0"},
        {"d", "[!a-c]", "1"},    {"B", "[!a-c]", "0"},
        {"a*b", "a[*]b", "1"},   {"axb", "a[*]b", "0"},
        {"a?b", "a[?]b", "1"},   {"50%", "50%", "1"},
        {"5_0", "5_0", "1"},     {"510", "5_0", "0"},
        {"", "*", "1"},          {"", "?", "0"},
        {"abcabd", "*ab?", "1"}, {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", "0"},
        {"ÄRGER", "är*", "1"},   {"x", "[", "error"},
        {"x", "[z-a]", "error"},
    };
    for (const auto& c : cases) {
        // Text and pattern are pasted inside single quotes, so no case may contain a quote.
        const QString sql = QStringLiteral("SELECT jet_like('%1', '%2')")
                                .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern));
        const QString got = value(sql);
        // A refused pattern must fail the statement with a message that begins "Invalid pattern";
        // only that prefix is checked.
        if (QString::fromLatin1(c.expected) == "error")
            EXPECT_TRUE(got.startsWith("error: Invalid pattern"))
                << c.pattern << " " << got.toStdString();
        else
            EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.text << " LIKE " << c.pattern;
    }
    // A null text gives a null result, not 0.
    EXPECT_EQ(value("SELECT jet_like(NULL, '*')"), "NULL");
    // The integer 12345 is read as the text "12345", which '12*' matches.
    EXPECT_EQ(value("SELECT jet_like(12345, '12*')"), "1");
    // Numbers and computed texts as patterns (their bytes change form while being read).
    EXPECT_EQ(value("SELECT jet_like(777777777777777, 777777777777777)"), "1");
    EXPECT_EQ(value("SELECT jet_like(12, 12)"), "1");
    EXPECT_EQ(value("SELECT jet_like(column1, 'A' || column2) FROM (VALUES ('A12', '1*'))"), "1");
    // The pattern 'A1*' is the same on every row, so A1 and A12 match and B1 does not, giving
    // "101" in row order.
    EXPECT_EQ(value("SELECT group_concat(jet_like(column1, 'A' || '1*'), '') FROM (VALUES "
                    "('A1'), ('B1'), ('A12'))"),
              "101");
    // A pattern that changes from row to row is not taken from the previous row.
    EXPECT_EQ(value("SELECT group_concat(jet_like(column1, column2), '') FROM (VALUES ('abc', "
                    "'a*'), ('abc', 'b*'), ('bcd', 'b*'), ('x', 'b*'))"),
              "1010");
}

TEST_F(DialectFunctionsTest, FormatWritesDatesAndNumbers) {
    // Days from 30 December 1899 to 13 April 1996, which the cases below show as 35168; adding
    // 0.75 makes it 18:00 and 0.25 makes it 06:00.
    const double apr13 = double(QDate(1899, 12, 30).daysTo(QDate(1996, 4, 13)));
    // The cases use kind "D" with day serials, "N" with plain numbers and "C" with currency
    // values. A currency value is scaled by 10000: 12345000 / 10000 = 1234.5, so "Currency" gives
    // $1,234.50, and a negative value is put in parentheses. An empty format writes a whole serial
    // as a date alone, and adding .5 appends "12:00:00 PM".
    struct Case {
        double value;
        const char* format;
        const char* kind;
        const char* expected;
    } cases[] = {
        {apr13, "mm-dd-yyyy", "D", "04-13-1996"},
        {apr13, "dd/mm/yyyy", "D", "13/04/1996"},
        {apr13, "d/m/yy", "D", "13/4/96"},
        {apr13, "dddd, d mmmm yyyy", "D", "Saturday, 13 April 1996"},
        {apr13, "ddd dd-mmm-yyyy", "D", "Sat 13-Apr-1996"},
        {apr13 + 0.75, "hh:nn:ss", "D", "18:00:00"},
        {apr13 + 0.75, "h:mm AM/PM", "D", "6:00 PM"},
        {apr13 + 0.25, "yyyy-mm-dd hh:mm", "D", "1996-04-13 06:00"},
        {apr13, "\"Date: \"yyyy", "D", "Date: 1996"},
        {apr13, "Short Date", "D", "13/04/1996"},
        {apr13, "Long Date", "D", "Saturday, 13 April 1996"},
        {apr13, "Medium Date", "D", "13-Apr-96"},
        {apr13, "", "D", "13/04/1996"},
        {apr13 + 0.5, "", "D", "13/04/1996 12:00:00 PM"},
        {1, "dd/mm/yyyy", "D", "31/12/1899"},
        {1234567.891, "$###,###,##0.00", "N", "$1,234,567.89"},
        {-5, "$###,##0.00", "N", "-$5.00"},
        {0.5, "#0.00", "N", "0.50"},
        {2.0 / 3, "0.0", "N", "0.7"},
        {0.125, "0.00%", "N", "12.50%"},
        {1234.5, "Standard", "N", "1,234.50"},
        {12345000, "Currency", "C", "$1,234.50"},
        {-12345000, "Currency", "C", "($1,234.50)"},
        {12345000, "", "C", "1234.5"},
    };
    for (const auto& c : cases) {
        // Values go in with 17 significant digits so the double reaches SQLite unchanged; 2/3
        // becomes 0.66666666666666663, which "0.0" rounds to "0.7".
        const QString sql = QStringLiteral("SELECT jet_format(%1, '%2', '%3')")
                                .arg(QString::number(c.value, 'g', 17), QLatin1String(c.format),
                                     QLatin1String(c.kind));
        EXPECT_EQ(value(sql), QString::fromUtf8(c.expected)) << c.format << " of " << c.value;
    }
    // A null value gives null whatever the format.
    EXPECT_EQ(value("SELECT jet_format(NULL, 'yyyy', 'D')"), "NULL");
    // With kind "T", the '>' format writes the text in upper case.
    EXPECT_EQ(value("SELECT jet_format('Smith', '>', 'T')"), "SMITH");
}

TEST_F(DialectFunctionsTest, TextFunctionsFollowTheEngineRules) {
    // jet_len counts characters, so 'héllo' is 5 although its UTF-8 form has 6 bytes. jet_concat
    // is null only when both sides are null. jet_cint rounds halves to even: 2.5 to 2, 3.5 to 4,
    // -2.5 to -2. jet_datepart('w') gives 7 for the Saturday 35168. jet_datediff('d') ignores the
    // .9 of 35169.9. jet_str puts a leading space before a positive number, and jet_val reads the
    // leading number and stops at the trailing 'e'.
    struct Case {
        const char* sql;
        // jet_text writes a serial with no day part as a time alone, so 0.25 is 6:00:00 AM. It
        // writes a currency value divided by 10000, so 12345 is 1.2345.
        const char* expected;
    } cases[] = {
        {"jet_left('abc', 5)", "abc"},
        {"jet_left('abc', 0)", ""},
        {"jet_right('abc', 2)", "bc"},
        {"jet_right('abc', 0)", ""},
        {"jet_mid('abc', 4, 1)", ""},
        {"jet_mid('abc', 2, NULL)", "bc"},
        {"jet_len('héllo')", "5"},
        {"jet_len(NULL)", "NULL"},
        {"jet_concat(NULL, NULL)", "NULL"},
        {"jet_concat(1, 2.5)", "12.5"},
        {"jet_concat(NULL, 'é')", "é"},
        {"jet_concat('x', -9223372036854775807 - 1)", "x-9223372036854775808"},
        {"jet_concat('', '')", ""},
        {"jet_text(42, 'n')", "42"},
        {"jet_text('héllo', 'N')", "héllo"},
        {"jet_text(2.5, 'T')", "2.5"},
        {"jet_text(35168.5, 'D')", "13/04/1996 12:00:00 PM"},
        {"jet_text(0.25, 'D')", "6:00:00 AM"},
        {"jet_text(12345, 'C')", "1.2345"},
        {"jet_cint(2.5) || jet_cint(3.5) || jet_cint(-2.5)", "24-2"},
        {"jet_datepart('w', 35168)", "7"},
        {"jet_dateadd('m', 1, 35094)", "35124.0"}, // 31 Jan 1996 + 1 month = 29 Feb 1996
        {"jet_datediff('d', 35168, 35169.9)", "1"},
        {"jet_str(5)", " 5"},
        {"jet_val('  -3.5e')", "-3.5"},
    };
    // Each expression is the whole select list, so its result is the single column value() reads.
    for (const auto& c : cases)
        EXPECT_EQ(value(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.sql))),
                  QString::fromUtf8(c.expected))
            << c.sql;
    // These arguments must fail the statement: a start of 0, a negative length or count, and a
    // text that is not a date. Only the "error" prefix is checked.
    for (const char* bad :
         {"jet_mid('abc', 0, 1)", "jet_left('abc', -1)", "jet_space(-1)", "jet_cdate('tomorrow')"})
        EXPECT_TRUE(value(QStringLiteral("SELECT %1").arg(QLatin1String(bad))).startsWith("error"))
            << bad;
}

TEST_F(DialectFunctionsTest, NowAndDateComeFromTheProgramClock) {
    // 18:00 is 0.75 of a day. So jet_now gives 35168.75, jet_date keeps only the day, written as a
    // float, and jet_time keeps only the fraction.
    Clock::setNow(QDateTime(QDate(1996, 4, 13), QTime(18, 0)));
    EXPECT_EQ(value("SELECT jet_date()"), "35168.0");
    EXPECT_EQ(value("SELECT jet_now()"), "35168.75");
    EXPECT_EQ(value("SELECT jet_time()"), "0.75");
}

// The same functions made on a server database with its catalog.
class PostgreSQLDialectFunctions : public testing::Test {
protected:
    // Each test gets a new database on the shared server and stops at once if the server did not
    // start.
    void SetUp() override {
        PostgresServer& server = PostgresServer::instance();
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        db = Database::Create(server.newDatabaseAddress());
    }
    void TearDown() override {
        db.Close();
        Clock::reset();
    }

    // As DialectFunctionsTest::value; whole floating-point values end in ".0" as SQLite writes
    // them.
    QString value(const QString& sql) {
        // Errors arrive as RuntimeError and become "error: " text; a statement that yields no row
        // gives "no row".
        try {
            Statement s = db.connection()->prepare(sql, false);
            if (!s.step())
                return QStringLiteral("no row");
            const QVariant v = s.read(0, std::nullopt);
            if (v.isNull())
                return QStringLiteral("NULL");
            // A whole double such as 35168 becomes "35168.0" to match SQLite's text; the qint64
            // cast is exact because the value has no fraction.
            if (v.typeId() == QMetaType::Double && v.toDouble() == std::trunc(v.toDouble()))
                return QString::number(qint64(v.toDouble())) + QStringLiteral(".0");
            return v.toString();
        } catch (const RuntimeError& e) {
            return QStringLiteral("error: ") + e.description();
        }
    }

    Database db;
};

TEST_F(PostgreSQLDialectFunctions, LikeMatchesTheDesktopWildcards) {
    // Besides the SQLite cases, '.' and parentheses must match only themselves.
    const struct {
        const char* text;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"Smith", "sm*", "1"}, {"Smith", "S?th", "0"}, {"AB12", "AB##", "1"},
        {"AB1X", "AB##", "0"}, {"d", "[!a-c]", "1"},   {"B", "[!a-c]", "0"},
        {"a*b", "a[*]b", "1"}, {"axb", "a[*]b", "0"},  {"50%", "50%", "1"},
        {"510", "5_0", "0"},   {"a.c", "a.c", "1"},    {"abc", "a.c", "0"},
        {"(x)", "(x)", "1"},   {"", "*", "1"},         {"", "?", "0"},
        {"ÄRGER", "är*", "1"}, {"x", "[", "error"},    {"x", "[z-a]", "error"},
    };
    for (const auto& c : cases) {
        // The ::int cast makes the result read as 1 or 0, like the SQLite cases.
        const QString got =
            value(QStringLiteral("SELECT jet_like('%1', '%2')::int")
                      .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)));
        if (QString::fromLatin1(c.expected) == "error")
            EXPECT_TRUE(got.startsWith("error: Invalid pattern"))
                << c.pattern << " " << got.toStdString();
        else
            EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.text << " LIKE " << c.pattern;
    }
    EXPECT_EQ(value("SELECT jet_like(NULL, '*')::int"), "NULL");
    // Text fields compare without regard to case, and LIKE works on them.
    TableDef client = db.CreateTableDef("Client");
    client.AppendField(TableDef::CreateField("Name", FieldType::Text, 20));
    db.AppendTableDef(client);
    db.Execute("INSERT INTO Client (Name) VALUES ('Smith')");
    Recordset rs =
        db.OpenRecordset("SELECT Name FROM Client WHERE Name LIKE 'SM*' AND Name = 'smith'");
    EXPECT_FALSE(rs.IsEOF());
}

TEST_F(PostgreSQLDialectFunctions, FormatAndTextFunctionsGiveWhatSQLiteGives) {
    const double apr13 = double(QDate(1899, 12, 30).daysTo(QDate(1996, 4, 13)));
    // apr13 is 35168, and appending ".75" or ".25" to this text makes the serials for 18:00 and
    // 06:00 of that day.
    const QString d = QString::number(apr13);
    // The expected texts are those SQLite gives. jet_round(3.5, 0) and jet_val('x') are whole
    // doubles that value() writes as "4.0" and "0.0". jet_dateserial reads 96 as 1996, giving
    // 35168, and jet_instr finds 'IT' in 'Smith' at 3 regardless of case.
    const struct {
        QString sql;
        const char* expected;
    } cases[] = {
        {"jet_format(" + d + ", 'dd/mm/yyyy', 'D')", "13/04/1996"},
        {"jet_format(" + d + ", 'dddd, d mmmm yyyy', 'D')", "Saturday, 13 April 1996"},
        {"jet_format(" + d + ", 'ddd dd-mmm-yy', 'D')", "Sat 13-Apr-96"},
        {"jet_format(" + d + ".75, 'h:mm AM/PM', 'D')", "6:00 PM"},
        {"jet_format(" + d + ".25, 'yyyy-mm-dd hh:nn', 'D')", "1996-04-13 06:00"},
        {"jet_format(" + d + ", '\"Date: \"yyyy', 'D')", "Date: 1996"},
        {"jet_format(" + d + ", 'Medium Date', 'D')", "13-Apr-96"},
        {"jet_format(" + d + ".5, '', 'D')", "13/04/1996 12:00:00 PM"},
        {"jet_format(1234567.891, '$###,###,##0.00', 'N')", "$1,234,567.89"},
        {"jet_format(-5, '$###,##0.00', 'N')", "-$5.00"},
        {"jet_format(0.125, '0.00%', 'N')", "12.50%"},
        {"jet_format(12345000, 'Currency', 'C')", "$1,234.50"},
        {"jet_format(-12345000, 'Currency', 'C')", "($1,234.50)"},
        {"jet_format(12345000, '', 'C')", "1234.5"},
        {"jet_format('Smith', '>', 'T')", "SMITH"},
        {"jet_left('abc', 5)", "abc"},
        {"jet_right('abc', 2)", "bc"},
        {"jet_mid('abc', 2, NULL)", "bc"},
        {"jet_mid('abc', 4, 1)", ""},
        {"jet_len('héllo')", "5"},
        {"jet_instr(1, 'Smith', 'IT')", "3"},
        {"jet_concat(NULL, NULL)", "NULL"},
        {"jet_concat(NULL, 'é')", "é"},
        {"jet_text(42, 'n')", "42"},
        {"jet_text(2.5, 'T')", "2.5"},
        {"jet_text(35168.5, 'D')", "13/04/1996 12:00:00 PM"},
        {"jet_text(0.25, 'D')", "6:00:00 AM"},
        {"jet_text(12345, 'C')", "1.2345"},
        {"jet_cint(2.5)", "2"},
        {"jet_cint(-2.5)", "-2"},
        {"jet_round(0.125, 2)", "0.12"}, // halves to even
        {"jet_round(3.5, 0)", "4.0"},
        {"jet_datepart('w', 35168)", "7"},
        {"jet_dateadd('m', 1, 35094)", "35124.0"},
        {"jet_datediff('d', 35168, 35169.9)", "1"},
        {"jet_dateserial(96, 4, 13)", "35168.0"},
        {"jet_str(5)", " 5"},
        {"jet_val('  -3.5e')", "-3.5"},
        {"jet_val('x')", "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value("SELECT " + c.sql), QString::fromUtf8(c.expected)) << c.sql.toStdString();
    // The same bad arguments must fail here as on SQLite.
    for (const char* bad :
         {"jet_mid('abc', 0, 1)", "jet_left('abc', -1)", "jet_space(-1)", "jet_cdate('tomorrow')"})
        EXPECT_TRUE(value(QStringLiteral("SELECT %1").arg(QLatin1String(bad))).startsWith("error"))
            << bad;
}

TEST_F(PostgreSQLDialectFunctions, NowAndDateComeFromTheProgramClock) {
    // The expected serials show the server functions reading the program Clock too, not the
    // server's own time.
    Clock::setNow(QDateTime(QDate(1996, 4, 13), QTime(18, 0)));
    EXPECT_EQ(value("SELECT jet_date()"), "35168.0");
    EXPECT_EQ(value("SELECT jet_now()"), "35168.75");
    EXPECT_EQ(value("SELECT jet_time()"), "0.75");
}

} // namespace
