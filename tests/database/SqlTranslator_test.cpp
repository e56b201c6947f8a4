/*
 * Tests the translator that turns the desktop dialect's statements and conditions into SQLite SQL,
 * by running its output on an in-memory SQLite database laid out like the quote schema. FakeSchema
 * answers the translator's lookups: a table's columns by name without case, and saved queries,
 * whose columns come from translating their SQL in turn. SetUp creates one table per entry with a
 * SQLite type from sqlType, registers the dialect's functions and inserts a few rows. run binds
 * parameters in parameterNames order and returns each row as text joined with '|'. The tests check
 * rows, column names and types, parameter names and error numbers.
 */
#include "core/RuntimeError.h"
#include "database/SqlTranslator.h"

#include <QDate>
#include <QHash>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A small quote database: tables with typed columns and the saved queries the program keeps.
class FakeSchema : public SchemaLookup {
public:
    // Maps each table name to its columns in order. Lookups scan with a comparison that ignores
    // case, so the key's case does not matter.
    QHash<QString, QList<ColumnInfo>> tables;
    // Maps each saved query name to its dialect SQL, matched in the same case-blind way.
    QHash<QString, QString> queries;

    // Tables are searched first, so a table wins over a saved query with the same name.
    std::optional<QList<ColumnInfo>> columns(const QString& name) const override {
        for (auto it = tables.begin(); it != tables.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        // A name that is not a table is tried as a saved query, whose columns come from
        // translating its SQL with this same schema. A query over another query therefore recurses
        // through here, and the loop test expects TooComplex instead of endless recursion.
        if (const auto sql = savedQuerySql(name))
            return translateStatement(*sql, *this).resultColumns;
        return std::nullopt;
    }
    std::optional<QString> savedQuerySql(const QString& name) const override {
        for (auto it = queries.begin(); it != queries.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return std::nullopt;
    }
};

using FT = FieldType;

// Text and Memo get NOCASE collation, so comparisons and sorts ignore case: ContactLastName =
// 'SMITH' finds Smith. Single, Double and DateTime are stored as REAL. Every other type, Boolean
// and Currency included, is stored as INTEGER.
const char* sqlType(FT t) {
    switch (t) {
    case FT::Text:
    case FT::Memo:
        return "TEXT COLLATE NOCASE";
    case FT::Single:
    case FT::Double:
    case FT::DateTime:
        return "REAL";
    case FT::LongBinary:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

// Days since 1899-12-30 of a date.
double day(int y, int m, int d) {
    // daysTo counts whole days, so day(1899, 12, 31) is 1 and earlier dates are negative. Callers
    // add a time as a fraction, such as 0.5 for noon.
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

class SqlTranslatorTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests use these stored forms: Currency as an integer in ten-thousandths (450000 is
        // 45.00), Boolean as -1 or 0, and DateTime as a day number.
        schema.tables = {
            {"Client",
             {{"ClientID", FT::Long},
              {"ContactFirstName", FT::Text},
              {"ContactLastName", FT::Text},
              {"Notes", FT::Text},
              {"Selected", FT::Boolean}}},
            {"Vehicle",
             {{"VehicleID", FT::Long},
              {"ClientID", FT::Long},
              {"VehicleTypeID", FT::Long},
              {"Plate", FT::Text},
              {"Notes", FT::Text},
              {"Selected", FT::Boolean}}},
            {"VehicleType",
             {{"VehicleTypeID", FT::Long},
              {"Make", FT::Text},
              {"Model", FT::Text},
              {"Year", FT::Text},
              {"Body", FT::Text}}},
            {"Insurer", {{"InsurerID", FT::Long}, {"Selected", FT::Boolean}, {"Name", FT::Text}}},
            {"Rate",
             {{"RateID", FT::Long},
              {"Class", FT::Text},
              {"SubClass", FT::Text},
              {"Rate", FT::Currency},
              {"Type", FT::Byte},
              {"RateTypeID", FT::Long},
              {"LastModified", FT::DateTime},
              {"Updated", FT::Boolean}}},
            {"RateType", {{"RateTypeID", FT::Long}, {"Name", FT::Text}, {"PrintName", FT::Text}}},
            {"Quote",
             {{"QuoteID", FT::Long},
              {"VehicleID", FT::Long},
              {"Date", FT::DateTime},
              {"Status", FT::Byte},
              {"Excess", FT::Currency}}},
            {"QuoteDetail",
             {{"QuoteDetailID", FT::Long},
              {"QuoteID", FT::Long},
              {"Revision", FT::Byte},
              {"Name", FT::Text},
              {"Units", FT::Single},
              {"AdjustedCharge", FT::Currency},
              {"Markup", FT::Single},
              {"Freight", FT::Single}}},
            {"EmailHistory", {{"EmailAddress", FT::Text}, {"AddressType", FT::Integer}}},
            {"Passwd", {{"UID", FT::Text}, {"Level", FT::Integer}}},
        };
        // The saved queries are in the dialect, with PARAMETERS clauses, bracketed names, trailing
        // semicolons and bare parameter names.
        schema.queries = {
            {"AllInsurers", "SELECT * From Insurer ORDER BY Name;"},
            {"AllRateTypes", "SELECT * From RateType ORDER BY RateTypeID;"},
            {"AllRatesByRateType", "SELECT Rate.*, RateType.* FROM Rate, RateType WHERE "
                                   "Rate.RateTypeID=RateType.RateTypeID ORDER BY "
                                   "RateType.RateTypeID;"},
            {"RateDetailsGivenClass",
             "PARAMETERS parClass Text; SELECT SubClass, Rate, Type, LastModified, RateTypeID "
             "From Rate WHERE Class = [parClass] ORDER BY SubClass DESC; "},
            {"AllVehiclesByClientAndVehDetails",
             "SELECT Vehicle.*, VehicleType.*, Client.* FROM Vehicle, VehicleType, Client WHERE "
             "Client.ClientID=Vehicle.ClientID AND "
             "Vehicle.VehicleTypeID=VehicleType.VehicleTypeID;"},
            {"EmailHistoryPartialMatch",
             "PARAMETERS parPartialEmailAddress String; SELECT EmailAddress, AddressType FROM "
             "EmailHistory WHERE EmailAddress LIKE parPartialEmailAddress ORDER BY EmailAddress;"},
            {"QuoteCountByDate", "PARAMETERS parStartDate Date, parEndDate Date; SELECT COUNT(1) "
                                 "As [QuoteCountByDate] FROM Quote WHERE Quote.Date BETWEEN "
                                 "[parStartDate] AND [parEndDate];"},
            {"QuoteCountByRevisionAndDate",
             "PARAMETERS parStatus Byte, parStartDate Date, parEndDate Date; SELECT COUNT(1) As "
             "[QuoteCountByRevisionAndDate] FROM Quote WHERE Status = [parStatus] AND Quote.Date "
             "BETWEEN [parStartDate] AND [parEndDate];"},
            {"SumOfQuoteDetailsByRevisionAndQuoteDate",
             "PARAMETERS parDetailRevision Byte, parStartDate Date, parEndDate Date; SELECT "
             "SUM(QuoteDetail.AdjustedCharge * QuoteDetail.Units * (1.0 + QuoteDetail.Markup + "
             "QuoteDetail.Freight)) AS [SumOfQuoteDetailsByRevisionAndQuoteDate] FROM QuoteDetail "
             "INNER JOIN Quote ON Quote.QuoteID = QuoteDetail.QuoteID WHERE Quote.Status = 3 AND "
             "QuoteDetail.Revision = [parDetailRevision] AND Quote.Date BETWEEN [parStartDate] AND "
             "[parEndDate];"},
            {"VehicleTypeByMakeModelYearBody",
             "SELECT * FROM VehicleType ORDER BY Make, Model, Year, Body"},
            {"AllClients", "SELECT * FROM Client ORDER BY ContactLastName"},
            {"QuoteDetailsGivenQuoteID",
             "PARAMETERS parQuoteID Long; SELECT QuoteDetail.*, AdjustedCharge * Units * (1 + "
             "Markup + Freight) AS Subtotal FROM QuoteDetail WHERE QuoteID = parQuoteID ORDER BY "
             "QuoteDetailID"},
        };

        // An in-memory database, closed in TearDown.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // The dialect's functions are registered on this connection before any translated SQL runs
        // on it.
        registerDialectFunctions(db);
        // Columns are created in schema order, so the positional INSERTs below line up with each
        // table's list.
        for (auto it = schema.tables.begin(); it != schema.tables.end(); ++it) {
            QStringList cols;
            for (const auto& c : it.value())
                cols.append(
                    QStringLiteral("\"%1\" %2").arg(c.name, QLatin1String(sqlType(c.type))));
            exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(it.key(), cols.join(", ")));
        }
        // Client Notes holds 'vip', Null, '' and 'x', so tests can tell Null from empty text. Last
        // names mix case, and one holds an apostrophe.
        exec("INSERT INTO Client VALUES (1,'John','Smith','vip',-1), (2,'Mary','SMITHERS',NULL,0),"
             "(3,'Anne','o''Brien','',0), (4,'Zed','adams','x',-1)");
        exec("INSERT INTO VehicleType VALUES (1,'Holden','Commodore','1996','Sedan'),"
             "(2,'Ford','Falcon','2001','Wagon')");
        exec("INSERT INTO Vehicle VALUES (10,1,1,'ABC123','dent',0), (11,2,2,'XYZ9',NULL,-1),"
             "(12,4,1,'QQQ1','',0)");
        exec("INSERT INTO Insurer VALUES (1,0,'nrma'), (2,-1,'Allianz'), (3,0,'CGU')");
        exec("INSERT INTO RateType VALUES (1,'Repair','Repair'), (2,'Remove and Replace','R&R'),"
             "(3,'Refinishing','Paint')");
        // Every Rate has the same LastModified, the day number of 2024-03-01. Class holds both
        // NRMA and nrma, and the amounts are raw ten-thousandths.
        exec(QStringLiteral(
                 "INSERT INTO Rate VALUES (1,'NRMA','Panel',450000,2,1,%1,0),"
                 "(2,'nrma','Paint',520000,2,3,%1,0), (3,'AAMI','Panel',400000,2,1,%1,-1),"
                 "(4,'NRMA','Strip',20000,2,2,%1,0)")
                 .arg(day(2024, 3, 1)));
        // Quote 1 is at noon on 1996-04-13 and quote 3 at its midnight, so a range over that day
        // catches both. Quote 2 falls on the next day.
        exec(QStringLiteral("INSERT INTO Quote VALUES (1,10,%1,3,1000000), (2,11,%2,3,0),"
                            "(3,12,%3,0,0), (4,10,%4,3,0)")
                 .arg(day(1996, 4, 13) + 0.5)
                 .arg(day(1996, 4, 14))
                 .arg(day(1996, 4, 13))
                 .arg(day(1997, 1, 1)));
        // Quote 1 has revision 0 details Bonnet and Labour and revision 1 detail Sublet paint. The
        // sum test uses these.
        exec("INSERT INTO QuoteDetail VALUES (1,1,0,'Bonnet',2,1000000,0.25,0.05),"
             "(2,1,1,'Sublet paint',1,500000,0,0), (3,2,0,'Bumper',1,2500000,0,0),"
             "(4,3,0,'Door',1,990000,0,0), (5,1,0,'Labour',1.5,450000,0,0)");
        exec("INSERT INTO EmailHistory VALUES ('john@example.com',1), ('Jo.b@example.com',2),"
             "('mary@example.com',0)");
        // A double quote inside a UID, later bound as a parameter value.
        exec("INSERT INTO Passwd VALUES ('admin',1), ('O\"Neil',2)");
    }
    void TearDown() override { sqlite3_close(db); }

    // A failing ASSERT here returns only from exec. The failure is recorded and the calling test
    // keeps running.
    void exec(const QString& sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << " in " << sql.toStdString();
    }

    // Runs translated SQL with the parameters bound by name (anonymous ones from `anonymous`),
    // and gives every row as its values joined by '|'.
    QStringList run(const TranslatedSql& t, const QVariantHash& params = {},
                    const QVariantList& anonymous = {}) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = t.sql.toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.constData();
            return {};
        }
        // Every ? in the output needs one entry in parameterNames, with an empty name for an
        // anonymous ?.
        EXPECT_EQ(sqlite3_bind_parameter_count(st), t.parameterNames.size());
        int nextAnonymous = 0;
        // Anonymous values are taken from anonymous in the order they occur. A named parameter
        // missing from params gives an invalid QVariant, which is bound as Null.
        for (int i = 0; i < t.parameterNames.size(); ++i) {
            const QVariant v = t.parameterNames[i].isEmpty() ? anonymous.value(nextAnonymous++)
                                                             : params.value(t.parameterNames[i]);
            // Doubles bind as REAL and ints as INTEGER, so they compare as numbers with the stored
            // columns. Anything else goes as text, and SQLITE_TRANSIENT makes SQLite copy it
            // because the UTF-8 buffer is temporary.
            if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else if (v.isNull())
                sqlite3_bind_null(st, i + 1);
            else
                sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
        }
        QStringList rows;
        int rc;
        // Values come back as SQLite prints them: a whole REAL such as a day number gains ".0",
        // which is why expected rows end in .0.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                values.append(sqlite3_column_type(st, c) == SQLITE_NULL
                                  ? QStringLiteral("NULL")
                                  : QString::fromUtf8(
                                        reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
            rows.append(values.join(u'|'));
        }
        // A step that ends in an error instead of SQLITE_DONE fails the test, and the rows read so
        // far are still returned.
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db) << " in " << sql.constData();
        sqlite3_finalize(st);
        return rows;
    }

