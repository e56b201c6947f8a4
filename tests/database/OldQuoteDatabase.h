/*
 * Builds small quote databases with the tables, stored queries and records of an older schema
 * revision, for tests that need such files. build() reads the revision number from the string and
 * creates the tables from tablesAt. Each of those tables comes from TavrinSchema's current
 * definition, changed back by olderTable, which drops, replaces or re-indexes fields. build() then
 * adds the queries from queriesAt as rewritten by storedSql, and from revision 8 on, the schema's
 * relations. fill() then inserts one fixed set of records, shaped to the revision, and a final
 * Info row stores the revision string. The byte helpers encode little-endian integers and counted
 * strings for the object blobs that picture fields hold before revision 4.
 */
#pragma once

#include "core/Currency.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"

#include <QDateTime>
#include <QVariantMap>
#include <QtEndian>

// Builds small quote databases with the structure of an older revision, "001.000" to "009.000",
// filled with the same records as they stood at that revision.
namespace OldQuoteDatabase {

// Writes the value as two little-endian bytes; u16(20) gives 14 00.
inline QByteArray u16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
inline QByteArray u32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// The 4-byte length counts the trailing NUL: "ab" becomes 03 00 00 00 'a' 'b' 00, and "" becomes
// 01 00 00 00 00.
inline QByteArray counted(const QByteArray& text) {
    return u32(quint32(text.size() + 1)) + text + QByteArray(1, '\0');
}
// The desktop engine's header in front of a stored object.
inline QByteArray engineHeader() {
    // The result is always the same 20 bytes: two u16, one u32, four u16 and one u32.
    return u16(0x1C15) + u16(20) + u32(2) + u16(0) + u16(0) + u16(20) + u16(20) + u32(0xFFFFFFFF);
}
// A linked picture as stored in a Long binary field.
inline QByteArray linkedObject(const QString& path) {
    // The path is written as Latin-1, so characters outside that set do not survive. Three fixed
    // bytes end the object.
    return engineHeader() + u32(0x0501) + u32(1) + counted("Paint.Picture") +
           counted(path.toLatin1()) + counted("") + QByteArray("\x01\x02\x03", 3);
}
// A file embedded as a package, which keeps the original file's path.
inline QByteArray packageObject(const QString& path) {
    // The native part carries its own u32 length ahead of it, and the path inside it is
    // NUL-terminated.
    const QByteArray native = u16(2) + QByteArray("label\0", 6) + path.toLatin1() +
                              QByteArray(1, '\0') + QByteArray("\0\0\x03\0", 4);
    return engineHeader() + u32(0x0501) + u32(2) + counted("Package") + counted("") + counted("") +
           u32(quint32(native.size())) + native;
}

inline int revisionNumber(const QString& revision) {
    // The first three characters are read as an integer, so "009.000" gives 9; non-digits there
    // give 0.
    return revision.left(3).toInt();
}

// A table of the current structure changed back to an older one.
inline TableDef olderTable(const QString& name, const QStringList& without,
                           const QList<FieldDef>& replaced = {},
                           const QList<IndexDef>& indexes = {}, bool keepIndexes = true) {
    // Fields keep the current order, except those listed in `without`. A field named in `replaced`
    // takes that definition, and the last match wins. Current indexes are kept only when
    // keepIndexes is set and their first field was not dropped; the given indexes are appended
    // after them. For example, olderTable("Rate", {"RateTypeID"}) drops that field and any index
    // led by it.
    const TableDef current = TavrinSchema::table(name);
    TableDef t(name);
    for (const FieldDef& f : current.Fields()) {
        if (without.contains(f.Name))
            continue;
        FieldDef use = f;
        for (const FieldDef& r : replaced)
            if (r.Name == f.Name)
                use = r;
        t.AppendField(use);
    }
    if (keepIndexes)
        for (const IndexDef& x : current.Indexes())
            if (!x.Fields.isEmpty() && !without.contains(x.Fields.first()))
                t.AppendIndex(x);
    for (const IndexDef& x : indexes)
        t.AppendIndex(x);
    return t;
}

inline FieldDef fieldDef(const QString& name, FieldType type, int size, bool required,
                         bool allowZeroLength, int attributes, const QString& defaultValue = {}) {
    // The attribute number is stored exactly as passed.
    FieldDef f = TableDef::CreateField(name, type, size);
    f.Required = required;
    f.AllowZeroLength = allowZeroLength;
    f.Attributes = attributes;
    f.DefaultValue = defaultValue;
    return f;
}

inline IndexDef indexDef(const QString& name, const QString& field) {
    IndexDef x;
    x.Name = name;
    x.Fields = {field};
    return x;
}

inline QList<TableDef> tablesAt(int r) {
    // Tables by revision: Insurer appears from 6, RateType from 8 and StatsSummaryTable from 5.
    // Client has EmailAddress only from 9, while Insurer and Supplier never have it. Before 2,
    // Item's Name and PostCode's Postcode use the older definitions given here.
    QList<TableDef> tables;
    const QStringList email = {QStringLiteral("EmailAddress")};
    tables << olderTable("Client", r >= 9 ? QStringList() : email);
    tables << olderTable("Vehicle", {}) << olderTable("VehicleType", {});
    if (r >= 6)
        tables << olderTable("Insurer", email);
    tables << olderTable("Employee", {}) << olderTable("Supplier", email);
    if (r >= 2)
        tables << olderTable("Item", {});
    else
        tables << olderTable("Item", {}, {fieldDef("Name", FieldType::Text, 50, false, true, 34)});
    if (r >= 8) {
        tables << olderTable("Rate", {}) << olderTable("RateType", {});
    } else {
        tables << olderTable("Rate", {"RateTypeID"});
    }
    tables << olderTable("Markup", {});
    if (r >= 2)
        tables << olderTable("PostCode", {});
    else
        tables << olderTable("PostCode", {},
                             {fieldDef("Postcode", FieldType::Text, 10, false, true, 34)});
    const QStringList pics = {"Pic1", "Pic2", "Pic3", "Pic4"};
    // Quote gets the current picture fields from 4 on, LongBinary picture fields in revisions 2
    // and 3, and before 2 no picture fields and no LastModifiedDate.
    if (r >= 4) {
        tables << olderTable("Quote", {});
    } else if (r >= 2) {
        QList<FieldDef> objects;
        for (const QString& p : pics)
            objects << fieldDef(p, FieldType::LongBinary, 0, false, false, 32);
        tables << olderTable("Quote", {}, objects);
    } else {
        tables << olderTable("Quote", pics + QStringList{"LastModifiedDate"});
    }
    QStringList detailWithout;
    QList<FieldDef> detailReplaced;
    QList<IndexDef> detailIndexes;
    // Before 8, QuoteDetail lacks three fields and has only the two indexes listed here, because
    // keepIndexes is false below. Before 3, QuoteDetailID is a plain Integer.
    if (r < 8) {
        detailWithout = {"RateTypeID", "SectionPrintNumber", "SectionPrintText"};
        detailIndexes = {indexDef("QuoteID", "QuoteID"), indexDef("Secondary", "Name")};
    }
    if (r < 3)
        detailReplaced = {fieldDef("QuoteDetailID", FieldType::Integer, 0, false, false, 32)};
    tables << olderTable("QuoteDetail", detailWithout, detailReplaced, detailIndexes, r >= 8);
    if (r >= 5)
        tables << olderTable("StatsSummaryTable", {});
    tables << olderTable("Info", {});
    return tables;
}

inline QStringList queriesAt(int r) {
    // The delivered queries come first, followed by the names each revision adds, in the order
    // they will be created.
    QStringList names;
    for (const auto& q : TavrinSchema::deliveredQueries())
        names << q.name;
    names << "VehicleTypeByMakeModelYearBody";
    if (r >= 5)
        names << "QuoteCountByDate"
              << "QuoteCountByRevisionAndDate"
              << "SumOfQuoteDetailsByRevisionAndQuoteDate";
    if (r >= 6)
        names << "AllInsurers";
    if (r >= 7)
        names << "AllVehiclesByClientAndVehDetails";
    if (r >= 8)
        names << "AllRateTypes"
              << "AllRatesByRateType"
              << "RateDetailsGivenClass";
    return names;
}

// Adds a record with the values whose fields the table has.
inline void insert(Database& db, const QString& table, const QVariantMap& values) {
    const TableDef t = db.TableDefs(table);
    QStringList names, marks;
    QVariantList bound;
    // Keys the table lacks are skipped, so one value map serves every revision; EmailAddress, for
    // instance, is dropped before 9. QVariantMap iterates in key order, and names, marks and
    // values are filled in the same pass, so they stay aligned.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!t.HasField(it.key()))
            continue;
        names << it.key();
        marks << QStringLiteral("?");
        bound << it.value();
    }
    db.Execute(
        QStringLiteral("INSERT INTO %1 ([%2]) VALUES (%3)")
            .arg(table, names.join(QStringLiteral("], [")), marks.join(QStringLiteral(", "))),
        bound);
}

