/*
 * Turns a period's DashboardFigures into the dashboard's tables and turns their cells into text.
 * Each builder fills in a title, headings, one row per month, age bucket, stage or party, a total
 * row, the columns to chart and a note. Cells hold an int, a Currency, a double or an invalid
 * QVariant for a blank, and cellText formats each one by its type. In the monthly tables, one
 * lambda formats both the month rows and the total row. The total's rates and averages are
 * therefore worked from the total's own counts and amounts, not averaged over the rows.
 */
#include "insight/DashboardTables.h"

#include <QLocale>
#include <cmath>

namespace {

using Figures = DashboardFigures;

// Wraps the amount under its own metatype, so that cellText can recognise it by typeId and print
// it exactly rather than as a double.
QVariant money(Currency c) {
    return QVariant::fromValue(c);
}

// An empty optional becomes an invalid QVariant, the blank that cellText shows as nothing, for
// example a rate with no base to divide by.
QVariant optional(std::optional<double> v) {
    return v ? QVariant(*v) : QVariant();
}

QVariant optional(std::optional<Currency> v) {
    return v ? money(*v) : QVariant();
}

// Uses the default locale's abbreviated month name and four-digit year, so the labels follow the
// user's language.
QString monthLabel(const QDate& month) {
    return QLocale().toString(month, QStringLiteral("MMM yyyy"));
}

DashboardTable quotesAndJobs(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Quotes and Jobs");
    t.headings = {QStringLiteral("Month"),      QStringLiteral("Quoted"),
                  QStringLiteral("Authorised"), QStringLiteral("Invoiced"),
                  QStringLiteral("Paid"),       QStringLiteral("Close rate (%)")};
    // Column 5 is the share of the month's quotes that became jobs; when Figures::percent gives no
    // value, that cell is blank.
    auto row = [](const QString& label, const Figures::Month& m) {
        return QVariantList{label,        m.quoted,
                            m.authorised, m.invoiced,
                            m.paid,       optional(Figures::percent(m.quotedBecameJobs, m.quoted))};
    };
    for (const Figures::Month& m : f.months)
        t.rows.append(row(monthLabel(m.month), m));
    // f.total() is passed through the same lambda, so the total's close rate comes from the
    // total's own quotedBecameJobs and quoted, not from averaging the monthly rates.
    t.total = row(QStringLiteral("Total"), f.total());
    // Charts Quoted through Paid as bars, with the label in column 0; the close rate in column 5
    // is left out because it is on a different scale.
    t.chartColumns = {1, 2, 3, 4};
    t.note = QStringLiteral("Close rate: the share of the month's quotes that have become jobs.");
    return t;
}

DashboardTable workInProgress(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Work in Progress");
    t.headings = {QStringLiteral("Since authorised"), QStringLiteral("Jobs"),
                  QStringLiteral("Value")};
    for (const Figures::AgeBucket& b : f.workInProgress)
        t.rows.append({b.label, b.jobs, money(b.amount)});
    // The total row's job count and value come from the figures' own totals rather than from
    // adding up the rows here.
    t.total = {QStringLiteral("Total"), f.workInProgressJobs(), money(f.workInProgressTotal())};
    t.chartColumns = {1};
    t.note = QStringLiteral("Jobs authorised and not yet invoiced, as of today.");
    return t;
}

DashboardTable cycleTime(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Cycle Time");
    t.headings = {QStringLiteral("Stage"), QStringLiteral("Jobs"), QStringLiteral("Median days"),
                  QStringLiteral("90th percentile days")};
    // A stage with no jobs shows blanks rather than a zero median. The 90th percentile is
    // converted to double so that it prints with one decimal, like the median. This table sets no
    // total row, so total stays empty.
    for (const Figures::CycleStage& s : f.cycle)
        t.rows.append({s.label, s.jobs, s.jobs ? QVariant(s.median) : QVariant(),
                       s.jobs ? QVariant(double(s.percentile90)) : QVariant()});
    // Charts the median and the 90th percentile per stage side by side.
    t.chartColumns = {2, 3};
    t.note = QStringLiteral("Whole days between the status dates, of the jobs whose later date "
                            "falls in the period.");
    return t;
}

DashboardTable supplements(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Supplements");
    t.headings = {QStringLiteral("Month"),
                  QStringLiteral("Jobs"),
                  QStringLiteral("Supplemented"),
                  QStringLiteral("Supplement rate (%)"),
                  QStringLiteral("Supplementary"),
                  QStringLiteral("Estimate"),
                  QStringLiteral("Supplementary ÷ estimate (%)")};
    auto row = [](const QString& label, const Figures::Month& m) {
        return QVariantList{label,
                            m.authorised,
                            m.jobsWithSupplement,
                            optional(Figures::percent(m.jobsWithSupplement, m.authorised)),
                            money(m.supplementary),
                            money(m.estimate),
                            optional(Figures::percent(m.supplementary, m.estimate))};
    };
    for (const Figures::Month& m : f.months)
        t.rows.append(row(monthLabel(m.month), m));
    t.total = row(QStringLiteral("Total"), f.total());
    // Charts only the two percentages, the supplement rate and supplementary ÷ estimate, as lines.
    t.chartColumns = {3, 6};
    t.chart = DashboardTable::Chart::Lines;
    t.note = QStringLiteral("Jobs authorised in the month with supplementary lines.");
    return t;
}

DashboardTable revenue(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Revenue");
    t.headings = {QStringLiteral("Month"),      QStringLiteral("Jobs invoiced"),
                  QStringLiteral("Parts"),      QStringLiteral("Labour"),
                  QStringLiteral("Invoiced"),   QStringLiteral("Received"),
                  QStringLiteral("Average job")};
    auto row = [](const QString& label, const Figures::Month& m) {
        // Invoiced is invoicedValue(), and the average job divides it by the number of jobs
        // invoiced; with no jobs invoiced, the average cell is blank.
        return QVariantList{label,
                            m.invoiced,
                            money(m.invoicedParts),
                            money(m.invoicedLabour),
                            money(m.invoicedValue()),
                            money(m.received),
                            optional(Figures::average(m.invoicedValue(), m.invoiced))};
    };
    for (const Figures::Month& m : f.months)
        t.rows.append(row(monthLabel(m.month), m));
    t.total = row(QStringLiteral("Total"), f.total());
    // Charts parts, labour and received; the invoiced total in column 4 is skipped, since it would
    // repeat parts plus labour.
    t.chartColumns = {2, 3, 5};
    t.note = QStringLiteral("Invoiced: the jobs' parts and labour before GST, discount and "
                            "excess. Received: the payments dated in the month.");
    return t;
}

DashboardTable owedByAge(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Owed by Age");
    t.headings = {QStringLiteral("Since invoiced"), QStringLiteral("Jobs"), QStringLiteral("Owed")};
    // Jobs are counted here from the buckets, while the amount total comes from owedTotal().
    int jobs = 0;
    for (const Figures::AgeBucket& b : f.owedByAge) {
        t.rows.append({b.label, b.jobs, money(b.amount)});
        jobs += b.jobs;
    }
    t.total = {QStringLiteral("Total"), jobs, money(f.owedTotal())};
    t.chartColumns = {2};
    t.note = QStringLiteral("Invoiced jobs not fully paid, with GST, as of today.");
    return t;
}

DashboardTable owedByPayer(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Owed by Payer");
    t.headings = {QStringLiteral("Payer"), QStringLiteral("Owed")};
    t.rows = {{QStringLiteral("Insurer"), money(f.owedByInsurer)},
              {QStringLiteral("Owner (excess)"), money(f.owedByOwner)}};
    // The two rows are the only amounts, so the total is simply their sum.
    t.total = {QStringLiteral("Total"), money(f.owedByInsurer + f.owedByOwner)};
    t.chartColumns = {1};
    t.note = QStringLiteral("The owner owes the excess, the insurer the rest.");
    return t;
}

DashboardTable parties(const QString& title, const QString& heading,
                       const QList<Figures::Party>& list) {
    DashboardTable t;
    t.title = title;
    t.headings = {heading,
                  QStringLiteral("Quotes"),
                  QStringLiteral("Jobs"),
                  QStringLiteral("Close rate (%)"),
                  QStringLiteral("Quoted"),
                  QStringLiteral("Jobs as quoted"),
                  QStringLiteral("Jobs as authorised"),
                  QStringLiteral("Variance"),
                  QStringLiteral("Variance (%)"),
                  QStringLiteral("Days to authorise")};
    // Days to authorise is an average rounded to one decimal: 25 days over 3 jobs gives
    // round(83.33) / 10 = 8.3. With no jobs that have days, the cell is blank.
    auto row = [](const Figures::Party& p) {
        return QVariantList{
            p.name,
            p.quotes,
            p.jobs,
            optional(Figures::percent(p.jobs, p.quotes)),
            money(p.quotedTotal),
            money(p.jobsQuoted),
            money(p.jobsTotal),
            money(p.variance()),
            optional(Figures::percent(p.variance(), p.jobsQuoted)),
            p.jobsWithDays
                ? QVariant(std::round(10.0 * double(p.daysToAuthorise) / p.jobsWithDays) / 10.0)
                : QVariant()};
    };
    // Builds a Party from the summed fields and passes it through the same row lambda. The total's
    // close rate, variance and average days are therefore recomputed from the totals. For example,
    // 2 jobs of 4 quotes plus 1 of 6 gives 3 of 10, that is 30 %, not the 40 % you would get by
    // averaging 50 % and 33 %.
    Figures::Party sum;
    sum.name = QStringLiteral("Total");
    for (const Figures::Party& p : list) {
        t.rows.append(row(p));
        sum.quotes += p.quotes;
        sum.jobs += p.jobs;
        sum.quotedTotal += p.quotedTotal;
        sum.jobsQuoted += p.jobsQuoted;
        sum.jobsTotal += p.jobsTotal;
        sum.daysToAuthorise += p.daysToAuthorise;
        sum.jobsWithDays += p.jobsWithDays;
    }
    t.total = row(sum);
    // Charts the jobs as quoted against the jobs as authorised for each party.
    t.chartColumns = {5, 6};
    t.note = QStringLiteral("Quotes made in the period. Variance: the jobs as authorised (with "
                            "supplementary and sublet work, adjustments taken off) against their "
                            "estimates as quoted.");
    return t;
}

DashboardTable margin(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Margin");
    t.headings = {QStringLiteral("Month"),           QStringLiteral("Jobs invoiced"),
                  QStringLiteral("Markup on parts"), QStringLiteral("Markup on labour"),
                  QStringLiteral("Markup"),          QStringLiteral("Per job")};
    auto row = [](const QString& label, const Figures::Month& m) {
        return QVariantList{label,
                            m.invoiced,
                            money(m.markupParts),
                            money(m.markupLabour),
                            money(m.markup()),
                            optional(Figures::average(m.markup(), m.invoiced))};
    };
    for (const Figures::Month& m : f.months)
        t.rows.append(row(monthLabel(m.month), m));
    t.total = row(QStringLiteral("Total"), f.total());
    t.chartColumns = {2, 3};
    t.chart = DashboardTable::Chart::StackedBars;
    t.note = QStringLiteral("The markup on cost of the jobs invoiced in the month.");
    return t;
}

DashboardTable lostQuotes(const Figures& f) {
    DashboardTable t;
    t.title = QStringLiteral("Lost Quotes");
    t.headings = {QStringLiteral("Month"), QStringLiteral("Quoted"), QStringLiteral("Lost"),
                  QStringLiteral("Lost share (%)"), QStringLiteral("Left Quoted")};
    // One column follows for each lost reason, in the order of f.lostReasons; the row lambda
    // appends the values in that same order.
    t.headings += f.lostReasons;
    auto row = [&f](const QString& label, const Figures::Month& m) {
        QVariantList values{label, m.quoted, m.lost, optional(Figures::percent(m.lost, m.quoted)),
                            m.lostLeftQuoted};
        // value() returns a default-constructed value for a reason the month lacks, so every row
        // gets one cell per reason heading.
        for (const QString& reason : f.lostReasons)
            values.append(m.lostByReason.value(reason));
        return values;
    };
    for (const Figures::Month& m : f.months)
        t.rows.append(row(monthLabel(m.month), m));
    t.total = row(QStringLiteral("Total"), f.total());
    // A bar per month, in parts: left Quoted, then each reason.
    for (qsizetype c = 4; c < t.headings.size(); ++c)
        t.chartColumns.append(int(c));
    t.chart = DashboardTable::Chart::StackedBars;
    t.note = QStringLiteral("Quotes made in the month and lost: closed as lost, by the reason "
                            "given, or left Quoted more than %1 days.")
                 .arg(f.lostQuoteDays);
    return t;
}

} // namespace