    QStringList query(const QString& dialect, const QVariantHash& params = {}) {
        // Translates a whole dialect statement against the schema and runs it.
        return run(translateStatement(dialect, schema), params);
    }

    // The rows of a table or saved query filtered by a condition over its columns.
    QStringList filter(const QString& source, const QString& condition, const QString& fields,
                       const QVariantList& anonymous = {}) {
        // The source's SELECT * becomes a subquery, and the condition is translated against its
        // result columns. Only the condition's parameter names are kept, so the source must have
        // no parameters of its own.
        const TranslatedSql src = translateStatement("SELECT * FROM " + source, schema);
        const TranslatedSql cond = translateCondition(condition, src.resultColumns, schema);
        TranslatedSql t = cond;
        t.sql = QStringLiteral("SELECT %1 FROM (%2) WHERE %3").arg(fields, src.sql, cond.sql);
        QStringList rows = run(t, {}, anonymous);
        // Sorted because the wrapping SELECT has no ORDER BY.
        rows.sort();
        return rows;
    }

    QStringList columnNames(const TranslatedSql& t) {
        QStringList names;
        for (const auto& c : t.resultColumns)
            names.append(c.name);
        return names;
    }

    // Returns the number of the RuntimeError that f throws, or 0 when it throws nothing. A thrown
    // error must also carry a description. Other exception types are not caught here.
    long errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            EXPECT_FALSE(e.description().isEmpty());
            return e.number();
        }
        return 0;
    }

    FakeSchema schema;
    sqlite3* db = nullptr;
};