inline QVariant money(qint64 cents) {
    // Takes whole cents, so 45000 becomes 450.00.
    return QVariant::fromValue(Currency::fromCents(cents));
}

// The records, as an older revision held them.
struct Line {
    int oldId;
    int quoteId;
    int view;
    int oldType;
    const char* name;
    double units;
    qint64 cents;
    double markup;
    double freight;
    QVariant itemId;
};
inline QList<Line> lines() {
    return {{7, 1, 0, 0, "Front bumper", 1, 45000, 0.25, 0.05, 1},
            {3, 1, 0, 1, "Touch-up paint", 2, 1250, 0.1, 0, 3},
            {12, 1, 0, 2, "Remove bumper", 1.5, 6000, 0, 0, {}},
            {5, 1, 1, 3, "Repair panel", 2, 6500, 0, 0, {}},
            {9, 2, 0, 4, "Paint door", 3, 7000, 0, 0, {}},
            {1, 2, 4, 0, "Door mirror", 1, 12000, 0.2, 0.1, 2}};
}
// Rate type keys in a table filled in the delivered order.
inline int kRepair() {
    return 1;
}
inline int kRemoveAndReplace() {
    return 2;
}
inline int kRefinishing() {
    return 3;
}
inline int rateTypeOf(int oldType) {
    // Old types 2, 3 and 4 map to the rate type keys; every other type gives -1. "Repair panel",
    // with oldType 3, maps to kRepair(), which is 1.
    return oldType == 2   ? kRemoveAndReplace()
           : oldType == 3 ? kRepair()
           : oldType == 4 ? kRefinishing()
                          : -1;
}
inline const char* longItemName() {
    // Kept in one place so tests can look for the same 40-character name.
    return "Rear bumper reinforcement bar, left side";
}