// The order of this list is the order of the tables. Insurers and Assessors share the parties
// builder and differ only in title, heading and list.
QList<DashboardTable> DashboardTables::build(const DashboardFigures& figures) {
    return {quotesAndJobs(figures),
            workInProgress(figures),
            cycleTime(figures),
            supplements(figures),
            revenue(figures),
            owedByAge(figures),
            owedByPayer(figures),
            parties(QStringLiteral("Insurers"), QStringLiteral("Insurer"), figures.insurers),
            parties(QStringLiteral("Assessors"), QStringLiteral("Assessor"), figures.assessors),
            margin(figures),
            lostQuotes(figures)};
}

// An invalid value, the blank of the tables, gives an empty string.
QString DashboardTables::cellText(const QVariant& value) {
    if (!value.isValid())
        return QString();
    if (value.typeId() == qMetaTypeId<Currency>()) {
        // Exact: the whole units grouped, then the cents.
        const qint64 cents = value.value<Currency>().roundedToCents().raw() / 100;
        const qint64 magnitude = cents < 0 ? -cents : cents;
        return (cents < 0 ? QStringLiteral("-") : QString()) + QLocale().toString(magnitude / 100) +
               QLocale().decimalPoint() +
               QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    }
    // Percentages and days print to one decimal, so 12.35 becomes "12.3" or "12.4" depending on
    // how the double rounds.
    if (value.typeId() == QMetaType::Double)
        return QLocale().toString(value.toDouble(), 'f', 1);
    if (value.typeId() == QMetaType::Int)
        return QLocale().toString(value.toInt());
    return value.toString();
}
