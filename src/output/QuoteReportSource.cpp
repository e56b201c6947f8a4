/*
 * Builds report data for quotes. select() loads the quotes that a selection formula accepts, each
 * with its vehicle, vehicle type, client and employee records. It also loads the detail lines that
 * pass the formula, puts each line in a print section and sorts the lines by section.
 * quoteValues() turns one selected quote into nested maps for the report template: sections with
 * subtotals, per-view and job totals from the QuoteTotalsSource, and payments. quotes() and
 * partsBySupplier() fill a ReportData with these template values plus spreadsheet rows and total
 * rows. Rate type names are read on the first select() and reused after that.
 */
#include "output/QuoteReportSource.h"

#include "core/Clock.h"
#include "core/PrintSection.h"
#include "core/QuoteCodes.h"
#include "core/QuoteLine.h"
#include "core/RegionalRules.h"
#include "output/ReportValues.h"
#include "quote/QuotePayments.h"

#include <QLocale>
#include <cmath>
#include <map>

using namespace ReportValues;

namespace {
// Table names used both as keys in a quote's records and in the formula's lookups.
const QString kQuote = QStringLiteral("Quote");
const QString kDetail = QStringLiteral("QuoteDetail");
// The section number for lines without one. Those lines sort after every section numbered below
// it.
const int kUnsortedSection = 1000;

// The raw record is kept beside the QuoteLine because the section and supplier steps read columns
// that QuoteLine lacks, such as ItemID and SectionPrintNumber.
struct Line {
    QVariantMap record;
    QuoteLine line;
    PrintSection section;
};

// Formats with the locale's decimal separator: 0.125 gives "12.50%".
QString percentText(float fraction) {
    return QLocale().toString(double(fraction) * 100.0, 'f', 2) + QLatin1Char('%');
}

// Extras print as "Miscellaneous" whatever their attribute. Other lines whose attribute is not one
// of the four listed print an empty part type.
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

// Columns missing from the record convert to zero or empty values.
QuoteLine lineOf(const QVariantMap& r) {
    QuoteLine l;
    l.quoteDetailId = r.value(QStringLiteral("QuoteDetailID")).toInt();
    l.quoteId = r.value(QStringLiteral("QuoteID")).toInt();
    l.name = r.value(QStringLiteral("Name")).toString();
    l.type = r.value(QStringLiteral("Type")).toInt();
    l.revision = r.value(QStringLiteral("Revision")).toInt();
    l.adjustedCharge = r.value(QStringLiteral("AdjustedCharge")).value<Currency>();
    l.units = r.value(QStringLiteral("Units")).toFloat();
    l.markup = r.value(QStringLiteral("Markup")).toFloat();
    l.freight = r.value(QStringLiteral("Freight")).toFloat();
    l.attrib = r.value(QStringLiteral("Attrib")).toInt();
    l.rateTypeId = r.value(QStringLiteral("RateTypeID")).toInt();
    return l;
}

// fullName joins the given name fields in order. "exists" is false when no record was found, so
// templates can leave the block out.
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
    // Rounds to four decimals of a percent, which removes float noise: 0.15f is about 0.150000006,
    // times 1e6 rounds to 150000, and dividing by 1e4 gives 15.
    return std::round(double(fraction) * 1e6) / 1e4;
}

QString money(Currency c) {
    return FormatCurrency(c);
}
} // namespace

// Records are keyed by table name. Lines are in print order after select().
struct QuoteReportSource::Quote {
    QHash<QString, QVariantMap> records; // Quote, Vehicle, VehicleType, Client, Employee
    QList<Line> lines;
};

QuoteReportSource::QuoteReportSource(Database quoteDb, ReportConfig config,
                                     QuoteTotalsSource& totals)
    : m_db(std::move(quoteDb)), m_config(std::move(config)), m_totals(totals) {}