TEST_F(SqlTranslatorTest, SavedQueriesOfTheProgramReturnTheirRows) {
    // Name sorts without case, so Allianz, CGU and nrma come in that order.
    EXPECT_EQ(query("SELECT * FROM AllInsurers"),
              QStringList({"2|-1|Allianz", "3|0|CGU", "1|0|nrma"}));
    EXPECT_EQ(query("SELECT * FROM AllRateTypes"),
              QStringList({"1|Repair|Repair", "2|Remove and Replace|R&R", "3|Refinishing|Paint"}));

    const TranslatedSql byClass =
        translateStatement(*schema.savedQuerySql("RateDetailsGivenClass"), schema);
    ASSERT_EQ(byClass.declared.size(), 1);
    EXPECT_EQ(byClass.declared[0].name, "parClass");
    // PARAMETERS parClass Text gives a declared parameter of type Text.
    EXPECT_EQ(byClass.declared[0].type, FT::Text);
    EXPECT_EQ(byClass.parameterNames, QStringList({"parClass"}));
    EXPECT_EQ(columnNames(byClass),
              QStringList({"SubClass", "Rate", "Type", "LastModified", "RateTypeID"}));
    // Rate is a Currency column in the table, and its type carries through the query.
    EXPECT_EQ(byClass.resultColumns[1].type, FT::Currency);
    // FROM names one table and the query has no grouping, so singleSourceTable names that table.
    EXPECT_EQ(byClass.singleSourceTable, "Rate");
    // The date as SQLite prints the REAL, to which ".0" is added below because it is a whole
    // number.
    const QString mar1 = QString::number(day(2024, 3, 1), 'g', 17);
    // 'Nrma' matches both NRMA and nrma, and AAMI is left out. Rows come in SubClass descending
    // order: Strip, Panel, Paint.
    EXPECT_EQ(run(byClass, {{"parClass", "Nrma"}}),
              QStringList({"Strip|20000|2|" + mar1 + ".0|2", "Panel|450000|2|" + mar1 + ".0|1",
                           "Paint|520000|2|" + mar1 + ".0|3"}));

    const TranslatedSql rates =
        translateStatement(*schema.savedQuerySql("AllRatesByRateType"), schema);
    // A column name found in both tables keeps its table prefix. A name found once, such as Name,
    // stays bare.
    EXPECT_TRUE(columnNames(rates).contains("Rate.RateTypeID"));
    EXPECT_TRUE(columnNames(rates).contains("RateType.RateTypeID"));
    EXPECT_TRUE(columnNames(rates).contains("Name"));
    EXPECT_TRUE(rates.singleSourceTable.isEmpty());
    // Every rate has a matching RateType, so the join gives all four.
    EXPECT_EQ(run(rates).size(), 4);

    const TranslatedSql emails =
        translateStatement(*schema.savedQuerySql("EmailHistoryPartialMatch"), schema);
    EXPECT_EQ(emails.parameterNames, QStringList({"parPartialEmailAddress"}));
    // '*' is the dialect's wildcard and the match ignores case, so it finds Jo.b and john but not
    // mary. '.' sorts before 'h'.
    EXPECT_EQ(run(emails, {{"parPartialEmailAddress", "JO*"}}),
              QStringList({"Jo.b@example.com|2", "john@example.com|1"}));

    // The saved query sorts by Make, so Ford comes before Holden.
    EXPECT_EQ(query("SELECT Make, Model FROM VehicleTypeByMakeModelYearBody"),
              QStringList({"Ford|Falcon", "Holden|Commodore"}));
}

