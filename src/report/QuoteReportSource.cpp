/*
 * Builds the data that quote reports print from: template values and a spreadsheet sheet of
 * headings, rows and totals. select reads the quotes a SelectionFormula accepts, with their
 * vehicle, vehicle type, client and employee records and their lines. It keeps only the lines the
 * same formula accepts and groups them into sections. quoteValues turns one selected quote into
 * nested maps of texts with its totals and payments. quotes and partsBySupplier start from base
 * and walk the selection. Rate type names and the insurer list are read from the database on first
 * use and kept for the life of the source.
 */
#include "report/QuoteReportSource.h"

#include "core/Clock.h"
#include "core/LinePricing.h"
#include "core/QuoteCodes.h"
#include "core/QuoteLine.h"
#include "core/QuoteTotals.h"
#include "core/RegionalRules.h"
#include "quote/QuoteDocument.h"
#include "quote/QuotePayments.h"
#include "quote/QuoteSection.h"
#include "report/ReportValues.h"

#include <QLocale>
#include <cmath>
#include <map>

using namespace ReportValues;

namespace {
// Table names as the formula names them; kDetail is matched case-insensitively in select.
const QString kQuote = QStringLiteral("Quote");
const QString kDetail = QStringLiteral("QuoteDetail");

// Locale-formatted with two decimals: 0.125 gives "12.50%" with the locale's decimal separator.
QString percentText(float fraction) {
    return QLocale().toString(double(fraction) * 100.0, 'f', 2) + QLatin1Char('%');
}

// Extras print as "Miscellaneous" whatever their attrib; any attrib not listed gives an empty
// text.
QString partTypeText(const QuoteLine& line) {
    if (line.type == ItemType::Extra)
        return QStringLiteral("Miscellaneous");
    switch (line.attrib) {
    case PartAttrib::New:
        return QStringLiteral("New");
    case PartAttrib::NonGenuine:
        return QStringLiteral("Non-genuine");
    case PartAttrib::SecondHand:
        return QStringLiteral("Second hand");
    case PartAttrib::Exchange:
        return QStringLiteral("Exchange");
    default:
        return {};
    }
}

// fullName joins the name fields in the order given. exists is false when no record was found, so
// templates can leave the person out.
QVariantMap personValues(const QVariantMap& record, const QStringList& nameFields) {
    QVariantMap v = texts(record);
    QStringList parts;
    for (const QString& f : nameFields)
        parts.append(v.value(f).toString());
    v.insert(QStringLiteral("fullName"), joined(parts));
    v.insert(QStringLiteral("exists"), !record.isEmpty());
    return v;
}

// A stored fraction as the percentage a spreadsheet shows (0.25 -> 25).
double percentNumber(float fraction) {
    // Keeps four decimals of the percentage: 0.123456789 gives round(123456.789) / 1e4 = 12.3457.
    return std::round(double(fraction) * 1e6) / 1e4;
}

QString money(Currency c) {
    return FormatCurrency(c);
}

// An amount to the cent, halves away from zero.
Currency toCents(Currency c) {
    // The raw value holds four decimals, so raw % 100 is the part below a cent: 1234.5678 (raw
    // 12345678) has rest 78 and becomes 1234.57.
    const std::int64_t raw = c.raw();
    const std::int64_t rest = raw % 100;
    if (rest >= 50)
        return Currency::fromRaw(raw - rest + 100);
    // C++ gives % the sign of the dividend, so negatives need their own branch: -1234.5650 has
    // rest -50 and becomes -1234.57.
    if (rest <= -50)
        return Currency::fromRaw(raw - rest - 100);
    return Currency::fromRaw(raw - rest);
}

// The charge with its markup and freight: what one unit (or hour) costs the customer.
Currency unitPrice(const QuoteLine& line) {
    // A quantity of 1 makes the line subtotal the price of a single unit.
    return LineSubtotal(line.adjustedCharge, 1.0f, line.markup, line.freight);
}

// A unit price in the currency form; one that is not a whole cent keeps its four decimals, so
// that quantity x unit price gives the amount printed beside it.
QString unitPriceText(Currency c) {
    // Example: 12.3456 (raw 123456) has rest 56. The whole-cent text "$12.34" gets "56" after its
    // last digit, giving "$12.3456".
    const std::int64_t rest = c.raw() % 100;
    QString text = money(Currency::fromRaw(c.raw() - rest));
    qsizetype lastDigit = text.size() - 1;
    // Steps back over trailing non-digits, such as a closing bracket on a negative amount, so the
    // extra digits go after the cents.
    while (lastDigit >= 0 && !text[lastDigit].isDigit())
        --lastDigit;
    if (rest == 0 || lastDigit < 0)
        return money(c);
    // qAbs because a negative amount's rest is negative; the padding makes rest 5 print as "05".
    return text.insert(lastDigit + 1,
                       QStringLiteral("%1").arg(qAbs(rest), 2, 10, QLatin1Char('0')));
}

// The workshop's cost of a part line: its charge before markup and freight.
Currency costAmount(const QuoteLine& line) {
    // Markup and freight are zeroed on a copy, so the same amount rule as the printed line gives
    // the cost. The two then differ only by markup and freight.
    QuoteLine cost = line;
    cost.markup = 0.0f;
    cost.freight = 0.0f;
    return QuoteTotals::lineAmount(cost);
}
} // namespace