// Quotes are kept or dropped in two steps. The formula is first tested against the quote-level
// records alone; then, for each detail line, against those records plus that line. A quote whose
// lines all fail is still selected, with no lines.
QList<QuoteReportSource::Quote> QuoteReportSource::select(const SelectionFormula& formula) {
    // Rate type names are read only while the cache is empty, so later selections reuse them.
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
    // When the formula pins one QuoteID, only that row is read. Otherwise every quote is read in
    // ID order and filtered one by one.
    if (const auto id = formula.requiredNumber(kQuote, QStringLiteral("QuoteID")))
        quotes = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                    RecordsetType::ForwardOnly, {*id});
    else
        quotes = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Quote ORDER BY QuoteID"),
                                    RecordsetType::ForwardOnly);
    QList<Quote> selected;
    while (!quotes.IsEOF()) {
        Quote q;
        const QVariantMap quote = currentRecord(quotes);
        // The record is copied before moving on, so the recordset is free for the next row.
        quotes.MoveNext();
        q.records.insert(kQuote, quote);
        // The vehicle is fetched first because both the vehicle type and the client are reached
        // through its IDs.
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
        auto quoteLevel = [&q](const QString& table, const QString& field) {
            return lookup(q.records, table, field);
        };
        // A quote that fails here is skipped before its detail lines are queried.
        if (!formula.matches(quoteLevel))
            continue;

        Recordset lines = m_db.OpenRecordset(
            QStringLiteral("SELECT * FROM QuoteDetail WHERE QuoteID = ? ORDER BY QuoteDetailID"),
            RecordsetType::ForwardOnly, {quote.value(QStringLiteral("QuoteID"))});
        // Each detail record in turn replaces the QuoteDetail entry in this copy. That way the
        // line-level test sees the quote's records together with the current line.
        QHash<QString, QVariantMap> row = q.records;
        while (!lines.IsEOF()) {
            Line line;
            line.record = currentRecord(lines);
            lines.MoveNext();
            row.insert(kDetail, line.record);
            if (!formula.matches([&row](const QString& table, const QString& field) {
                    return lookup(row, table, field);
                }))
                continue;
            line.line = lineOf(line.record);
            const QVariant number = line.record.value(QStringLiteral("SectionPrintNumber"));
            // A stored section number above zero wins. Labour lines whose rate type is missing
            // from RateType go to "Other Items". Everything else takes PrintSection::forLine's
            // section, or "Other Items" when there is none.
            if (!number.isNull() && number.toInt() > 0) {
                line.section = {number.toInt(),
                                line.record.value(QStringLiteral("SectionPrintText")).toString()};
            } else if (line.line.type == ItemType::Labour &&
                       !m_rateTypeNames.contains(line.line.rateTypeId)) {
                line.section = {kUnsortedSection, QStringLiteral("Other Items")};
            } else {
                line.section =
                    PrintSection::forLine(line.line, m_rateTypeNames)
                        .value_or(PrintSection{kUnsortedSection, QStringLiteral("Other Items")});
            }
            q.lines.append(line);
        }
        // The sort is by section number, then by heading text. Being stable, it keeps lines within
        // a section in QuoteDetailID order.
        std::stable_sort(q.lines.begin(), q.lines.end(), [](const Line& a, const Line& b) {
            if (a.section.number != b.section.number)
                return a.section.number < b.section.number;
            return a.section.text < b.section.text;
        });
        selected.append(q);
    }
    return selected;
}

// The values every report shares. "printed" is the time the data is built.
ReportData QuoteReportSource::base(const QString& title) {
    ReportData data;
    data.values.insert(QStringLiteral("title"), title);
    data.values.insert(QStringLiteral("printed"), text(Clock::now()));
    data.values.insert(QStringLiteral("business"), m_config.business);
    data.values.insert(QStringLiteral("labourHeading"), m_config.labourHeading);
    data.sheet.title = title;
    return data;
}