TEST_F(SqlTranslatorTest, StatisticsQueriesCountAndSumByDateRange) {
    // The whole of 13 April 1996, from its midnight to just before the next, covers quote 1 at
    // noon and quote 3 at midnight.
    const QVariantHash april13{{"parStartDate", day(1996, 4, 13)},
                               {"parEndDate", day(1996, 4, 13) + 0.99999}};
    const TranslatedSql count =
        translateStatement(*schema.savedQuerySql("QuoteCountByDate"), schema);
    EXPECT_EQ(columnNames(count), QStringList({"QuoteCountByDate"}));
    // COUNT gives a Long column, named after its alias.
    EXPECT_EQ(count.resultColumns[0].type, FT::Long);
    // parEndDate, declared Date, is typed DateTime.
    EXPECT_EQ(count.declared[1].type, FT::DateTime);
    EXPECT_EQ(run(count, april13), QStringList({"2"}));

    QVariantHash byStatus = april13;
    byStatus.insert("parStatus", 3);
    // Of the two quotes that day, only quote 1 has Status 3.
    EXPECT_EQ(run(translateStatement(*schema.savedQuerySql("QuoteCountByRevisionAndDate"), schema),
                  byStatus),
              QStringList({"1"}));

    const TranslatedSql sum = translateStatement(
        *schema.savedQuerySql("SumOfQuoteDetailsByRevisionAndQuoteDate"), schema);
    // A sum over a Currency product stays Currency.
    EXPECT_EQ(sum.resultColumns[0].type, FT::Currency);
    EXPECT_EQ(sum.parameterNames, QStringList({"parDetailRevision", "parStartDate", "parEndDate"}));
    QVariantHash estimate{{"parDetailRevision", 0},
                          {"parStartDate", day(1996, 1, 1)},
                          {"parEndDate", day(1996, 12, 31)}};
    // 100.00 * 2 * 1.30 + 45.00 * 1.5 on quote 1 (paid) + 250.00 on quote 2 (paid): 577.50
    const QStringList rows = run(sum, estimate);
    ASSERT_EQ(rows.size(), 1);
    // The result is in raw units, so 577.50 is 5775000. Markup 0.05 is not exact in a REAL, so a
    // tolerance of half a unit is allowed.
    EXPECT_NEAR(rows[0].toDouble(), 5775000, 0.5);
    // No detail has revision 4, and SUM over no rows is Null.
    estimate["parDetailRevision"] = 4;
    EXPECT_EQ(run(sum, estimate), QStringList({"NULL"}));
}