// records are keyed by the table names that lookup receives in select. sections hold only the
// lines the formula accepted. allLines feeds the whole-job totals used for payments.
struct QuoteReportSource::Quote {
    QHash<QString, QVariantMap> records; // Quote, Vehicle, VehicleType, Client, Employee
    QList<QuoteSection> sections;        // the printed lines
    QList<QuoteLine> allLines;           // every line of the quote, printed or not
    bool hasLines = false;
};

// knownLines gives lines per QuoteID that select uses instead of loading that quote from the
// database.
QuoteReportSource::QuoteReportSource(Database quoteDb, ReportConfig config, QVariantMap options,
                                     QHash<qint32, QList<QuoteLine>> knownLines)
    : m_db(std::move(quoteDb)), m_config(std::move(config)), m_options(std::move(options)),
      m_knownLines(std::move(knownLines)) {}

// False when the options have no "showCost" entry.
bool QuoteReportSource::showCost() const {
    return m_options.value(QStringLiteral("showCost")).toBool();
}

QList<QuoteReportSource::Quote> QuoteReportSource::select(const SelectionFormula& formula) {
    // Read once, on the first select, and reused by later calls. QuoteSection::group receives them
    // when building sections.
    if (m_rateTypeNames.isEmpty()) {
        Recordset types = m_db.OpenRecordset(QStringLiteral("SELECT RateTypeID, PrintName FROM "
                                                            "RateType"),
                                             RecordsetType::ForwardOnly);
        while (!types.IsEOF()) {
            m_rateTypeNames.insert(types.Fields(0).Value().toInt(),
                                   types.Fields(1).Value().toString());
            types.MoveNext();
        }
    }
    Recordset quotes;
    // A formula that fixes one QuoteID reads only that row; otherwise every quote is read in
    // QuoteID order, which sets the order of the report.
    if (const auto id = formula.requiredNumber(kQuote, QStringLiteral("QuoteID")))
        quotes = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                    RecordsetType::ForwardOnly, {*id});
    else
        quotes = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote ORDER BY QuoteID"),
                                    RecordsetType::ForwardOnly);
    QList<Quote> selected;
    // One document, with no parent, loads the lines of each quote in turn.
    QuoteDocument document(m_db, nullptr);
    while (!quotes.IsEOF()) {
        Quote q;
        const QVariantMap quote = currentRecord(quotes);
        // Advances before any continue below, so a quote that is skipped cannot stop the loop from
        // moving on.
        quotes.MoveNext();
        q.records.insert(kQuote, quote);
        // VehicleType and Client are found through the vehicle's IDs, not the quote's.
        const QVariantMap vehicle =
            recordById(m_db, QStringLiteral("Vehicle"), QStringLiteral("VehicleID"),
                       quote.value(QStringLiteral("VehicleID")));
        q.records.insert(QStringLiteral("Vehicle"), vehicle);
        q.records.insert(QStringLiteral("VehicleType"),
                         recordById(m_db, QStringLiteral("VehicleType"),
                                    QStringLiteral("VehicleTypeID"),
                                    vehicle.value(QStringLiteral("VehicleTypeID"))));
        q.records.insert(QStringLiteral("Client"),
                         recordById(m_db, QStringLiteral("Client"), QStringLiteral("ClientID"),
                                    vehicle.value(QStringLiteral("ClientID"))));
        q.records.insert(QStringLiteral("Employee"),
                         recordById(m_db, QStringLiteral("Employee"), QStringLiteral("EmployeeID"),
                                    quote.value(QStringLiteral("EmployeeID"))));
        // The quote-level test runs on the records alone; a quote rejected here never has its
        // lines loaded.
        auto quoteLevel = [&q](const QString& table, const QString& field) {
            return lookup(q.records, table, field);
        };
        if (!formula.matches(quoteLevel))
            continue;

        const qint32 quoteId = quote.value(QStringLiteral("QuoteID")).toInt();
        // Lines given at construction take precedence. A quote whose lines fail to load is left
        // out of the report.
        if (const auto known = m_knownLines.constFind(quoteId); known != m_knownLines.constEnd()) {
            q.allLines = *known;
        } else {
            if (!document.LoadQuote(quoteId))
                continue;
            q.allLines = document.lines();
        }
        QList<QuoteLine> printed;
        // Each line is tested with the whole formula: QuoteDetail fields come from the line and
        // every other table from the quote's records.
        for (const QuoteLine& line : std::as_const(q.allLines))
            if (formula.matches([&](const QString& table, const QString& field) {
                    if (table.compare(kDetail, Qt::CaseInsensitive) == 0)
                        return std::optional<QVariant>(QuoteLineValue(line, field));
                    return lookup(q.records, table, field);
                }))
                printed.append(line);
        // A quote with no accepted lines is still reported; hasLines lets the template show that.
        q.hasLines = !printed.isEmpty();
        q.sections = QuoteSection::group(printed, m_rateTypeNames);
        selected.append(q);
    }
    return selected;
}