// Only the first quote has pageBreak false, so each later quote starts on a new page.
QVariantMap QuoteReportSource::quoteValues(const Quote& q, bool first) {
    const QVariantMap& quote = q.records.value(kQuote);
    QVariantMap v = texts(quote);
    const qint32 quoteId = quote.value(QStringLiteral("QuoteID")).toInt();
    v.insert(QStringLiteral("number"), QString::number(quoteId));
    v.insert(QStringLiteral("pageBreak"), !first);
    v.insert(QStringLiteral("status"),
             ReturnJobStatus(quote.value(QStringLiteral("Status")).toInt()));

    QVariantMap vehicle = texts(q.records.value(QStringLiteral("Vehicle")));
    const QVariantMap type = texts(q.records.value(QStringLiteral("VehicleType")));
    // Vehicle type fields are merged in over vehicle fields, and a type field replaces a vehicle
    // field of the same name.
    for (auto it = type.cbegin(); it != type.cend(); ++it)
        vehicle.insert(it.key(), it.value());
    vehicle.insert(QStringLiteral("description"),
                   joined({type.value(QStringLiteral("Year")).toString(),
                           type.value(QStringLiteral("Make")).toString(),
                           type.value(QStringLiteral("Model")).toString(),
                           type.value(QStringLiteral("Body")).toString()}));
    v.insert(QStringLiteral("vehicle"), vehicle);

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

    // Sections in print order, each with its lines and subtotal.
    QVariantList sections;
    QList<int> views;
    // Walks the sorted lines and takes each run of equal sections as one printed section. Sorting
    // makes every section one run: sections 1, 1, 5 give two printed sections.
    for (qsizetype i = 0; i < q.lines.size();) {
        const PrintSection section = q.lines[i].section;
        QVariantList lines;
        Currency subtotal;
        bool labour = false;
        for (; i < q.lines.size() && q.lines[i].section == section; ++i) {
            const QuoteLine& l = q.lines[i].line;
            // Adjustment lines are taken off the job, so they print as deductions.
            const Currency sub = l.revision == QuoteView::Adjustment ? -Subtotal(l) : Subtotal(l);
            subtotal += sub;
            // A section counts as labour when any of its lines is labour. That switches its
            // quantity and charge headings.
            labour = labour || IsLabourItemType(l.type);
            // Collects the views that have printed lines, in order of first appearance. More than
            // one sets multiView.
            if (!views.contains(l.revision))
                views.append(l.revision);
            lines.append(QVariantMap{{QStringLiteral("name"), l.name},
                                     {QStringLiteral("quantity"), FormatNumber(l.units)},
                                     {QStringLiteral("charge"), money(l.adjustedCharge)},
                                     {QStringLiteral("markup"), percentText(l.markup)},
                                     {QStringLiteral("freight"), percentText(l.freight)},
                                     {QStringLiteral("subtotal"), money(sub)},
                                     {QStringLiteral("view"), CapitalisedViewName(l.revision)},
                                     {QStringLiteral("partType"), partTypeText(l)}});
        }
        sections.append(QVariantMap{{QStringLiteral("number"), section.number},
                                    {QStringLiteral("heading"), section.text},
                                    {QStringLiteral("isLabour"), labour},
                                    {QStringLiteral("quantityHeading"),
                                     labour ? m_config.labourHeading : QStringLiteral("Qty")},
                                    {QStringLiteral("chargeHeading"),
                                     labour ? QStringLiteral("Rate") : QStringLiteral("Unit Cost")},
                                    {QStringLiteral("lines"), lines},
                                    {QStringLiteral("subtotal"), money(subtotal)}});
    }
    v.insert(QStringLiteral("sections"), sections);
    v.insert(QStringLiteral("hasLines"), !q.lines.isEmpty());
    v.insert(QStringLiteral("multiView"), views.size() > 1);

    // The totals the quote window shows: each printed view's, then the job's.
    QVariantList viewTotals;
    // View totals follow this fixed order, and a view gets a row only when it has printed lines.
    for (int view : {QuoteView::Estimate, QuoteView::Sublet, QuoteView::Supplementary,
                     QuoteView::Adjustment}) {
        if (!views.contains(view))
            continue;
        const QuoteTotals t = m_totals.totals(quoteId, view);
        viewTotals.append(QVariantMap{{QStringLiteral("name"), CapitalisedViewName(view)},
                                      {QStringLiteral("parts"), money(t.viewParts)},
                                      {QStringLiteral("labour"), money(t.viewLabour)},
                                      {QStringLiteral("total"), money(t.viewTotal)}});
    }
    v.insert(QStringLiteral("views"), viewTotals);
    // The job-level totals are taken from the Estimate view's result. Discount and excess come
    // from the quote row, which also decides the has flags.
    const QuoteTotals t = m_totals.totals(quoteId, QuoteView::Estimate);
    const Currency discount = quote.value(QStringLiteral("Discount")).value<Currency>();
    const Currency excess = quote.value(QStringLiteral("Excess")).value<Currency>();
    v.insert(QStringLiteral("totals"),
             QVariantMap{{QStringLiteral("jobParts"), money(t.jobParts)},
                         {QStringLiteral("jobLabour"), money(t.jobLabour)},
                         {QStringLiteral("markupTotal"), money(t.markupTotal)},
                         {QStringLiteral("baseTotal"), money(t.baseTotal)},
                         {QStringLiteral("estimate"), money(t.estimate)},
                         {QStringLiteral("sublet"), money(t.sublet)},
                         {QStringLiteral("supplementary"), money(t.supplementary)},
                         {QStringLiteral("adjustment"), money(t.adjustment)},
                         {QStringLiteral("hasAdjustment"), t.adjustment != Currency()},
                         {QStringLiteral("jobSum"), money(t.jobSum)},
                         {QStringLiteral("gst"), money(t.gst)},
                         {QStringLiteral("discount"), money(discount)},
                         {QStringLiteral("hasDiscount"), discount != Currency()},
                         {QStringLiteral("excess"), money(excess)},
                         {QStringLiteral("hasExcess"), excess != Currency()},
                         {QStringLiteral("grandTotal"), money(t.grandTotal)}});
    v.insert(QStringLiteral("payments"),
             paymentValues(quoteId, quote.value(QStringLiteral("Status")).toInt(), t, excess));
    return v;
}