TEST_F(SqlTranslatorTest, QueryBuilderConditionsFilterTheBrowserSources) {
    // Each case filters a saved query or table by a query-builder condition and lists the expected
    // key ids. Text compares ignore case, so 'smith' finds Smith but not SMITHERS. '*' and '?' are
    // LIKE wildcards, dates sit between # signs, and Currency compares in whole units, so
    // Rate.Rate = 45 finds the raw 450000.
    struct Case {
        const char* source;
        const char* condition;
        QStringList ids;
    } cases[] = {
        {"AllClients", "Client.ContactLastName = 'smith' OR Client.Selected = True", {"4", "1"}},
        {"AllClients", "Client.Selected = False", {"3", "2"}},
        {"AllClients", "Client.ContactLastName LIKE 'SMITH*'", {"1", "2"}},
        {"AllClients", "Client.ContactLastName LIKE 'Sm?th'", {"1"}},
        {"AllClients", "Client.ContactLastName <> 'Smith' ", {"4", "3", "2"}},
        {"AllClients",
         "(Client.ContactFirstName = 'anne' OR Client.ContactFirstName = 'zed') "
         "AND Client.Selected = True",
         {"4"}},
        {"AllVehiclesByClientAndVehDetails", "Client.ContactLastName = 'Smith'", {"10"}},
        {"AllVehiclesByClientAndVehDetails",
         "Client.Selected = True AND VehicleType.Make = "
         "'holden'",
         {"10", "12"}},
        {"AllVehiclesByClientAndVehDetails", "Vehicle.Selected = True", {"11"}},
        {"AllRatesByRateType", "Rate.Rate = 45", {"1"}},
        {"AllRatesByRateType", "Rate.Rate >= 45 AND RateType.Name LIKE 'Re*'", {"1", "2"}},
        {"Quote", "Quote.Date >= #04-13-1996# AND Quote.Date < #04-14-1996# ", {"1", "3"}},
        {"Quote", "Quote.Date = #1996-04-13 12:00:00#", {"1"}},
        {"Quote", "Quote.Excess > 99.99", {"1"}},
    };
    for (const auto& c : cases) {
        // Picks the key column read back for each source: RateID, VehicleID or QuoteID, and
        // ClientID for the rest.
        const QString key = QString::fromLatin1(c.source).startsWith("AllRates")      ? "RateID"
                            : QString::fromLatin1(c.source).startsWith("AllVehicles") ? "VehicleID"
                            : QString::fromLatin1(c.source) == "Quote"                ? "QuoteID"
                                                                                      : "ClientID";
        // filter returns sorted rows, so the expected ids, listed in any order above, are sorted
        // too.
        QStringList expected = c.ids;
        expected.sort();
        EXPECT_EQ(filter(c.source, c.condition, '"' + key + '"'), expected) << c.condition;
    }
}

TEST_F(SqlTranslatorTest, ProgramCriteriaAndStatementsRun) {
    // A double-quoted string is a text literal in the dialect and matches admin without case.
    EXPECT_EQ(filter("Passwd", "UID=\"ADMIN\"", "\"Level\""), QStringList({"1"}));
    // The value containing a double quote goes in as an anonymous parameter instead of being
    // written into the SQL.
    EXPECT_EQ(filter("Passwd", "UID = ?", "\"Level\"", {"O\"Neil"}), QStringList({"2"}));
    EXPECT_EQ(filter("RateType", "Name=\"Repair\"", "\"RateTypeID\""), QStringList({"1"}));
    EXPECT_EQ(filter("Quote", "QuoteID=4", "\"Status\""), QStringList({"3"}));
    EXPECT_EQ(filter("EmailHistory", "EmailAddress = 'MARY@example.com'", "\"AddressType\""),
              QStringList({"0"}));

    // Sample values of the query builder: distinct, non-empty, in order.
    EXPECT_EQ(query("SELECT DISTINCT Client.Notes FROM Client WHERE Client.Notes <> \"\"  ORDER "
                    "BY Client.Notes ASC"),
              QStringList({"vip", "x"}));
    // All four quote dates differ and none is 1970-01-01, so four distinct values come back.
    EXPECT_EQ(query("SELECT DISTINCT Quote.Date FROM Quote WHERE Quote.Date <> #01-01-1970# "
                    "ORDER BY Quote.Date ASC")
                  .size(),
              4);
    // The browser's count of matches through a saved query.
    EXPECT_EQ(query("SELECT * FROM AllVehiclesByClientAndVehDetails WHERE "
                    "Client.ContactLastName = 'Smith'")
                  .size(),
              1);

    // Record selection through the tab's saved query.
    const TranslatedSql select = translateStatement(
        "UPDATE AllClients SET Client.Selected = True WHERE Client.Selected <> True", schema);
    // An UPDATE through the saved query AllClients reaches its table, Client.
    EXPECT_EQ(select.kind, TranslatedSql::Kind::Update);
    run(select);
    // Clients 2 and 3 were not selected before, so all four are now.
    EXPECT_EQ(query("SELECT ClientID FROM Client WHERE Selected = True ORDER BY ClientID"),
              QStringList({"1", "2", "3", "4"}));

    // Renumbering rate types.
    run(translateStatement("UPDATE Rate SET RateTypeID = 3, Updated = True WHERE ((Updated = "
                           "False) AND RateTypeID = 1)",
                           schema));
    // Only rate 1 was both not yet updated and of type 1. Rate 3 has type 1 but was already
    // Updated, so it keeps its type.
    EXPECT_EQ(query("SELECT RateID, RateTypeID, Updated FROM Rate ORDER BY RateID"),
              QStringList({"1|3|-1", "2|3|0", "3|1|-1", "4|2|0"}));

    // Purging a quote.
    run(translateStatement("DELETE FROM QuoteDetail WHERE QuoteID = 1", schema));
    // DELETE * FROM is the dialect's form of DELETE FROM.
    run(translateStatement("DELETE * FROM Quote WHERE QuoteID = 1", schema));
    EXPECT_EQ(query("SELECT COUNT(*) FROM QuoteDetail WHERE QuoteID = 1"), QStringList({"0"}));
    EXPECT_EQ(query("SELECT QuoteID FROM Quote ORDER BY QuoteID"), QStringList({"2", "3", "4"}));
}