// The sheet title gets the final title too, so a swapped "Invoice" appears in both.
ReportData QuoteReportSource::base(QString title) {
    // Without the business's name and number a tax invoice is only an invoice.
    if (title == QStringLiteral("Tax Invoice") &&
        !m_config.business.value(QStringLiteral("taxInvoice")).toBool())
        title = QStringLiteral("Invoice");
    ReportData data;
    data.values.insert(QStringLiteral("title"), title);
    data.values.insert(QStringLiteral("printed"), text(Clock::now()));
    data.values.insert(QStringLiteral("business"), m_config.business);
    data.values.insert(QStringLiteral("labourHeading"), m_config.labourHeading);
    data.values.insert(QStringLiteral("options"), m_options);
    data.sheet.title = title;
    return data;
}

// Insurers are read once, in name order, and kept for every later quote.
QVariantMap QuoteReportSource::insurerValues(const QString& vehicleInsurer) {
    if (!m_insurersRead) {
        Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Insurer ORDER BY Name"),
                                          RecordsetType::ForwardOnly);
        while (!rs.IsEOF()) {
            m_insurers.append(currentRecord(rs));
            rs.MoveNext();
        }
        m_insurersRead = true;
    }
    // The vehicle names its insurer in free text ("Insure Co, policy 55-1234"): the insurer on
    // record is the one whose name that text starts with, the longest such name.
    QVariantMap match;
    qsizetype matched = 0;
    const QString wanted = vehicleInsurer.trimmed();
    for (const QVariantMap& insurer : std::as_const(m_insurers)) {
        const QString name = insurer.value(QStringLiteral("Name")).toString().trimmed();
        // With insurers "Insure" and "Insure Co", the text "Insure Co, policy 55-1234" starts with
        // both. The case-insensitive test picks "Insure Co", the longer.
        if (!name.isEmpty() && name.size() > matched &&
            wanted.startsWith(name, Qt::CaseInsensitive)) {
            match = insurer;
            matched = name.size();
        }
    }
    // With no match, the map is empty apart from the keys inserted below.
    QVariantMap v = texts(match);
    // Not on record: the text's first part names the insurer ("Insure Co").
    const QString name = matched ? match.value(QStringLiteral("Name")).toString().trimmed()
                                 : wanted.section(QLatin1Char(','), 0, 0).trimmed();
    v.insert(QStringLiteral("name"), name);
    v.insert(QStringLiteral("onRecord"), matched > 0);
    v.insert(QStringLiteral("exists"), !name.isEmpty());
    const QString place = joined({v.value(QStringLiteral("City")).toString(),
                                  v.value(QStringLiteral("PostCode")).toString()});
    v.insert(QStringLiteral("place"), place);
    v.insert(QStringLiteral("hasPlace"), !place.isEmpty());
    return v;
}

