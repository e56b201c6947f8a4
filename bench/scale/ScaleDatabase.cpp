/*
 * Builds a large SQLite workshop file for benchmarks, once per seed and format, and returns its
 * path. CachedPath hands back a kept file when one exists. Otherwise Build creates the delivered
 * schema, upgrades it, and runs FillScript's statements inside one transaction under a temporary
 * name. Only after every statement succeeds is the file renamed into place. FillScript writes
 * every row in SQL from counting series and picks names and numbers with a hash of the row number,
 * so the same seed gives the same contents. Quote dates spread evenly over the ten years, each at
 * a working hour from 8 to 16.
 */
#include "ScaleDatabase.h"

#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "database/TavrinUpgrade.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>

namespace ScaleDatabase {

namespace {

// Feeds both the row hash and the kept file's name, so a different seed builds and keeps a
// separate file.
constexpr qint64 kSeed = 20161;
// Raised whenever the rows written below change, so that an older kept file is not used.
constexpr int kFormat = 1;
// Days from 1899-12-30 (the stored date's origin) to 1 January of the first year.
constexpr int kFirstDay = 42370;
// Ten years from 2016 are 3650 days plus the leap days of 2016, 2020 and 2024.
constexpr int kDays = 3653;

// A repeatable pseudo-random number of 22 bits for row i: the high bits of a multiplicative
// hash. Modulo is written "% " throughout so that QString::arg() leaves it alone.
const QString kHash = QStringLiteral("(((i + %1) * 2654435761) % 4294967296 / 1024)").arg(kSeed);

// Element `index` of a JSON list of names.
QString Pick(const char* list, const QString& index) {
    // The index is an SQL expression, so the choice is made per row. With `i % 20` and i = 3 the
    // path is '$[3]', the fourth name.
    return QStringLiteral("json_extract('[%1]', '$[' || (%2) || ']')")
        .arg(QString::fromLatin1(list), index);
}

// Forty names, matching the `% 40` indexes below. The doubled quote is an escaped apostrophe
// inside the single-quoted literal that Pick builds.
const char* const kLastNames =
    R"("Smith","Jones","Brown","Taylor","Wilson","Nguyen","O''Brien","Walker","White","Martin",)"
    R"("Anderson","Thompson","Thomas","Lee","Harris","Ryan","Robinson","Kelly","King","Davis",)"
    R"("Wright","Evans","Roberts","Green","Hall","Wood","Jackson","Clarke","Patel","Khan",)"
    R"("Lewis","James","Phillips","Mitchell","Campbell","Young","Allen","Scott","Baker","Hughes")";
// Twenty names, matching the `% 20` indexes below.
const char* const kFirstNames =
    R"("Jack","Olivia","Noah","Charlotte","William","Amelia","Oliver","Isla","James","Mia",)"
    R"("Thomas","Ava","Lucas","Grace","Henry","Chloe","Leo","Emily","Ethan","Zoe")";
// Twenty makes, matching `i % 20` in the vehicle types.
const char* const kMakes =
    R"("Toyota","Holden","Ford","Mazda","Hyundai","Mitsubishi","Nissan","Kia","Volkswagen",)"
    R"("Subaru","Honda","Suzuki","BMW","Audi","Mercedes-Benz","Isuzu","Jeep","Renault",)"
    R"("Peugeot","Volvo")";

// Rows 1..count as s(i).
QString Series(int count) {
    // Each fill statement starts with this CTE, so a single INSERT ... SELECT writes all of a
    // table's rows.
    return QStringLiteral(
               "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
        .arg(count);
}

QStringList FillScript() {
    const QString& h = kHash;
    QStringList script;
    // Years come out as 1990 to 2024, and models change every twenty types.
    script << Series(kVehicleTypes) +
                  QStringLiteral("INSERT INTO VehicleType (VehicleTypeID, Make, Model, [Year], "
                                 "Body) SELECT i, %1, 'Model ' || (i / 20), CAST(1990 + %2 % 35 "
                                 "AS TEXT), CASE %2 % 4 WHEN 0 THEN 'Sedan' WHEN 1 THEN 'Hatch' "
                                 "WHEN 2 THEN 'Wagon' ELSE 'Ute' END FROM s")
                      .arg(Pick(kMakes, QStringLiteral("i % 20")), h);
    script << Series(kEmployees) +
                  QStringLiteral("INSERT INTO Employee (EmployeeID, FirstName, LastName, Initials, "
                                 "Selected) SELECT i, %1, %2, 'E' || i, 0 FROM s")
                      .arg(Pick(kFirstNames, QStringLiteral("i % 20")),
                           Pick(kLastNames, QStringLiteral("i % 40")));
    // Postal codes fall in 6000 to 6199. The phone keeps the last seven characters of the
    // zero-padded hash, so 5160 becomes '08 90005160'.
    script << Series(kClients) +
                  QStringLiteral("INSERT INTO Client (ClientID, ContactFirstName, ContactLastName, "
                                 "BillingAddress, City, PostalCode, PhoneNumber, EmailAddress, "
                                 "Selected) SELECT i, %1, %2, (%3 % 400 + 1) || ' High Street', "
                                 "'Perth', CAST(6000 + %3 % 200 AS TEXT), '08 9' || "
                                 "substr('000000' || (%3 % 10000000), -7), '', 0 FROM s")
                      .arg(Pick(kFirstNames, QStringLiteral("(%1 / 40) % 20").arg(h)),
                           Pick(kLastNames, QStringLiteral("%1 % 40").arg(h)), h);
    // Each .arg fills the lowest remaining placeholder, so h must go first; its own '% ' is never
    // read as one. Plates are three letters from the hash's base-26 digits, then i % 1000 padded
    // to three digits. The chassis of i = 12345 is 'CH00012345'.
    script << Series(kVehicles) +
                  QStringLiteral("INSERT INTO Vehicle (VehicleID, ClientID, VehicleTypeID, Plate, "
                                 "Colour, Chassis, Selected) SELECT i, 1 + %1 % %2, 1 + (%1 / 7) "
                                 "% %3, char(65 + %1 % 26, 65 + (%1 / 26) % 26, 65 + (%1 / 676) "
                                 "% 26) || substr('00' || (i % 1000), -3), CASE %1 % 3 WHEN 0 "
                                 "THEN 'White' WHEN 1 THEN 'Silver' ELSE 'Blue' END, 'CH' || "
                                 "substr('0000000' || i, -8), 0 FROM s")
                      .arg(h)
                      .arg(kClients)
                      .arg(kVehicleTypes);
    // Quotes in date order over the ten years; all but the last two thousand are paid.
    script << Series(kQuotes) +
                  QStringLiteral(
                      "INSERT INTO Quote (QuoteID, VehicleID, EmployeeID, [Date], Revision, "
                      "Status, AuthDate, InvoiceDate, PaidDate, LastModifiedDate) SELECT i, "
                      "d.v, d.e, d.day, 0, d.status, CASE WHEN d.status >= 1 THEN d.day + 2 "
                      "END, CASE WHEN d.status >= 2 THEN d.day + 9 END, CASE WHEN d.status >= 3 "
                      "THEN d.day + 20 END, d.day FROM (SELECT i, 1 + %1 % %2 AS v, 1 + %1 % "
                      "%3 AS e, %4 + (i - 1) * %5.0 / %6 + (8 + %1 % 9) / 24.0 AS day, CASE WHEN "
                      "i <= %6 - 2000 THEN 3 ELSE %1 % 4 END AS status FROM s) AS d")
                      .arg(h)
                      .arg(kVehicles)
                      .arg(kEmployees)
                      .arg(kFirstDay)
                      .arg(kDays)
                      .arg(kQuotes);
    // Parts, extras and labour; most lines in the quoted view, some in the other two.
    script << Series(kQuotes * kLinesPerQuote) +
                  QStringLiteral(
                      "INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, Type, Name, "
                      "Units, AdjustedCharge, Markup, Freight, Attrib, RateTypeID, "
                      "SectionPrintNumber, SectionPrintText, Updated) SELECT i, 1 + (i - 1) / "
                      "%1, CASE WHEN %2 % 10 < 8 THEN 0 ELSE %2 % 3 END, %2 % 3, CASE %2 % 3 "
                      "WHEN 0 THEN 'Part ' WHEN 1 THEN 'Extra ' ELSE 'Labour ' END || (%2 % "
                      "5000), 1 + %2 % 4, (1000 + %2 % 50000) * 100, 0.25, 0.05, 0, CASE WHEN "
                      "%2 % 3 = 2 THEN 1 + %2 % 3 ELSE -1 END, -1, '', 0 FROM s")
                      .arg(kLinesPerQuote)
                      .arg(h);
    // Statements run in this order, parents before children: vehicles refer to clients and types,
    // quotes to vehicles and employees, and lines to quotes, with ten consecutive lines per quote.
    return script;
}

void Build(const QString& path) {
    // Clears a partial file left by an earlier run that stopped midway.
    QFile::remove(path);
    QString error;
    if (!CreateDeliveredTavrinDatabase(path, &error))
        qFatal("%s", qPrintable(error));
    Database db = Database::Open(path);
    // The schema is brought up to the current revision before any rows go in, so the fill writes
    // into the upgraded tables.
    const TavrinUpgradeResult upgraded =
        UpgradeTavrinDatabase(db, ReadTavrinRevision(db), nullptr, {});
    if (!upgraded.ok())
        qFatal("%s", qPrintable(upgraded.error.description()));
    sqlite3* handle = db.connection()->handle();
    QStringList script = FillScript();
    // A file that is only kept once it is whole needs no syncing on the way.
    script.prepend(QStringLiteral("BEGIN"));
    script.prepend(QStringLiteral("PRAGMA cache_size = -131072"));
    // Prepending in reverse leaves the order synchronous, cache size, BEGIN. A negative cache_size
    // counts KiB, here 128 MiB.
    script.prepend(QStringLiteral("PRAGMA synchronous = OFF"));
    script << QStringLiteral("COMMIT");
    for (const QString& statement : script) {
        char* message = nullptr;
        // Any failing statement stops the program with SQLite's message and the statement's text.
        if (sqlite3_exec(handle, statement.toUtf8().constData(), nullptr, nullptr, &message) !=
            SQLITE_OK)
            qFatal("%s\n%s", message, qPrintable(statement));
    }
    // The connection is closed before CachedPath renames the file.
    db.Close();
}

} // namespace

QString CachedPath() {
    const QString path = QDir(QStringLiteral(TAVRIN_SCALE_CACHE_DIR))
                             .filePath(QStringLiteral("scale-%1-%2.mdb").arg(kSeed).arg(kFormat));
    // A file at this name is used as it is, because only a finished build is ever renamed to it.
    if (QFile::exists(path))
        return path;
    QElapsedTimer timer;
    timer.start();
    // Building under another name means a run that stops midway never leaves a file that the check
    // above would take for a whole one.
    const QString building = path + QStringLiteral(".building");
    Build(building);
    if (!QFile::rename(building, path))
        qFatal("cannot keep %s", qPrintable(path));
    // Nanoseconds divided by 1e9 give seconds, printed to one decimal place.
    std::printf("built %s in %.1f s\n", qPrintable(path), timer.nsecsElapsed() / 1e9);
    return path;
}

} // namespace ScaleDatabase