TEST_F(SqlTranslatorTest, InsertStoresValuesInTheColumnsStorage) {
    const TranslatedSql ins = translateStatement(
        "INSERT INTO Rate (RateID, Class, Rate, LastModified, Updated) VALUES (9, 'X', 12.345, "
        "#12-31-1999 10:30:00#, Yes)",
        schema);
    EXPECT_EQ(ins.kind, TranslatedSql::Kind::Insert);
    run(ins);
    // 12.345 is stored as 123450 in ten-thousandths. 10:30 adds 10.5 / 24 = 0.4375 of a day, and
    // Yes is stored as -1.
    EXPECT_EQ(
        query("SELECT Rate, LastModified, Updated FROM Rate WHERE RateID = 9"),
        QStringList({"123450|" + QString::number(day(1999, 12, 31) + 0.4375, 'g', 17) + "|-1"}));

    run(translateStatement("INSERT INTO Quote (QuoteID, Excess) SELECT QuoteDetailID + 100, 2.5 "
                           "FROM QuoteDetail WHERE QuoteDetailID = 3",
                           schema));
    // The INSERT from a SELECT turns detail 3 into quote 103, and 2.5 becomes 25000 in the
    // Currency column.
    EXPECT_EQ(query("SELECT Excess FROM Quote WHERE QuoteID = 103"), QStringList({"25000"}));

    const TranslatedSql param = translateStatement(
        "INSERT INTO EmailHistory (EmailAddress, AddressType) VALUES (?, 1)", schema);
    // An anonymous ? is listed with an empty name.
    EXPECT_EQ(param.parameterNames, QStringList({""}));
    // The apostrophe goes in as a bound value.
    run(param, {}, {"it's@example.com"});
    EXPECT_EQ(filter("EmailHistory", "EmailAddress LIKE 'IT*'", "\"AddressType\""),
              QStringList({"1"}));
}

TEST_F(SqlTranslatorTest, ExpressionsBehaveAsTheDesktopEngine) {
    // Expected values are as SQLite prints them: Booleans as -1 or 0, Currency as raw
    // ten-thousandths (Nz(Excess, 0) + 1 adds one unit, 10000), and a division as a REAL ending in
    // .0. Round takes halves to even, so 2.5 gives 2 and 3.5 gives 4. CCur keeps four decimals, so
    // 1.23456 becomes 12346.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"IIf(Client.Selected, 'Yes', 'No')", "Yes"},
        {"IIf(Client.Notes Is Null, 'none', Client.Notes)", "vip"},
        {"Nz(Excess, 0) + 1", "1010000"},
        {"IIf(Excess > 50, Excess, 0)", "1000000"},
        {"ContactFirstName & ' ' & ContactLastName", "John Smith"},
        {"ContactFirstName & Null", "John"},
        {"'#' & QuoteID & ': ' & Excess", "#1: 100"},
        {"Trim('  a b  ') & '|' & LTrim('  a') & '|' & RTrim('a  ')", "a b|a|a"},
        {"UCase(ContactFirstName) & LCase('ÄB')", "JOHNäb"},
        {"Left(ContactLastName, 2) & Mid(ContactLastName, 2, 3) & Right(ContactLastName, 2)",
         "Smmitth"},
        {"Mid('abcdef', 3)", "cdef"},
        {"Len(ContactLastName)", "5"},
        {"Format(Date, 'dd/mm/yyyy hh:nn')", "13/04/1996 12:00"},
        {"Format(Excess, '$###,###,##0.00')", "$100.00"},
        {"IsNull(Client.Notes)", "0"},
        {"Not Client.Selected", "0"},
        {"Client.Selected = True", "-1"},
        {"ContactLastName = 'SMITH'", "-1"},
        {"ContactLastName & '' = 'SMITH'", "-1"},
        {"Excess BETWEEN 99 AND 100", "-1"},
        {"Status IN (1, 2, 3)", "-1"},
        {"ContactLastName IN ('smith', 'x')", "-1"},
        {"Excess * 2", "2000000"},
        {"Excess / 4", "250000.0"},
        {"Excess + Excess - 0.5", "1995000"},
        {"7 \\ 2 & ' ' & 7 Mod 2 & ' ' & 2 ^ 3", "3 1 8"},
        {"Year(Date) * 100 + Month(Date)", "199604"},
        {"Date + 1 > #04-14-1996#", "-1"},
        {"DateSerial(1996, 4, 13) = Int(Date)", "-1"},
        {"Format(#2024-02-29#, 'dddd d mmmm yyyy')", "Thursday 29 February 2024"},
        {"CCur(1.23456)", "12346"},
        {"Round(2.5) & Round(3.5) & Round(1.234, 2)", "241.23"},
        {"InStr('Hello', 'L')", "3"},
        {"Val('12.5 kg') * 2", "25.0"},
        {"-True & '|' & - -1 & '|' & 1--1", "1|1|2"},
    };
    exec("UPDATE Client SET Notes = 'vip' WHERE ClientID = 1");
    for (const auto& c : cases) {
        // Each expression becomes column X of a join fixed to quote 1, so exactly one row comes
        // back: client John Smith, vehicle 10, and Excess 1000000 raw.
        const QString sql =
            QStringLiteral("SELECT %1 AS X FROM Client INNER JOIN (Vehicle INNER JOIN Quote ON "
                           "Quote.VehicleID = Vehicle.VehicleID) ON Vehicle.ClientID = "
                           "Client.ClientID WHERE Quote.QuoteID = 1")
                .arg(QString::fromUtf8(c.expression));
        EXPECT_EQ(query(sql), QStringList({QString::fromUtf8(c.expected)})) << c.expression;
    }
    // '&' takes a missing text as empty and gives Null only when both sides are missing.
    EXPECT_EQ(query("SELECT Notes & ' - ' & ContactFirstName & Notes, Notes & Notes, "
                    "Trim(Notes & ' ' & Notes) & ClientID FROM Client WHERE ClientID = 2"),
              QStringList({" - Mary|NULL|2"}));
}