// first is false for every quote after the first, which gives each later quote a page break.
// totals is optional and receives the figures the sheet needs.
QVariantMap QuoteReportSource::quoteValues(const Quote& q, bool first, DocumentTotals* totals) {
    const QVariantMap& quote = q.records.value(kQuote);
    QVariantMap v = texts(quote);
    const qint32 quoteId = quote.value(QStringLiteral("QuoteID")).toInt();
    v.insert(QStringLiteral("number"), QString::number(quoteId));
    v.insert(QStringLiteral("pageBreak"), !first);
    v.insert(QStringLiteral("status"),
             ReturnJobStatus(quote.value(QStringLiteral("Status")).toInt()));

    QVariantMap vehicle = texts(q.records.value(QStringLiteral("Vehicle")));
    const QVariantMap type = texts(q.records.value(QStringLiteral("VehicleType")));
    // The vehicle type's fields are merged into the vehicle map; a field both share takes the
    // type's value.
    for (auto it = type.cbegin(); it != type.cend(); ++it)
        vehicle.insert(it.key(), it.value());
    vehicle.insert(QStringLiteral("description"),
                   joined({type.value(QStringLiteral("Year")).toString(),
                           type.value(QStringLiteral("Make")).toString(),
                           type.value(QStringLiteral("Model")).toString(),
                           type.value(QStringLiteral("Body")).toString()}));
    v.insert(QStringLiteral("vehicle"), vehicle);
    const QVariantMap insurer = insurerValues(vehicle.value(QStringLiteral("Insurer")).toString());
    v.insert(QStringLiteral("insurer"), insurer);

    QVariantMap client = personValues(q.records.value(QStringLiteral("Client")),
                                      {QStringLiteral("Title"), QStringLiteral("ContactFirstName"),
                                       QStringLiteral("ContactLastName")});
    const QString place = joined({client.value(QStringLiteral("City")).toString(),
                                  client.value(QStringLiteral("PostalCode")).toString()});
    client.insert(QStringLiteral("place"), place);
    client.insert(QStringLiteral("hasPlace"), !place.isEmpty());
    v.insert(QStringLiteral("client"), client);
    v.insert(QStringLiteral("employee"),
             personValues(q.records.value(QStringLiteral("Employee")),
                          {QStringLiteral("FirstName"), QStringLiteral("LastName")}));

    // Sections in print order, each with its lines and the sum of their printed amounts.
    QVariantList sections;
    // The distinct revisions among the printed lines; multiView is true when there are two or
    // more.
    QList<int> views;
    QList<QuoteLine> printed;
    Currency subtotal;
    for (const QuoteSection& section : q.sections) {
        QVariantList lines;
        Currency sectionTotal;
        bool labour = false;
        for (const QuoteLine& l : section.lines) {
            printed.append(l);
            // Adjustment lines are taken off the job, so they print as deductions.
            const bool deducted = l.revision == QuoteView::Adjustment;
            const Currency amount =
                deducted ? -QuoteTotals::lineAmount(l) : QuoteTotals::lineAmount(l);
            const Currency unit = deducted ? -unitPrice(l) : unitPrice(l);
            sectionTotal += amount;
            // A section counts as labour when any of its lines is a labour type, which switches
            // its column headings.
            labour = labour || IsLabourItemType(l.type);
            if (!views.contains(l.revision))
                views.append(l.revision);
            lines.append(QVariantMap{{QStringLiteral("name"), l.name},
                                     {QStringLiteral("quantity"), FormatNumber(l.units)},
                                     {QStringLiteral("unitPrice"), unitPriceText(unit)},
                                     {QStringLiteral("charge"), money(l.adjustedCharge)},
                                     {QStringLiteral("markup"), percentText(l.markup)},
                                     {QStringLiteral("freight"), percentText(l.freight)},
                                     {QStringLiteral("amount"), money(amount)},
                                     {QStringLiteral("view"), CapitalisedViewName(l.revision)},
                                     {QStringLiteral("partType"), partTypeText(l)}});
        }
        subtotal += sectionTotal;
        const bool adjustments = section.number == QuoteSection::kAdjustments;
        sections.append(
            QVariantMap{{QStringLiteral("number"), section.number},
                        {QStringLiteral("heading"), section.text},
                        {QStringLiteral("isLabour"), labour},
                        {QStringLiteral("isAdjustment"), adjustments},
                        {QStringLiteral("quantityHeading"),
                         labour ? m_config.labourHeading : QStringLiteral("Qty")},
                        {QStringLiteral("chargeHeading"),
                         labour ? QStringLiteral("Rate") : QStringLiteral("Unit Cost")},
                        {QStringLiteral("priceHeading"),
                         labour ? QStringLiteral("Rate") : QStringLiteral("Unit Price")},
                        {QStringLiteral("lines"), lines},
                        {QStringLiteral("subtotal"), money(sectionTotal)}});
    }
    v.insert(QStringLiteral("sections"), sections);
    v.insert(QStringLiteral("hasLines"), q.hasLines);
    v.insert(QStringLiteral("multiView"), views.size() > 1);

    // The totals of exactly the printed lines: the subtotal is the sum of the printed sections,
    // and each later figure follows from the ones printed above it.
    const Currency discount = quote.value(QStringLiteral("Discount")).value<Currency>();
    const Currency excess = quote.value(QStringLiteral("Excess")).value<Currency>();
    // Called with only the printed lines, so the job figures (parts, labour, markup, base)
    // describe what is shown.
    const QuoteTotals t = QuoteTotals::calculate(printed, QuoteView::Estimate, {},
                                                 m_config.gstPercent, discount, excess);
    const Currency gst = t.gst;
    // For example, subtotal 1000, GST 150 and discount 50 give a total of 1100. An excess of 200
    // then leaves 900 due.
    const Currency total = subtotal + gst - discount;
    const Currency due = total - excess;
    // An insurer name that is empty, on record or not, falls back to "the insurer" in the balance
    // heading.
    const QString payer = insurer.value(QStringLiteral("name")).toString();
    v.insert(QStringLiteral("totals"),
             QVariantMap{{QStringLiteral("jobParts"), money(t.jobParts)},
                         {QStringLiteral("jobLabour"), money(t.jobLabour)},
                         {QStringLiteral("markupTotal"), money(t.markupTotal)},
                         {QStringLiteral("baseTotal"), money(t.baseTotal)},
                         {QStringLiteral("subtotal"), money(subtotal)},
                         {QStringLiteral("gst"), money(gst)},
                         {QStringLiteral("discount"), money(discount)},
                         {QStringLiteral("hasDiscount"), discount != Currency()},
                         {QStringLiteral("total"), money(total)},
                         {QStringLiteral("excess"), money(excess)},
                         {QStringLiteral("hasExcess"), excess != Currency()},
                         {QStringLiteral("balanceHeading"),
                          QStringLiteral("Balance payable by ") +
                              (payer.isEmpty() ? QStringLiteral("the insurer") : payer)},
                         {QStringLiteral("amountDue"), money(due)},
                         {QStringLiteral("excessGst"), money(includedGst(excess))}});
    // Payments are measured against every line of the job, so a formula that hides lines does not
    // change the balance or what is owed.
    const QuoteTotals job = QuoteTotals::calculate(q.allLines, QuoteView::Estimate, {},
                                                   m_config.gstPercent, discount, excess);
    v.insert(QStringLiteral("payments"),
             paymentValues(quote.value(QStringLiteral("QuoteID")).toInt(),
                           quote.value(QStringLiteral("Status")).toInt(), job, excess));
    // The figures the template prints, handed to quotes for the sheet's totals rows.
    if (totals)
        *totals = {subtotal, gst, discount, excess, due, t};
    return v;
}