inline void fill(Database& db, int r) {
    // The foreign keys used below (ClientID 1 and 2, VehicleTypeID 1 and 2, ItemID 1 to 3) match
    // the order in which the rows are inserted.
    const QDateTime day(QDate(2003, 5, 14), QTime(9, 30));
    insert(db, "Client",
           {{"Title", "Mr"},
            {"ContactFirstName", "John"},
            {"ContactLastName", "Smith"},
            {"BillingAddress", "1 George St"},
            {"City", "Sydney"},
            {"PostalCode", "2000"},
            {"Selected", false},
            {"EmailAddress", "john@example.com"}});
    insert(db, "Client", {{"ContactLastName", "O'Brien"}, {"ContactFirstName", "Mary"}});
    insert(db, "VehicleType",
           {{"Make", "Holden"}, {"Model", "Commodore"}, {"Year", "1999"}, {"Body", "Sedan"}});
    insert(db, "VehicleType",
           {{"Make", "Ford"}, {"Model", "Falcon"}, {"Year", "2001"}, {"Body", "Wagon"}});
    insert(db, "Vehicle", {{"ClientID", 1}, {"VehicleTypeID", 1}, {"Plate", "ABC123"}});
    insert(db, "Vehicle", {{"ClientID", 2}, {"VehicleTypeID", 2}, {"Plate", "XYZ789"}});
    insert(db, "Employee", {{"FirstName", "Ann"}, {"LastName", "Lee"}, {"Initials", "AL"}});
    insert(db, "Supplier", {{"Name", "Parts R Us"}});
    if (r >= 6)
        insert(db, "Insurer", {{"Name", "NRMA"}, {"Selected", false}});
    insert(db, "Item",
           {{"Type", 0},
            {"Name", "Front bumper"},
            {"CostPerUnit", money(45000)},
            {"VehicleTypeID", 1}});
    insert(db, "Item",
           {{"Type", 0},
            {"Name", longItemName()},
            {"CostPerUnit", money(8995)},
            {"VehicleTypeID", 2}});
    insert(db, "Item", {{"Type", 1}, {"Name", "Touch-up paint"}, {"CostPerUnit", money(1250)}});
    // The three rate types are inserted only into an empty table, in the order that gives them
    // keys 1, 2 and 3 as kRepair and the other helpers expect.
    if (r >= 8 && db.TableDefs("RateType").RecordCount() == 0)
        for (const char* name : {"Repair", "Remove and Replace", "Refinishing"})
            insert(db, "RateType", {{"Name", name}, {"PrintName", name}});
    const QList<std::pair<const char*, int>> rates = {{"Labour", 2}, {"Panel", 3}, {"Paint", 4}};
    // Rates are 6000 + type × 500 cents, so Panel (type 3) is 7500. From 8 every Type is stored as
    // 2 and RateTypeID keeps the distinction; before 8 Type keeps 2, 3 or 4 and RateTypeID is
    // skipped because the field is absent.
    for (const auto& [sub, type] : rates)
        insert(db, "Rate",
               {{"Class", "NRMA"},
                {"SubClass", sub},
                {"Rate", money(6000 + type * 500)},
                {"Type", r >= 8 ? 2 : type},
                {"RateTypeID", rateTypeOf(type)}});
    insert(db, "Markup",
           {{"NewMarkup", 25},
            {"NonGenuineMarkup", 20},
            {"SHandMarkup", 15},
            {"StandardFreight", 5},
            {"InterStateFreight", 10}});
    insert(db, "PostCode", {{"Suburb", "SYDNEY"}, {"Postcode", "2000"}});
    insert(db, "PostCode", {{"Suburb", "PARRAMATTA"}, {"Postcode", "2150"}});

    // Before revision 4, the picture fields of quote 1 hold a linked object, a package, bytes that
    // are no object, and null. From 4 on, the same positions hold the paths as text. Before 2, the
    // fields are absent and insert skips them.
    const QList<QList<QVariant>> pictures = {{linkedObject("C:\\Photos\\front.jpg"),
                                              packageObject("D:\\Docs\\estimate.doc"),
                                              QByteArray("not an object"),
                                              {}},
                                             {{}, {}, {}, {}},
                                             {{}, {}, {}, linkedObject("E:\\rear.jpg")}};
    const QList<QList<QVariant>> paths = {
        {"C:\\Photos\\front.jpg", "D:\\Docs\\estimate.doc", {}, {}},
        {{}, {}, {}, {}},
        {{}, {}, {}, "E:\\rear.jpg"}};
    for (int i = 0; i < 3; ++i) {
        // VehicleID alternates 1, 2, 1, Status equals the loop index, and the dates are
        // consecutive days.
        QVariantMap quote = {{"VehicleID", 1 + i % 2}, {"EmployeeID", 1},
                             {"Date", day.addDays(i)}, {"Status", i},
                             {"Revision", 0},          {"Excess", money(10000)},
                             {"RateClass", "NRMA"}};
        for (int p = 0; p < 4; ++p)
            quote.insert(QStringLiteral("Pic%1").arg(p + 1),
                         (r >= 4 ? paths : pictures).at(i).at(p));
        insert(db, "Quote", quote);
    }
    // From revision 3 on, detail keys are renumbered 10 to 15 in list order; before that, each
    // line keeps its oldId (7, 3, 12, 5, 9, 1).
    int n = 10;
    for (const Line& l : lines()) {
        insert(db, "QuoteDetail",
               {{"QuoteDetailID", r >= 3 ? n++ : l.oldId},
                {"QuoteID", l.quoteId},
                {"Revision", l.view},
                {"Type", r >= 8 && l.oldType > 2 ? 2 : l.oldType},
                {"ItemID", l.itemId},
                {"Name", l.name},
                {"Units", l.units},
                {"AdjustedCharge", money(l.cents)},
                {"Markup", l.markup},
                {"Freight", l.freight},
                {"Attrib", 0},
                {"RateTypeID", rateTypeOf(l.oldType)}});
    }
}