TEST_F(SqlTranslatorTest, ResultColumnsCarryTypesAndSources) {
    const TranslatedSql t = translateStatement(
        "SELECT ContactLastName AS [Last], ClientID, Selected, ContactFirstName & 'x', "
        "COUNT(1) AS N FROM Client GROUP BY ContactLastName, ClientID, Selected, ContactFirstName",
        schema);
    // An alias replaces the column name, and an unnamed expression is named Expr1000.
    EXPECT_EQ(columnNames(t), QStringList({"Last", "ClientID", "Selected", "Expr1000", "N"}));
    EXPECT_EQ(t.resultColumns[0].type, FT::Text);
    EXPECT_EQ(t.resultColumns[2].type, FT::Boolean);
    EXPECT_EQ(t.resultColumns[3].type, FT::Text);
    // COUNT gives a Long column.
    EXPECT_EQ(t.resultColumns[4].type, FT::Long);
    // Only columns that are plain fields name a source field. An expression or an aggregate gives
    // empty text.
    EXPECT_EQ(t.sourceFieldOfColumn,
              QStringList({"ContactLastName", "ClientID", "Selected", "", ""}));
    // The GROUP BY leaves no single source table, although FROM names one.
    EXPECT_TRUE(t.singleSourceTable.isEmpty());

    const TranslatedSql viaQuery =
        translateStatement("SELECT * FROM QuoteDetailsGivenQuoteID", schema);
    EXPECT_TRUE(viaQuery.singleSourceTable.isEmpty()); // rows of a subquery have no rowid
    // The saved query's own SQL reads QuoteDetail directly, so it does name the table.
    EXPECT_EQ(translateStatement(*schema.savedQuerySql("QuoteDetailsGivenQuoteID"), schema)
                  .singleSourceTable,
              "QuoteDetail");
    EXPECT_EQ(viaQuery.resultColumns.last().name, "Subtotal");
    // Currency times Singles gives a Currency Subtotal.
    EXPECT_EQ(viaQuery.resultColumns.last().type, FT::Currency);
    EXPECT_EQ(viaQuery.sourceFieldOfColumn.last(), "");
    EXPECT_EQ(viaQuery.sourceFieldOfColumn.first(), "QuoteDetailID");
    ASSERT_EQ(viaQuery.declared.size(), 1);
    // The saved query's declaration parQuoteID Long comes through to the outer statement.
    EXPECT_EQ(viaQuery.declared[0].type, FT::Long);
    // Quote 2 has one detail.
    EXPECT_EQ(run(viaQuery, {{"parQuoteID", 2}}).size(), 1);

    const TranslatedSql distinct = translateStatement("SELECT DISTINCT Class FROM Rate", schema);
    // DISTINCT rows have no single source either.
    EXPECT_TRUE(distinct.singleSourceTable.isEmpty());
    EXPECT_EQ(run(distinct).size(), 2); // NRMA and nrma are one class
}

TEST_F(SqlTranslatorTest, ParametersAreNamedInOrderAndNeverPasted) {
    const TranslatedSql t =
        translateCondition("UID = ? AND Level = [parLevel] OR UID = parName OR Level = parLevel",
                           *schema.columns("Passwd"), schema);
    // There is one name per ? in order of occurrence: the anonymous one is empty, and parLevel
    // appears twice because it occurs twice, once bracketed and once bare.
    EXPECT_EQ(t.parameterNames, QStringList({"", "parLevel", "parName", "parLevel"}));
    // Four placeholders in the SQL match the four names, so no value is written into it.
    EXPECT_EQ(t.sql.count(u'?'), 4);

    const TranslatedSql joined = translateStatement(
        "SELECT * FROM RateDetailsGivenClass WHERE SubClass LIKE [parSub]", schema);
    // The saved query's parClass comes first, ahead of the outer parSub.
    EXPECT_EQ(joined.parameterNames, QStringList({"parClass", "parSub"}));
    // Class nrma matches the NRMA and nrma rows Panel, Paint and Strip. 'P*' keeps two of them.
    EXPECT_EQ(run(joined, {{"parClass", "nrma"}, {"parSub", "P*"}}).size(), 2);
}

