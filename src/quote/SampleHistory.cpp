/*
 * Fills a quote database with a repeatable year of invented work. SampleHistory::Add builds a
 * Writer, which reads the catalogue, rates, vehicles, insurers and the highest stored IDs; adds
 * kClients clients, each with one vehicle; then adds kQuotes quotes with their lines and payments.
 * Every choice comes from one Random with a fixed seed, so the same database, time and GST give
 * the same rows. Each quote draws a repair kind by weight, moves its status forward only as far as
 * its dates stay before now, prices lines from the rates and items read at the start, and records
 * payments to match the status reached. readMasterData must run before addClients, and both before
 * the quotes, because quotes draw from the vehicles that both steps collect.
 */
#include "quote/SampleHistory.h"

#include "core/Currency.h"
#include "core/QuoteCodes.h"
#include "core/QuoteLine.h"
#include "core/QuoteTotals.h"
#include "database/Database.h"
#include "database/RowReader.h"
#include "quote/QuotePayments.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <array>

namespace {

// splitmix64: the same numbers on every platform and compiler.
class Random {
public:
    // Two instances with the same seed give the same sequence of numbers.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The remainder maps a draw to 0 to n-1, and n must be positive. between() includes both ends,
    // e.g. between(2, 5) gives 2, 3, 4 or 5. chance(78) holds for 78 of the 100 values below(100)
    // can give.
    int below(int n) { return int(next() % quint64(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

// One-letter aliases keep the tables short. The first field of an Op is a view and the second an
// item type.
constexpr int E = QuoteView::Estimate;
constexpr int S = QuoteView::Sublet;
constexpr int A = QuoteView::Adjustment;
constexpr int U = QuoteView::Supplementary;
constexpr int P = ItemType::Part;
constexpr int X = ItemType::Extra;
constexpr int L = ItemType::Labour;

// The delivered rate types.
constexpr int Repair = 1;
// lineOf stores these as a labour line's RateTypeID and prices the line by the pair (rate class,
// ID).
constexpr int RemoveAndReplace = 2;
constexpr int Refinishing = 3;

// One line of a kind of repair. Parts and extras name a catalogue item and take its cost, unless
// `cents` is set: then the line is the workshop's own (sublet work, adjustments) at about that
// charge. Labour names the operation and is charged at the quote's rate for its rate type.
struct Op {
    int view;
    int type;
    const char* name;
    // lineOf varies hours for labour; parts and extras use this quantity as it stands.
    double units; // quantity, or hours as quoted most often
    int percent;  // how often the repair has the line
    // Set only for labour; 0 otherwise.
    int rateType = 0;
    // Non-zero means the charge is drawn around this amount; 0 means the Op's name is looked up
    // among the catalogue items.
    qint64 cents = 0;
};

struct RepairKind {
    const char* notes;
    // Compared against the sum of all weights in pickRepair.
    int weight; // how common the repair is
    QList<Op> lines;
    // Found once the job is under way (supplementary view).
    QList<Op> hidden;
};

// The weights add up to 100. Names of parts and extras without cents must match Item names,
// because lineOf finds items by name.
const QList<RepairKind>& repairKinds() {
    static const QList<RepairKind> kinds = {
        {"Front bumper replacement",
         18,
         {{E, P, "Front bumper bar", 1, 100},
          {E, P, "Front bumper clip kit", 1, 92},
          {E, L, "R&R front bumper bar", 2.5, 100, RemoveAndReplace},
          {E, L, "Refinish front bumper bar", 2, 96, Refinishing},
          {E, X, "Paint and materials", 1, 100, 0, 15000},
          {E, X, "Hazardous waste levy", 1, 75},
          {E, P, "Front bumper reinforcement", 1, 45},
          {E, P, "Fog lamp, right", 1, 25},
          {E, P, "Parking sensor", 1, 20},
          {E, L, "Blend left front guard", 1, 55, Refinishing}},
         {{U, P, "Front bumper reinforcement", 1, 100},
          {U, L, "R&R front bumper reinforcement", 1, 100, RemoveAndReplace}}},
        {"Rear bumper replacement",
         14,
         {{E, P, "Rear bumper bar", 1, 100},
          {E, P, "Rear bumper clip kit", 1, 90},
          {E, L, "R&R rear bumper bar", 2, 100, RemoveAndReplace},
          {E, L, "Refinish rear bumper bar", 2, 95, Refinishing},
          {E, X, "Paint and materials", 1, 100, 0, 14000},
          {E, X, "Hazardous waste levy", 1, 70},
          {E, P, "Tail lamp, right", 1, 35},
          {E, P, "Tail lamp, left", 1, 25},
          {E, P, "Parking sensor", 1, 25}},
         {{U, L, "Repair rear body panel", 2, 100, Repair},
          {U, L, "Refinish rear body panel", 1.5, 100, Refinishing}}},
        {"Front end collision",
         10,
         {{E, P, "Front bumper bar", 1, 100},
          {E, P, "Front bumper clip kit", 1, 90},
          {E, P, "Front bumper reinforcement", 1, 85},
          {E, P, "Headlamp assembly, left", 1, 90},
          {E, P, "Headlamp bracket, left", 1, 80},
          {E, P, "Radiator support panel", 1, 75},
          {E, P, "Grille", 1, 70},
          {E, P, "Bonnet", 1, 45},
          {E, P, "Bonnet hinge set", 1, 30},
          {E, L, "R&R front bumper bar", 2.5, 100, RemoveAndReplace},
          {E, L, "R&R radiator support panel", 1.5, 75, RemoveAndReplace},
          {E, L, "Repair left front guard", 3, 70, Repair},
          {E, L, "Refinish front bumper bar", 2, 95, Refinishing},
          {E, L, "Refinish bonnet", 3, 50, Refinishing},
          {E, X, "Paint and materials", 1, 100, 0, 26000},
          {E, X, "Hazardous waste levy", 1, 80},
          {E, X, "Towing", 1, 55},
          {S, X, "Wheel alignment (sublet)", 1, 70, 0, 8900}},
         {{U, P, "Radiator", 1, 100},
          {U, X, "Coolant", 1, 100},
          {U, L, "R&R radiator", 1.5, 100, RemoveAndReplace},
          {U, X, "Air conditioning regas", 1, 60}}},
        {"Left front guard replacement",
         10,
         {{E, P, "Left front guard", 1, 100},
          {E, P, "Guard liner, left front", 1, 80},
          {E, L, "R&R left front guard", 1.8, 100, RemoveAndReplace},
          {E, L, "Refinish left front guard", 2.2, 100, Refinishing},
          {E, L, "Blend left front door", 1, 70, Refinishing},
          {E, X, "Paint and materials", 1, 100, 0, 13000},
          {E, X, "Hazardous waste levy", 1, 70}},
         {{U, L, "Repair left A-pillar", 1.5, 100, Repair}}},
        {"Door dent",
         14,
         {{E, L, "Repair left front door", 3, 100, Repair},
          {E, L, "Refinish left front door", 2.5, 95, Refinishing},
          {E, L, "R&R left front door trim", 0.5, 65, RemoveAndReplace},
          {E, P, "Door trim clip kit", 1, 60},
          {E, P, "Door moulding, left front", 1, 45},
          {E, X, "Paint and materials", 1, 100, 0, 11000},
          {E, X, "Hazardous waste levy", 1, 65},
          {S, X, "Paintless dent removal (sublet)", 1, 15, 0, 15000}},
         {{U, L, "Blend left rear door", 1, 100, Refinishing}}},
        {"Door mirror",
         8,
         {{E, P, "Door mirror, right, power fold", 1, 80},
          {E, P, "Mirror glass, right", 1, 30},
          {E, L, "R&R right door mirror", 0.8, 100, RemoveAndReplace},
          {E, L, "Refinish right mirror cover", 0.5, 60, Refinishing}},
         {}},
        {"Hail damage",
         7,
         {{E, L, "Paintless repair, bonnet (hail)", 4, 100, Repair},
          {E, L, "Paintless repair, roof (hail)", 7, 100, Repair},
          {E, L, "Refinish bonnet", 3, 40, Refinishing},
          {E, P, "Bonnet insulator", 1, 25},
          {E, X, "Paint and materials", 1, 60, 0, 18000},
          {E, X, "Courtesy car, per day", 4, 50}},
         {{U, L, "Paintless repair, boot lid (hail)", 2.5, 100, Repair}}},
        {"Windscreen",
         8,
         {{S, X, "Windscreen replacement (sublet)", 1, 100, 0, 54000},
          {E, L, "R&R windscreen mouldings", 1, 95, RemoveAndReplace},
          {E, P, "Windscreen moulding kit", 1, 95},
          {E, X, "Urethane adhesive kit", 1, 95}},
         {}},
        {"Tailgate and rear lamps",
         6,
         {{E, P, "Tailgate handle", 1, 100},
          {E, L, "R&R tailgate handle", 0.5, 100, RemoveAndReplace},
          {E, P, "Tail lamp, right", 1, 60},
          {E, P, "Tail lamp, left", 1, 45},
          {E, L, "R&R tail lamp", 0.5, 75, RemoveAndReplace},
          {E, L, "Repair tailgate", 2, 50, Repair},
          {E, L, "Refinish tailgate", 2, 45, Refinishing}},
         {}},
        {"Tyres and wheel alignment",
         5,
         {{E, P, "Tyre 205/55R16", 2, 100},
          {E, X, "Tyre disposal", 2, 100},
          {E, X, "Wheel alignment", 1, 85}},
         {}},
    };
    return kinds;
}

// Lines that any job may carry.
const QList<Op>& extras() {
    // About 12% of quotes get one of these lines, each equally likely.
    static const QList<Op> lines = {
        {E, X, "Stripes and decals", 1, 100},
        {E, X, "Towing", 1, 100},
        {E, X, "Courtesy car, per day", 3, 100},
        {E, L, "Clean and detail", 1, 100, Repair},
    };
    return lines;
}

constexpr std::array<const char*, 24> kFirstNames = {
    "Adam",   "Bianca", "Connor", "Deepa", "Elliot", "Fiona", "George", "Hannah",
    "Isaac",  "Jasmin", "Kieran", "Leah",  "Marcus", "Nadia", "Oscar",  "Phoebe",
    "Reuben", "Sienna", "Tom",    "Vera",  "Will",   "Zara",  "Felix",  "Ruby"};
constexpr std::array<const char*, 24> kLastNames = {
    "Archer", "Bell",   "Cho",  "Dunn",  "Ellis",   "Foster", "Grant",  "Hughes",
    "Ingram", "Jensen", "Khan", "Lowe",  "Morgan",  "Nash",   "Ortega", "Price",
    "Reid",   "Singh",  "Tran", "Upton", "Vaughan", "Walsh",  "Young",  "Zhang"};
constexpr std::array<const char*, 8> kSuburbs = {"Wagga Wagga", "Junee",    "Temora", "Lockhart",
                                                 "Coolamon",    "Gundagai", "Tumut",  "Narrandera"};
constexpr std::array<const char*, 8> kPostcodes = {"2650", "2663", "2666", "2656",
                                                   "2701", "2722", "2720", "2700"};
constexpr std::array<const char*, 8> kColours = {"White", "Silver", "Graphite Grey", "Black",
                                                 "Red",   "Blue",   "Bronze",        "Green"};
constexpr std::array<const char*, 6> kAssessors = {"R. Hendricks", "J. Moana",  "L. Petrakis",
                                                   "C. Whitlam",   "M. Okafor", "S. Lindqvist"};

struct LostReason {
    const char* name;
    int insuredWeight;
    int ownWeight;
};
// Each weight column adds up to 100. A weight of 0 means a reason is never drawn for that kind of
// job: a private job is never lost to an insurer or a write-off.
constexpr std::array<LostReason, 5> kLostReasons = {{
    {"Price", 20, 45},
    {"Insurer chose another repairer", 40, 0},
    {"Customer did not proceed", 15, 40},
    {"Written off", 20, 0},
    {"Other", 5, 15},
}};

// What readMasterData keeps of an Item row, found by the item's Name.
struct CatalogueEntry {
    qint32 id = 0;
    Currency cost;
};

struct Vehicle {
    qint32 id = 0;
    // Empty for a private vehicle; addQuote treats any other value as insured.
    QString insurer;
};

class Writer {
public:
    // m_today is taken from now once, so every date comparison in the run uses the same day.
    Writer(Database& db, const QDateTime& now, float gst)
        : m_db(db), m_now(now), m_today(now.date()), m_gst(gst), m_random(0x7A5720260001ull) {}

    void run() {
        readMasterData();
        addClients();
        for (int i = 0; i < SampleHistory::kQuotes; ++i)
            addQuote(i);
    }

private:
    // Column 0 of the first row, or 0 when there is no row. Used for counts and for the highest
    // IDs that new rows continue from.
    qint64 maxOf(const QString& sql) {
        RowReader row = m_db.ReadRows(sql);
        return row.next() ? row.integer(0) : 0;
    }

    void readMasterData() {
        // Keyed by name, so a later item with the same name replaces an earlier one.
        for (RowReader rows = m_db.ReadRows(QStringLiteral("SELECT ItemID, Name, CostPerUnit "
                                                           "FROM Item"));
             rows.next();)
            m_items.insert(rows.text(1), {qint32(rows.integer(0)), rows.currency(2)});
        for (RowReader rows =
                 m_db.ReadRows(QStringLiteral("SELECT Class, RateTypeID, Rate FROM Rate"));
             rows.next();)
            m_rates.insert({rows.text(0), int(rows.integer(1))}, rows.currency(2));
        // Existing vehicles stay candidates for new quotes alongside the ones addClients adds.
        for (RowReader rows = m_db.ReadRows(
                 QStringLiteral("SELECT VehicleID, Insurer FROM Vehicle ORDER BY VehicleID"));
             rows.next();)
            m_vehicles.append({qint32(rows.integer(0)), rows.text(1)});
        for (RowReader rows =
                 m_db.ReadRows(QStringLiteral("SELECT Name FROM Insurer ORDER BY InsurerID"));
             rows.next();)
            m_insurers.append(rows.text(0));
        // EmployeeID is drawn from 1 to this count.
        m_employees = int(maxOf(QStringLiteral("SELECT Count(*) FROM Employee")));
        m_vehicleTypes = int(maxOf(QStringLiteral("SELECT Count(*) FROM VehicleType")));
        // New quote and line IDs continue from the highest stored and are incremented before each
        // insert.
        m_quoteId = qint32(maxOf(QStringLiteral("SELECT Max(QuoteID) FROM Quote")));
        m_lineId = qint32(maxOf(QStringLiteral("SELECT Max(QuoteDetailID) FROM QuoteDetail")));
    }

    void addClients() {
        qint32 clientId = qint32(maxOf(QStringLiteral("SELECT Max(ClientID) FROM Client")));
        qint32 vehicleId = qint32(maxOf(QStringLiteral("SELECT Max(VehicleID) FROM Vehicle")));
        for (int j = 0; j < SampleHistory::kClients; ++j) {
            // The last-name index jumps by 5 after each full cycle of 24 first names. j = 0 and j
            // = 24 share a first name but take last names 0 and 5 ((5 + 168) mod 24).
            const QString first = QString::fromLatin1(kFirstNames[size_t(j) % kFirstNames.size()]);
            const QString last =
                QString::fromLatin1(kLastNames[size_t(j / 24 * 5 + j * 7) % kLastNames.size()]);
            // Suburb and postcode share one index so each address gets a matching pair. Stepping
            // by 5 through 8 entries visits all 8, since 5 and 8 share no factor.
            const size_t place = size_t(j * 5) % kSuburbs.size();
            ++clientId;
            // Client j gets Ms when j mod 3 is 1 and Mr otherwise. The street number is 2 + 3j,
            // the street takes the last name at j + 5, and the email is first.last in lower case.
            m_db.Execute(
                QStringLiteral("INSERT INTO Client (ClientID, Title, ContactFirstName, "
                               "ContactLastName, BillingAddress, City, PostalCode, PhoneNumber, "
                               "EmailAddress, Selected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {clientId, j % 3 == 1 ? QStringLiteral("Ms") : QStringLiteral("Mr"), first, last,
                 QStringLiteral("%1 %2 Street")
                     .arg(2 + j * 3)
                     .arg(QString::fromLatin1(kLastNames[size_t(j + 5) % 24])),
                 QString::fromLatin1(kSuburbs[place]), QString::fromLatin1(kPostcodes[place]),
                 QStringLiteral("04%1 555 %2").arg(10 + j % 80).arg(200 + j * 7),
                 QStringLiteral("%1.%2@example.com").arg(first.toLower(), last.toLower()), false});
            // Most of the workshop's work is insurance work.
            const QString insurer = m_random.chance(60)
                                        ? m_insurers.value(m_random.below(int(m_insurers.size())))
                                        : QString();
            // Each client gets exactly one vehicle, and both IDs continue from the highest stored.
            ++vehicleId;
            // The plate's letters step through the alphabet at different strides; j = 1 gives D,
            // F, O and 107, i.e. DFO-107. The vehicle type cycles through IDs 1 to m_vehicleTypes.
            m_db.Execute(
                QStringLiteral("INSERT INTO Vehicle (VehicleID, ClientID, VehicleTypeID, Plate, "
                               "Colour, Chassis, Insurer, Selected) VALUES (?, ?, ?, ?, ?, ?, ?, "
                               "?)"),
                {vehicleId, clientId, j % m_vehicleTypes + 1,
                 QStringLiteral("%1%2%3-%4")
                     .arg(QChar('C' + j % 23))
                     .arg(QChar('A' + (j * 5) % 26))
                     .arg(QChar('D' + (j * 11) % 22))
                     .arg(100 + j * 7 % 900),
                 QString::fromLatin1(kColours[size_t(j * 3) % kColours.size()]),
                 QStringLiteral("JTNKU3JE%1").arg(600200 + j * 1301), insurer, false});
            // Added to the list so addQuote can pick the new vehicles along with the existing
            // ones.
            m_vehicles.append({vehicleId, insurer});
        }
    }

    // Weighted draw: subtract each weight until the remainder falls inside one. A draw of 20
    // passes the first kind (18), leaves 2, and returns the second kind because 2 < 14. The loop
    // returns before the end whenever the draw is below the total.
    const RepairKind& pickRepair() {
        int total = 0;
        for (const RepairKind& kind : repairKinds())
            total += kind.weight;
        int at = m_random.below(total);
        for (const RepairKind& kind : repairKinds()) {
            if (at < kind.weight)
                return kind;
            at -= kind.weight;
        }
        return repairKinds().first();
    }

    // Hours as an estimator quotes them: near the usual, in tenths.
    float hours(double usual) {
        // The factor is 0.8, 0.9, 1.0, 1.1 or 1.2. A usual 2 with factor 1.1 gives 2.2 hours, and
        // the 0.1 floor keeps a short job from rounding down to no time.
        const double factor = 0.8 + 0.1 * m_random.between(0, 4);
        return float(qMax(0.1, qRound(usual * factor * 10) / 10.0));
    }

    QuoteLine lineOf(const Op& op, qint32 quoteId, const QString& rateClass) {
        QuoteLine line;
        // The ID is used up even for lines dropped later, such as a removed betterment line, so
        // QuoteDetailIDs can have gaps.
        line.quoteDetailId = ++m_lineId;
        line.quoteId = quoteId;
        line.name = QString::fromLatin1(op.name);
        line.type = op.type;
        // The Op's view is stored in the line's Revision field.
        line.revision = op.view;
        if (op.type == L) {
            // A labour line has no item; a part or extra no rate type.
            line.units = hours(op.units);
            line.rateTypeId = op.rateType;
            // A missing (class, type) pair gives a default Currency, so the line is written at
            // that default charge and the run goes on.
            line.adjustedCharge = m_rates.value({rateClass, op.rateType});
            return line;
        }
        line.units = float(op.units);
        line.rateTypeId = -1;
        if (op.cents != 0) {
            // The workshop's own charge, in whole five dollars around the usual.
            const qint64 fives = op.cents / 500;
            // With 15000 cents, fives is 30, the draw is 21 to 39, and the charge is $105 to $195
            // in steps of $5.
            line.adjustedCharge = Currency::fromCents(
                500 * m_random.between(int(fives * 7 / 10), int(fives * 13 / 10)));
            return line;
        }
        // A name that is not among the items gives a default entry: ID 0 and a default cost.
        const CatalogueEntry item = m_items.value(line.name);
        line.itemId = item.id;
        line.adjustedCharge = item.cost;
        if (op.type == P) {
            // Mostly genuine parts; the markups of the delivered database.
            const int kind = m_random.below(100);
            // 78 of 100 draws are New, 15 NonGenuine and 7 SecondHand; the markup follows the
            // attribute.
            line.attrib = kind < 78   ? PartAttrib::New
                          : kind < 93 ? PartAttrib::NonGenuine
                                      : PartAttrib::SecondHand;
            line.markup = line.attrib == PartAttrib::New          ? 0.25f
                          : line.attrib == PartAttrib::NonGenuine ? 0.20f
                                                                  : 0.15f;
            // 40% of parts carry a freight of 0.05.
            line.freight = m_random.chance(40) ? 0.05f : 0.0f;
        }
        return line;
    }

    // The values follow m_lineFields, which lists the INSERT's columns in the same order, and the
    // trailing false fills Updated. A new column must be added to both.
    void writeLine(const QuoteLine& line) {
        QVariantList values;
        for (const QString& field : m_lineFields)
            values.append(QuoteLineValue(line, field));
        values.append(false);
        m_db.Execute(m_insertLine, values);
    }

    void pay(qint32 quoteId, Currency amount, const QDate& day, int method, int payer,
             const QString& reference) {
        // Zero or negative amounts write no row, e.g. a private job's zero excess.
        if (amount <= Currency())
            return;
        m_db.Execute(
            QStringLiteral("INSERT INTO Payment (QuoteID, Amount, PaymentDate, Method, "
                           "Payer, Reference) VALUES (?, ?, ?, ?, ?, ?)"),
            {quoteId, QVariant::fromValue(amount), day.startOfDay(), method, payer, reference});
    }

    // A working hour of the day, not past now.
    QDateTime at(const QDate& day) {
        // The hour is 8 to 16 and the minute 0, 15, 30 or 45, capped at m_now so that a job dated
        // today never lies ahead of now.
        return qMin(QDateTime(day, QTime(m_random.between(8, 16), 15 * m_random.below(4))), m_now);
    }
    // A day `days` after `from`, not before it.
    QDateTime later(const QDateTime& from, int days) {
        // The qMax keeps each step of a job no earlier than the one before, even when at() picks
        // an earlier hour on the same day or is capped to now.
        return qMax(from, at(from.date().addDays(days)));
    }

    void addQuote(int i) {
        const qint32 quoteId = ++m_quoteId;
        // Spread over the year, the newest last; the times of a working day.
        const int daysBack = 365 - (i * 365) / SampleHistory::kQuotes - m_random.below(2);
        const QDateTime quoted = at(m_today.addDays(-qMax(0, daysBack)));
        const Vehicle& vehicle = m_vehicles[m_random.below(int(m_vehicles.size()))];
        const bool insured = !vehicle.insurer.isEmpty();
        // Insured vehicles always quote at Insurance rates; private jobs are Standard 70% of the
        // time and Fleet otherwise.
        QString rateClass = insured               ? QStringLiteral("Insurance")
                            : m_random.chance(70) ? QStringLiteral("Standard")
                                                  : QStringLiteral("Fleet");
        const RepairKind& repair = pickRepair();

        // What became of it.
        int status = JobStatus::Quoted;
        QDateTime authDate, invoiceDate, paidDate, lostDate;
        QString lostReason;
        // Insured jobs go ahead 78% of the time and private ones 60%.
        const bool goesAhead = m_random.chance(insured ? 78 : 60);
        const int authLag = insured ? m_random.between(2, 18) : m_random.between(0, 7);
        const bool supplement = !repair.hidden.isEmpty() && m_random.chance(40);
        // A job that goes ahead but whose authorisation day would fall after today stays Quoted,
        // neither authorised nor lost.
        if (goesAhead && quoted.date().addDays(authLag) <= m_today) {
            status = JobStatus::Authorised;
            authDate = later(quoted, authLag);
            // Some jobs wait for their parts.
            const int repairDays = m_random.between(4, 24) + (supplement ? 6 : 0) +
                                   (m_random.chance(15) ? m_random.between(15, 45) : 0);
            if (authDate.date().addDays(repairDays) <= m_today) {
                status = JobStatus::Invoiced;
                invoiceDate = later(authDate, repairDays);
                // 8% of jobs pay 60 to 130 days late; otherwise insurers take 7 to 45 days and
                // owners 0 to 21.
                const int payLag = m_random.chance(8) ? m_random.between(60, 130)
                                   : insured          ? m_random.between(7, 45)
                                                      : m_random.between(0, 21);
                if (invoiceDate.date().addDays(payLag) <= m_today) {
                    status = JobStatus::Paid;
                    paidDate = later(invoiceDate, payLag);
                }
            }
        } else if (!goesAhead) {
            const int age = int(quoted.date().daysTo(m_today));
            // Only quotes more than 40 days old can be lost, 65% of them. The loss falls 30 days
            // after quoting up to the smaller of the age and 75, so the range is never empty.
            if (age > 40 && m_random.chance(65)) {
                lostDate = later(quoted, m_random.between(30, qMin(age, 75)));
                lostReason = pickLostReason(insured);
            }
        }

        // The lines: the repair's own, now and then another, and what turned up once the job
        // was under way.
        QList<QuoteLine> lines;
        // Each Op is included with its own percent, drawn separately.
        for (const Op& op : repair.lines)
            if (m_random.chance(op.percent))
                lines.append(lineOf(op, quoteId, rateClass));
        if (m_random.chance(12))
            lines.append(
                lineOf(extras()[m_random.below(int(extras().size()))], quoteId, rateClass));
        // supplement was drawn before the status so that repairDays could add 6 days; its lines
        // are written only for jobs that got past Quoted.
        const bool hasSupplement = supplement && status != JobStatus::Quoted;
        if (hasSupplement)
            for (const Op& op : repair.hidden)
                if (m_random.chance(op.percent))
                    lines.append(lineOf(op, quoteId, rateClass));
        // A betterment adjustment on 10% of insured jobs: 6000 cents gives 12 fives, drawn 8 to
        // 15, i.e. $40 to $75.
        if (insured && m_random.chance(10))
            lines.append(lineOf({A, X, "Betterment", 1, 100, 0, 6000}, quoteId, rateClass));

        // A job that costs little more than the excess is not claimed: the owner pays it at the
        // workshop's own rates.
        Currency excess =
            insured ? Currency::fromCents(100 * std::array{400, 500, 500, 650, 750,
                                                           1000}[size_t(m_random.below(6))])
                    : Currency();
        // The excess is $400, $500 (twice as likely), $650, $750 or $1000. An insured job whose
        // estimate, with no discount or excess, is below excess + $300 is not claimed: e.g. $750
        // against a $500 excess falls under $800 and is paid privately.
        bool claim = insured;
        if (insured &&
            QuoteTotals::calculate(lines, QuoteView::Estimate, {}, m_gst, {}, {}).grandTotal <
                excess + Currency::fromCents(30000)) {
            claim = false;
            excess = Currency();
            // Adjustment lines belong only to claims. Labour is repriced at Standard rates because
            // the owner pays; the other lines keep their charges.
            lines.removeIf([](const QuoteLine& line) { return line.revision == A; });
            rateClass = QStringLiteral("Standard");
            for (QuoteLine& line : lines)
                if (line.type == L)
                    line.adjustedCharge = m_rates.value({rateClass, line.rateTypeId});
        }
        // Now and then a private job of some size gets a discount.
        Currency discount;
        // Only unclaimed jobs over $600 can get the $50 or $100 discount, 10% of them.
        if (!claim && m_random.chance(10) &&
            QuoteTotals::calculate(lines, QuoteView::Estimate, {}, m_gst, {}, {}).grandTotal >
                Currency::fromCents(60000))
            discount = Currency::fromCents(m_random.chance(50) ? 5000 : 10000);
        // Modified half an hour after quoting, capped at now; a supplement moves it to a day after
        // authorisation.
        QDateTime modified = qMin(quoted.addSecs(1800), m_now);
        if (hasSupplement)
            modified = later(authDate, 1);

        // Used only to pick assessors: the claims of one insurer share the assessors at positions
        // 2 × insurer and 2 × insurer + 1, wrapping over the six.
        const int insurer = claim ? int(m_insurers.indexOf(vehicle.insurer)) : 0;
        // Revision is 1 with a supplement. The requested completion is 10 days after
        // authorisation, and the claim number joins the last two digits of the quote's year with
        // 5000 + 13i, e.g. 5039 for i = 3.
        m_db.Execute(
            QStringLiteral("INSERT INTO Quote (QuoteID, VehicleID, EmployeeID, [Date], Revision, "
                           "Status, AuthDate, InvoiceDate, PaidDate, LastModifiedDate, "
                           "RequestedCompletionDate, RateClass, Assessor, ClaimNo, Excess, "
                           "Discount, InvoiceNotes, LostReason, LostDate) VALUES (?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {quoteId, vehicle.id, m_random.between(1, m_employees), quoted, hasSupplement ? 1 : 0,
             status, orNull(authDate), orNull(invoiceDate), orNull(paidDate), modified,
             authDate.isValid() ? QVariant(authDate.date().addDays(10).startOfDay()) : QVariant(),
             rateClass,
             claim ? QString::fromLatin1(
                         kAssessors[size_t(insurer * 2 + m_random.below(2)) % kAssessors.size()])
                   : QString(),
             claim ? QStringLiteral("CLM-%1-%2").arg(quoted.date().year() % 100).arg(5000 + i * 13)
                   : QString(),
             QVariant::fromValue(excess), QVariant::fromValue(discount),
             QString::fromLatin1(repair.notes) + QLatin1Char('.'),
             lostReason.isEmpty() ? QVariant() : QVariant(lostReason), orNull(lostDate)});
        for (const QuoteLine& line : lines)
            writeLine(line);

        // Quotes that were never authorised get no payments.
        if (status == JobStatus::Quoted)
            return;
        // Unlike the earlier checks, these totals include the final discount and excess, so the
        // amount owed matches the quote as written.
        const QuoteTotals totals =
            QuoteTotals::calculate(lines, QuoteView::Estimate, {}, m_gst, discount, excess);
        addPayments(quoteId, status, claim, excess, QuotePayments::amountOwed(totals, excess),
                    authDate.date(), invoiceDate.date(), paidDate.date());
    }

    // Paid jobs are paid to the cent: an insurance job by the owner's excess and the insurer's
    // remittance, a private one by the owner (now and then with a deposit). Of the jobs still
    // owed, most insurance jobs have the excess paid and some private ones a deposit.
    void addPayments(qint32 quoteId, int status, bool insured, Currency excess, Currency owed,
                     const QDate& authorised, const QDate& invoiced, const QDate& paid) {
        const QString number = QString::number(quoteId);
        // Here `insured` receives addQuote's claim flag, and a claimed job owing no more than
        // excess + $200 is paid as a private one.
        const bool claim = insured && owed > excess + Currency::fromCents(20000);
        if (status == JobStatus::Paid) {
            if (claim) {
                pay(quoteId, excess, invoiced, Payment::Card, Payment::Owner,
                    QStringLiteral("Excess"));
                pay(quoteId, owed - excess, paid, Payment::InsurerRemittance, Payment::Insurer,
                    QStringLiteral("REM-") + number);
                return;
            }
            Currency deposit;
            if (m_random.chance(25)) {
                // The deposit is $200 to $500 in whole hundreds, capped at $1 under owed, and the
                // final payment covers the rest to the cent.
                deposit = qMin(Currency::fromCents(100 * m_random.between(2, 5) * 100),
                               owed - Currency::fromCents(100));
                pay(quoteId, deposit, authorised, Payment::Cash, Payment::Owner,
                    QStringLiteral("Deposit"));
            }
            // Card, bank transfer and cheque are equally likely; cheques are numbered 400 +
            // quoteId.
            const int method = std::array{Payment::Card, Payment::BankTransfer,
                                          Payment::Cheque}[size_t(m_random.below(3))];
            pay(quoteId, owed - deposit, paid, method, Payment::Owner,
                method == Payment::Cheque ? QStringLiteral("Chq %1").arg(400 + quoteId)
                                          : QStringLiteral("Receipt %1").arg(number));
            return;
        }
        // 70% of invoiced claims have the excess paid on the day of the invoice and nothing more.
        if (claim && status == JobStatus::Invoiced && m_random.chance(70)) {
            pay(quoteId, excess, invoiced, Payment::Card, Payment::Owner, QStringLiteral("Excess"));
            return;
        }
        // Private jobs not yet paid get a deposit of up to $300 on the day of authorisation: 30%
        // of invoiced jobs, 20% of authorised ones.
        if (!insured && m_random.chance(status == JobStatus::Invoiced ? 30 : 20))
            pay(quoteId, qMin(Currency::fromCents(30000), owed - Currency::fromCents(100)),
                authorised, Payment::Cash, Payment::Owner, QStringLiteral("Deposit"));
    }

    // Same weighted draw as pickRepair over the column for the job's kind. For an insured job, a
    // draw of 55 passes Price (20), leaves 35, and returns the insurer reason because 35 < 40.
    QString pickLostReason(bool insured) {
        int total = 0;
        for (const LostReason& r : kLostReasons)
            total += insured ? r.insuredWeight : r.ownWeight;
        int at = m_random.below(total);
        for (const LostReason& r : kLostReasons) {
            const int weight = insured ? r.insuredWeight : r.ownWeight;
            if (at < weight)
                return QString::fromLatin1(r.name);
            at -= weight;
        }
        return QString::fromLatin1(kLostReasons.back().name);
    }

    // An unset date becomes a null QVariant, so its column is stored as NULL.
    static QVariant orNull(const QDateTime& when) {
        return when.isValid() ? QVariant(when) : QVariant();
    }

    // The line fields written, in order, then Updated.
    const QStringList m_lineFields = {
        QStringLiteral("QuoteDetailID"),  QStringLiteral("QuoteID"), QStringLiteral("ItemID"),
        QStringLiteral("Name"),           QStringLiteral("Type"),    QStringLiteral("Revision"),
        QStringLiteral("AdjustedCharge"), QStringLiteral("Units"),   QStringLiteral("Markup"),
        QStringLiteral("Freight"),        QStringLiteral("Attrib"),  QStringLiteral("RateTypeID")};
    // Its column order must match m_lineFields, with Updated last.
    const QString m_insertLine = QStringLiteral(
        "INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, ItemID, Name, Type, Revision, "
        "AdjustedCharge, Units, Markup, Freight, Attrib, RateTypeID, Updated) VALUES (?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?)");

    Database& m_db;
    QDateTime m_now;
    QDate m_today;
    float m_gst;
    Random m_random;
    // Filled once by readMasterData. lineOf and the repricing in addQuote read these, so items or
    // rates added later in a run are not seen.
    QHash<QString, CatalogueEntry> m_items;
    QHash<QPair<QString, int>, Currency> m_rates;
    QList<Vehicle> m_vehicles;
    // Positions in this list give the insurer index used to pick assessors.
    QStringList m_insurers;
    // Overwritten by the counts read in readMasterData.
    int m_employees = 1;
    int m_vehicleTypes = 1;
    qint32 m_quoteId = 0;
    qint32 m_lineId = 0;
};

} // namespace

namespace SampleHistory {

// Each call makes a new Writer, so the random sequence starts again from the same seed.
void Add(Database& db, const QDateTime& now, float gstPercent) {
    Writer(db, now, gstPercent).run();
}

} // namespace SampleHistory