// A query as older versions stored it: the line formula written out instead of LineSubtotal.
inline QString storedSql(const QString& name) {
    // Queries that do not contain the call are returned unchanged. Every other query gets CCur
    // around the formula with the literal "1". Only SumOfQuoteDetailsByRevisionAndQuoteDate gets
    // the formula unwrapped with "1.0".
    QString sql = TavrinSchema::query(name).sql;
    const QString call = "LineSubtotal(QuoteDetail.AdjustedCharge, QuoteDetail.Units, "
                         "QuoteDetail.Markup, QuoteDetail.Freight)";
    const QString formula = "QuoteDetail.AdjustedCharge * QuoteDetail.Units * (1%1 + "
                            "QuoteDetail.Markup + QuoteDetail.Freight)";
    if (name == "SumOfQuoteDetailsByRevisionAndQuoteDate")
        return sql.replace(call, formula.arg(".0"));
    return sql.replace(call, "CCur(" + formula.arg("") + ")");
}

// Creates the database at `path` with the structure and records of `revision` ("001.000" …
// "009.000").
inline void build(const QString& path, const QString& revision) {
    const int r = revisionNumber(revision);
    // Tables are created before the queries and relations that refer to them. Records follow, and
    // the Info row comes last.
    Database db = Database::Create(path);
    for (const TableDef& t : tablesAt(r))
        db.AppendTableDef(t);
    for (const QString& name : queriesAt(r))
        db.CreateQueryDef(name, storedSql(name));
    // Before 8, RateDetailsGivenClass is created from this inline text; from 8 on it comes from
    // queriesAt through storedSql, and the relations are added.
    if (r < 8)
        db.CreateQueryDef("RateDetailsGivenClass",
                          "PARAMETERS parClass Text; SELECT SubClass, Rate, Type, LastModified "
                          "From Rate WHERE Class = [parClass] ORDER BY SubClass DESC;");
    else
        for (const Relation& rel : TavrinSchema::relations())
            db.AppendRelation(rel);
    fill(db, r);
    // The revision string is stored exactly as given, for example "009.000".
    db.Execute(QStringLiteral("INSERT INTO Info (Revision) VALUES (?)"), {revision});
    db.Close();
}

} // namespace OldQuoteDatabase