// The payments received, by payer. `thanked` is what the client (the owner) paid: the owner's
// payments; for a job with no payment recorded, the excess of an insurance job or else the whole
// amount owed. The insurer's share is never the owner's.
QVariantMap QuoteReportSource::paymentValues(qint32 quoteId, int status, const QuoteTotals& totals,
                                             Currency excess) {
    const QuotePayments payments(m_db, quoteId);
    const QList<Payment> received = payments.list();
    Currency owner;
    Currency insurer;
    // A payment from the insurer counts as the insurer's; any other payer counts as the owner's.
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

// The spreadsheet gets one row per printed line and eight total rows per quote.
ReportData QuoteReportSource::quotes(const QString& title, const SelectionFormula& formula) {
    ReportData data = base(title);
    data.sheet.headings = {QStringLiteral("Quote"),         QStringLiteral("Section"),
                           QStringLiteral("Description"),   QStringLiteral("Quantity / Hours"),
                           QStringLiteral("Charge / Rate"), QStringLiteral("Markup %"),
                           QStringLiteral("Freight %"),     QStringLiteral("Subtotal")};
    QVariantList quotes;
    const QList<Quote> selected = select(formula);
    for (const Quote& q : selected) {
        const qint32 quoteId = q.records.value(kQuote).value(QStringLiteral("QuoteID")).toInt();
        // Only the first quote is appended while the list is still empty, so only it has no page
        // break.
        quotes.append(quoteValues(q, quotes.isEmpty()));
        for (const Line& line : q.lines)
            data.sheet.rows.append(
                {double(quoteId), line.section.text, line.line.name, double(line.line.units),
                 QVariant::fromValue(line.line.adjustedCharge), percentNumber(line.line.markup),
                 percentNumber(line.line.freight), QVariant::fromValue(Subtotal(line.line))});
        const QuoteTotals t = m_totals.totals(quoteId, QuoteView::Estimate);
        const QVariantMap& quote = q.records.value(kQuote);
        // With several quotes the total rows are labelled per quote, e.g. "Quote 7 Parts". A
        // single quote's rows are just "Parts".
        const QString prefix =
            selected.size() > 1 ? QStringLiteral("Quote %1 ").arg(quoteId) : QString();
        const std::pair<const char*, Currency> rows[] = {
            {"Parts", t.jobParts},
            {"Labour", t.jobLabour},
            {"Base Total", t.baseTotal},
            {"Total Markup", t.markupTotal},
            {"Total GST", t.gst},
            {"Discount", quote.value(QStringLiteral("Discount")).value<Currency>()},
            {"Excess", quote.value(QStringLiteral("Excess")).value<Currency>()},
            {"Total Cost", t.grandTotal}};
        for (const auto& [label, amount] : rows)
            data.sheet.totals.append(
                {prefix + QString::fromLatin1(label), QVariant::fromValue(amount)});
    }
    data.values.insert(QStringLiteral("quotes"), quotes);
    return data;
}

// Lists each quote's lines grouped by the supplier of the line's item, found through the item's
// SupplierID. A single "Total" row covering every selected quote ends the sheet.
ReportData QuoteReportSource::partsBySupplier(const QString& title,
                                              const SelectionFormula& formula) {
    ReportData data = base(title);
    data.sheet.headings = {QStringLiteral("Supplier"), QStringLiteral("Description"),
                           QStringLiteral("Part No."), QStringLiteral("Part Type"),
                           QStringLiteral("Quantity"), QStringLiteral("Unit Cost"),
                           QStringLiteral("Subtotal")};
    QVariantList quotes;
    Currency all;
    for (const Quote& q : select(formula)) {
        QVariantMap v = quoteValues(q, quotes.isEmpty());
        struct Group {
            QVariantMap supplier;
            QVariantList lines;
            Currency subtotal;
        };
        std::map<QString, Group> groups; // by supplier name; "" sorts first, shown last
        for (const Line& line : q.lines) {
            const QVariant itemId = line.record.value(QStringLiteral("ItemID"));
            const QVariantMap item =
                recordById(m_db, QStringLiteral("Item"), QStringLiteral("ItemID"), itemId);
            const QVariantMap supplier =
                recordById(m_db, QStringLiteral("Supplier"), QStringLiteral("SupplierID"),
                           item.value(QStringLiteral("SupplierID")));
            const QString name = supplier.value(QStringLiteral("Name")).toString();
            // The group is created the first time a supplier name is seen. Its supplier fields
            // come from that first line.
            Group& g = groups[name];
            if (g.supplier.isEmpty()) {
                g.supplier = texts(supplier);
                g.supplier.insert(QStringLiteral("exists"), !supplier.isEmpty());
            }
            const Currency sub = Subtotal(line.line);
            g.subtotal += sub;
            // The total runs across all selected quotes, not just this one.
            all += sub;
            const QString partNo = text(item.value(QStringLiteral("SerialNumber")));
            g.lines.append(QVariantMap{{QStringLiteral("name"), line.line.name},
                                       {QStringLiteral("partNumber"), partNo},
                                       {QStringLiteral("partType"), partTypeText(line.line)},
                                       {QStringLiteral("quantity"), FormatNumber(line.line.units)},
                                       {QStringLiteral("charge"), money(line.line.adjustedCharge)},
                                       {QStringLiteral("subtotal"), money(sub)}});
            // Lines with no supplier name are labelled "(no supplier)" in the sheet.
            data.sheet.rows.append(
                {name.isEmpty() ? QStringLiteral("(no supplier)") : name, line.line.name, partNo,
                 partTypeText(line.line), double(line.line.units),
                 QVariant::fromValue(line.line.adjustedCharge), QVariant::fromValue(sub)});
        }
        QVariantList suppliers;
        auto add = [&suppliers](const Group& g) {
            QVariantMap s = g.supplier;
            s.insert(QStringLiteral("lines"), g.lines);
            s.insert(QStringLiteral("subtotal"), money(g.subtotal));
            suppliers.append(s);
        };
        // Named suppliers follow the map's ordering by name. The nameless group is added after
        // them, so it always comes last.
        for (const auto& [name, g] : groups)
            if (!name.isEmpty())
                add(g);
        if (groups.count(QString()))
            add(groups.at(QString()));
        v.insert(QStringLiteral("suppliers"), suppliers);
        quotes.append(v);
    }
    data.values.insert(QStringLiteral("quotes"), quotes);
    data.sheet.totals.append({QStringLiteral("Total"), QVariant::fromValue(all)});
    return data;
}