// The payments received, by payer, against the whole job's `totals`. `thanked` is what the client
// (the owner) paid: the owner's payments; for a job with no payment recorded, the excess of an
// insurance job or else the whole amount owed. The insurer's share is never the owner's.
QVariantMap QuoteReportSource::paymentValues(qint32 quoteId, int status, const QuoteTotals& totals,
                                             Currency excess) {
    const QuotePayments payments(m_db, quoteId);
    const QList<Payment> received = payments.list();
    Currency owner;
    Currency insurer;
    // Every payment not made by the insurer counts as the owner's.
    for (const Payment& p : received)
        (p.payer == Payment::Insurer ? insurer : owner) += p.amount;
    const Currency paid = owner + insurer;
    const Currency balance = QuotePayments::balance(totals, excess, paid);
    Currency thanked = owner;
    if (received.isEmpty())
        thanked = excess > Currency() ? excess : QuotePayments::amountOwed(totals, excess);
    return {{QStringLiteral("owner"), money(owner)},
            {QStringLiteral("insurer"), money(insurer)},
            {QStringLiteral("paid"), money(paid)},
            {QStringLiteral("balance"), money(balance)},
            {QStringLiteral("thanked"), money(thanked)},
            {QStringLiteral("hasThanked"), thanked > Currency()},
            {QStringLiteral("paidInFull"),
             received.isEmpty() ? status == JobStatus::Paid : balance <= Currency()}};
}