TEST_F(SqlTranslatorTest, ConditionsRefuseAnythingButOneExpression) {
    const QList<ColumnInfo> scope = *schema.columns("Client");
    // Each text must raise an error: a second statement, a trailing semicolon, unbalanced or stray
    // brackets, a whole statement, empty or blank text, a broken literal, words after an
    // expression, an impossible date, a doubled '=', aggregates in a condition, an unknown
    // function, a non-ASCII character in place of a number, and a control character.
    const char* refused[] = {
        "ClientID = 1; DELETE FROM Client",
        "ClientID = 1;",
        "ClientID = 1) OR (1 = 1",
        "SELECT * FROM Client",
        "",
        "   ",
        "ContactLastName = 'O'Brien'",
        "ContactLastName = 'unterminated",
        "ClientID = 1 DROP TABLE Client",
        "Client.ClientID = #13-13-2000#",
        "ClientID == 1",
        "[ClientID = 1",
        "Count(ClientID) > 1",
        "ContactLastName LIKE Count(*) & 'x'",
        "ClientID IN (1, Sum(ClientID))",
        "NoSuchFunction(ClientID)",
        "ClientID = \u06f0",
        "ContactLastName = 'a\x01'",
    };
    for (const char* text : refused)
        EXPECT_NE(errorOf([&] { translateCondition(text, scope, schema); }), 0) << text;

    // A NUL inside a literal is refused with SyntaxInExpression.
    const QString withNul = QStringLiteral("ContactLastName = 'a") + QChar(0) + "' OR 1 = 1";
    EXPECT_EQ(errorOf([&] { translateCondition(withNul, scope, schema); }),
              SqlError::SyntaxInExpression);
    // This HAVING clause is refused as SyntaxInExpression.
    EXPECT_EQ(errorOf([&] { translateStatement("SELECT ClientID FROM Client HAVING 1", schema); }),
              SqlError::SyntaxInExpression);
    EXPECT_EQ(errorOf([&] { translateCondition("Foo(1)", scope, schema); }),
              SqlError::UndefinedFunction);
    // A whole number groups by an output column's position, which must exist.
    for (const char* group : {"0", "3", "True"})
        EXPECT_EQ(errorOf([&] {
                      // 0 and 3 lie outside the two output columns, and True is not taken as a
                      // position.
                      translateStatement(QStringLiteral("SELECT Count(*), Selected FROM Client "
                                                        "GROUP BY ") +
                                             group,
                                         schema);
                  }),
                  SqlError::SyntaxInExpression)
            << group;
    // GROUP BY 1 groups by Selected, the first output column.
    EXPECT_FALSE(run(translateStatement("SELECT Selected, Count(*) FROM Client GROUP BY 1", schema))
                     .isEmpty());
    EXPECT_EQ(
        errorOf([&] { translateStatement("SELECT * FROM Client; DROP TABLE Client", schema); }),
        SqlError::InvalidStatement);
    EXPECT_EQ(errorOf([&] { translateStatement("SELECT * FROM Nowhere", schema); }),
              SqlError::UnknownSource);
    // Notes is in both Client and Vehicle, so it is ambiguous.
    EXPECT_EQ(errorOf([&] { translateStatement("SELECT Notes FROM Client, Vehicle", schema); }),
              SqlError::AmbiguousField);
    EXPECT_EQ(errorOf([&] { translateStatement("INSERT INTO Client (Nope) VALUES (1)", schema); }),
              SqlError::UnknownField);
    EXPECT_EQ(errorOf([&] { translateStatement("DROP TABLE Client", schema); }),
              SqlError::InvalidStatement);
    // A saved query over two tables cannot be updated.
    EXPECT_EQ(
        errorOf([&] { translateStatement("UPDATE AllRatesByRateType SET Rate = 1", schema); }),
        SqlError::NotUpdatable);
}

TEST_F(SqlTranslatorTest, DeepNestingAndCircularQueriesFailCleanly) {
    // 5000 nested brackets, 5000 unary minuses and a 300000-digit number each give TooComplex
    // instead of failing some other way.
    const QString deep = QString(5000, u'(') + "1" + QString(5000, u')');
    EXPECT_EQ(errorOf([&] { translateCondition(deep, {}, schema); }), SqlError::TooComplex);
    EXPECT_EQ(errorOf([&] { translateCondition(QString(5000, u'-') + "1", {}, schema); }),
              SqlError::TooComplex);
    EXPECT_EQ(errorOf([&] { translateCondition(QString(300000, u'1'), {}, schema); }),
              SqlError::TooComplex);

    // These two saved queries read each other. FakeSchema::columns would translate them back and
    // forth, so the translator must stop with TooComplex.
    schema.queries.insert("LoopA", "SELECT * FROM LoopB");
    schema.queries.insert("LoopB", "SELECT * FROM LoopA");
    EXPECT_EQ(errorOf([&] { translateStatement("SELECT * FROM LoopA", schema); }),
              SqlError::TooComplex);
}

} // namespace