Currency QuoteReportSource::includedGst(Currency amount) const {
    // The GST within a GST-inclusive amount: amount x rate / (100 + rate).
    if (!m_config.gstPercent || *m_config.gstPercent <= 0.0f)
        return {};
    const double rate = double(*m_config.gstPercent);
    return toCents(amount.multipliedBy(rate / (100.0 + rate)));
}

ReportData QuoteReportSource::quotes(const QString& title, const SelectionFormula& formula) {
    ReportData data = base(title);
    const bool cost = showCost();
    // The cost columns sit between quantity and unit price only when showCost is set; the rows
    // below add values in the same order.
    data.sheet.headings = {QStringLiteral("Quote"), QStringLiteral("Section"),
                           QStringLiteral("Description"), QStringLiteral("Quantity / Hours")};
    if (cost)
        data.sheet.headings << QStringLiteral("Charge / Rate") << QStringLiteral("Markup %")
                            << QStringLiteral("Freight %");
    data.sheet.headings << QStringLiteral("Unit Price") << QStringLiteral("Amount");
    QVariantList quotes;
    const QList<Quote> selected = select(formula);
    for (const Quote& q : selected) {
        const qint32 quoteId = q.records.value(kQuote).value(QStringLiteral("QuoteID")).toInt();
        DocumentTotals t;
        // quotes.isEmpty() is true only for the first quote, so only that one gets no page break.
        quotes.append(quoteValues(q, quotes.isEmpty(), &t));
        for (const QuoteSection& section : q.sections) {
            for (const QuoteLine& l : section.lines) {
                const bool deducted = l.revision == QuoteView::Adjustment;
                // The quote number goes in as a double so the sheet holds a number, not text.
                // Adjustments are negated as in quoteValues.
                QVariantList row{double(quoteId), section.text, l.name, double(l.units)};
                if (cost)
                    row << QVariant::fromValue(l.adjustedCharge) << percentNumber(l.markup)
                        << percentNumber(l.freight);
                row << QVariant::fromValue(deducted ? -unitPrice(l) : unitPrice(l))
                    << QVariant::fromValue(deducted ? -QuoteTotals::lineAmount(l)
                                                    : QuoteTotals::lineAmount(l));
                data.sheet.rows.append(row);
            }
        }
        // The prefix tells apart the totals rows of several quotes, e.g. "Quote 12 Subtotal"; a
        // single quote gets bare labels.
        const QString prefix =
            selected.size() > 1 ? QStringLiteral("Quote %1 ").arg(quoteId) : QString();
        QList<std::pair<const char*, Currency>> rows;
        // Base Total and Total Markup come from the printed lines' job figures and lead the totals
        // rows.
        if (cost)
            rows = {{"Base Total", t.job.baseTotal}, {"Total Markup", t.job.markupTotal}};
        rows.append({{"Subtotal", t.subtotal},
                     {"Total GST", t.gst},
                     {"Discount", t.discount},
                     {"Excess", t.excess},
                     {"Amount Due", t.amountDue}});
        for (const auto& [label, amount] : rows)
            data.sheet.totals.append(
                {prefix + QString::fromLatin1(label), QVariant::fromValue(amount)});
    }
    data.values.insert(QStringLiteral("quotes"), quotes);
    return data;
}

// Lists the printed part and extra lines of each quote by supplier, each at the workshop's cost,
// with a subtotal per supplier and one sheet total.
ReportData QuoteReportSource::partsBySupplier(const QString& title,
                                              const SelectionFormula& formula) {
    ReportData data = base(title);
    data.sheet.headings = {QStringLiteral("Supplier"), QStringLiteral("Description"),
                           QStringLiteral("Part No."), QStringLiteral("Part Type"),
                           QStringLiteral("Quantity"), QStringLiteral("Unit Cost"),
                           QStringLiteral("Cost")};
    const QString noSupplier = QStringLiteral("No supplier");
    QVariantList quotes;
    Currency all;
    for (const Quote& q : select(formula)) {
        QVariantMap v = quoteValues(q, quotes.isEmpty());
        struct Group {
            QVariantMap supplier;
            QVariantList lines;
            Currency subtotal;
        };
        // Grouping by name merges suppliers that share a name.
        std::map<QString, Group> groups; // by supplier name; "" sorts first, shown last
        QList<QuoteLine> printed;
        for (const QuoteSection& section : q.sections)
            printed.append(section.lines);
        for (const QuoteLine& line : std::as_const(printed)) {
            // Parts and extras to get in: no labour, and no deduction.
            if (IsLabourItemType(line.type) || line.revision == QuoteView::Adjustment)
                continue;
            // The supplier is found through the line's item. A line whose item or supplier is not
            // found falls under an empty name.
            const QVariant itemId = QuoteLineValue(line, QStringLiteral("ItemID"));
            const QVariantMap item =
                recordById(m_db, QStringLiteral("Item"), QStringLiteral("ItemID"), itemId);
            const QVariantMap supplier =
                recordById(m_db, QStringLiteral("Supplier"), QStringLiteral("SupplierID"),
                           item.value(QStringLiteral("SupplierID")));
            const QString name = supplier.value(QStringLiteral("Name")).toString();
            Group& g = groups[name];
            // The supplier's texts are set only on the group's first line.
            if (g.supplier.isEmpty()) {
                g.supplier = texts(supplier);
                g.supplier.insert(QStringLiteral("exists"), !supplier.isEmpty());
            }
            const Currency cost = costAmount(line);
            g.subtotal += cost;
            // all runs across every quote, giving the single Total row.
            all += cost;
            const QString partNo = text(item.value(QStringLiteral("SerialNumber")));
            g.lines.append(QVariantMap{{QStringLiteral("name"), line.name},
                                       {QStringLiteral("partNumber"), partNo},
                                       {QStringLiteral("partType"), partTypeText(line)},
                                       {QStringLiteral("quantity"), FormatNumber(line.units)},
                                       {QStringLiteral("charge"), money(line.adjustedCharge)},
                                       {QStringLiteral("amount"), money(cost)}});
            // The sheet names the supplier-less group "No supplier", while the template gets
            // exists false.
            data.sheet.rows.append({name.isEmpty() ? noSupplier : name, line.name, partNo,
                                    partTypeText(line), double(line.units),
                                    QVariant::fromValue(line.adjustedCharge),
                                    QVariant::fromValue(cost)});
        }
        QVariantList suppliers;
        auto add = [&suppliers](const Group& g) {
            QVariantMap s = g.supplier;
            s.insert(QStringLiteral("lines"), g.lines);
            s.insert(QStringLiteral("subtotal"), money(g.subtotal));
            suppliers.append(s);
        };
        // Named suppliers are added in name order; the supplier-less group, which std::map sorts
        // first, is added last.
        for (const auto& [name, g] : groups)
            if (!name.isEmpty())
                add(g);
        if (groups.count(QString()))
            add(groups.at(QString()));
        v.insert(QStringLiteral("suppliers"), suppliers);
        quotes.append(v);
    }
    data.values.insert(QStringLiteral("quotes"), quotes);
    // One total for every quote in the report, not one per quote.
    data.sheet.totals.append({QStringLiteral("Total"), QVariant::fromValue(all)});
    return data;
}
