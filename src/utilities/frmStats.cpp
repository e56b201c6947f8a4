/*
 * Shows quote statistics for a date range. Each of the two free-text date boxes is paired with a
 * calendar picker, which overwrites the box whenever its date changes. Result labels read "Not
 * calculated yet" until a calculation succeeds. Calculate reads and checks both boxes, has
 * StatsReport compute the figures from m_db and m_config and save a summary, and then formats the
 * labels through QuoteStatistics. A RuntimeError is reported as non-critical and leaves the labels
 * as they were.
 */
#include "utilities/frmStats.h"

#include "core/Clock.h"
#include "core/QuoteStatistics.h"
#include "core/RegionalRules.h"
#include "core/RuntimeError.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/Prompter.h"
#include "utilities/StatsReport.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Module name given to the error reporter when a calculation fails.
const QString kModule = QStringLiteral("frmStats");
const QString kNotCalculated = QStringLiteral("Not calculated yet");

// The locale's short date, with a four-digit year.
QString SystemDateText(const QDate& date) {
    // Only a format without "yyyy" is widened: "d/MM/yy" becomes "d/MM/yyyy". A format that
    // already has "yyyy" is kept as it is.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return QLocale().toString(date, format);
}

QLabel* ResultLabel(QWidget* parent, const QString& name) {
    // Every result label starts with kNotCalculated and keeps it until the first successful
    // calculation.
    auto* label = new QLabel(kNotCalculated, parent);
    label->setObjectName(name);
    label->setMinimumWidth(120);
    return label;
}

QLineEdit* DateBox(QWidget* parent, const QString& name, const QString& tip) {
    // A plain line edit with no mask or validator; its text is checked only when Calculate is
    // pressed.
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    return box;
}

QDateEdit* DatePicker(QWidget* parent, const QString& name, const QString& tip) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setToolTip(tip);
    picker->setCalendarPopup(true);
    // The picker shows dd-MM-yyyy, the same form the change handlers write into the boxes.
    picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    return picker;
}

} // namespace

frmStats::frmStats(Database& db, QWidget* parent, Database* config)
    : QDialog(parent), m_db(db), m_config(config) {
    setObjectName(QStringLiteral("frmStats"));
    setWindowTitle(QStringLiteral("Statistics      "));

    auto* fraPeriod = new QGroupBox(QStringLiteral("Reporting Period"), this);
    fraPeriod->setObjectName(QStringLiteral("fraReportingPeriod"));
    txtStartDate = DateBox(fraPeriod, QStringLiteral("txtStartDate"),
                           QStringLiteral("Start date for calculation and reporting"));
    dtpStartDate = DatePicker(fraPeriod, QStringLiteral("dtpStartDate"),
                              QStringLiteral("Click to select start date"));
    txtEndDate = DateBox(fraPeriod, QStringLiteral("txtEndDate"),
                         QStringLiteral("End date for calculation and reporting"));
    dtpEndDate = DatePicker(fraPeriod, QStringLiteral("dtpEndDate"),
                            QStringLiteral("Click to select end date"));
    lblNumberDays = ResultLabel(fraPeriod, QStringLiteral("lblNumberDays"));
    auto* period = new QGridLayout(fraPeriod);
    period->addWidget(new QLabel(QStringLiteral("Start Date"), fraPeriod), 0, 0);
    period->addWidget(txtStartDate, 0, 1);
    period->addWidget(dtpStartDate, 0, 2);
    period->addWidget(new QLabel(QStringLiteral("End Date"), fraPeriod), 1, 0);
    period->addWidget(txtEndDate, 1, 1);
    period->addWidget(dtpEndDate, 1, 2);
    period->addWidget(new QLabel(QStringLiteral("Number of days reported on:"), fraPeriod), 2, 0, 1,
                      2);
    period->addWidget(lblNumberDays, 2, 2);

    auto* fraStatistics = new QGroupBox(QStringLiteral("Quoting Statistics"), this);
    fraStatistics->setObjectName(QStringLiteral("fraQuotingStatistics"));
    lblQuotesCompleted = ResultLabel(fraStatistics, QStringLiteral("lblQuotesCompleted"));
    lblJobsAuthorised = ResultLabel(fraStatistics, QStringLiteral("lblJobsAuthorised"));
    lblJobsInvoiced = ResultLabel(fraStatistics, QStringLiteral("lblJobsInvoiced"));
    lblJobsPaid = ResultLabel(fraStatistics, QStringLiteral("lblJobsPaid"));
    lblCashIntake = ResultLabel(fraStatistics, QStringLiteral("lblCashIntake"));
    auto* statistics = new QGridLayout(fraStatistics);
    const std::pair<const char*, QLabel*> statisticRows[] = {
        {"Total quotes completed:", lblQuotesCompleted},
        {"No. authorised jobs:", lblJobsAuthorised},
        {"No. invoiced jobs:", lblJobsInvoiced},
        {"No. paid jobs:", lblJobsPaid},
        {"Cash intake for period:", lblCashIntake}};
    int row = 0;
    // Captions go in column 0 and values in column 1, with row advanced after each pair, so the
    // table order is the on-screen order.
    for (const auto& [caption, label] : statisticRows) {
        statistics->addWidget(new QLabel(QString::fromLatin1(caption), fraStatistics), row, 0);
        statistics->addWidget(label, row++, 1);
    }

    auto* fraAverages = new QGroupBox(QStringLiteral("Quoting Averages"), this);
    fraAverages->setObjectName(QStringLiteral("fraQuotingAverages"));
    lblAvgQuotesPerDay = ResultLabel(fraAverages, QStringLiteral("lblAvgQuotesPerDay"));
    lblAvgQuoteAmount = ResultLabel(fraAverages, QStringLiteral("lblAvgQuoteAmount"));
    auto* averages = new QGridLayout(fraAverages);
    averages->addWidget(new QLabel(QStringLiteral("Average quotes per day:"), fraAverages), 0, 0);
    averages->addWidget(lblAvgQuotesPerDay, 0, 1);
    averages->addWidget(new QLabel(QStringLiteral("Average quote amount:"), fraAverages), 1, 0);
    averages->addWidget(lblAvgQuoteAmount, 1, 1);

    cmdCalculate = new QPushButton(QStringLiteral("C&alculate          "), this);
    cmdCalculate->setObjectName(QStringLiteral("cmdCalculate"));
    cmdCalculate->setToolTip(QStringLiteral("Calculate statistics over given date range"));
    cmdCalculate->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Close this form"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCalculate);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraPeriod);
    layout->addWidget(fraStatistics);
    layout->addWidget(fraAverages);
    layout->addLayout(buttons);

    // Today comes from Clock rather than the system clock, so a pinned clock fixes it. setDate
    // runs before the pickers are connected, so their change handlers do not fire and the boxes
    // keep the locale form until a picker is changed.
    const QDate today = Clock::now().date();
    dtpStartDate->setDate(today);
    dtpEndDate->setDate(today);
    txtStartDate->setText(SystemDateText(today));
    txtEndDate->setText(SystemDateText(today));

    connect(dtpStartDate, &QDateEdit::dateChanged, this, &frmStats::dtpStartDate_Change);
    connect(dtpEndDate, &QDateEdit::dateChanged, this, &frmStats::dtpEndDate_Change);
    connect(cmdCalculate, &QPushButton::clicked, this, &frmStats::cmdCalculate_Click);
    // Close accepts the dialog; the figures saved by a calculation are already stored.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    SetAccessibleNames(this, {{"txtStartDate", "Start date"},
                              {"dtpStartDate", "Start date calendar"},
                              {"txtEndDate", "End date"},
                              {"dtpEndDate", "End date calendar"}});
}

void frmStats::dtpStartDate_Change() {
    // A picker change replaces whatever was typed in the box.
    txtStartDate->setText(dtpStartDate->date().toString(QStringLiteral("dd-MM-yyyy")));
}

void frmStats::dtpEndDate_Change() {
    txtEndDate->setText(dtpEndDate->date().toString(QStringLiteral("dd-MM-yyyy")));
}

std::optional<QDate> frmStats::readDate(QLineEdit* box) {
    // When ValidateDateField refuses the box, nothing is returned at once. Only a box it passes
    // but ReadDate cannot read gets the warning here and has focus sent back.
    if (!ValidateDateField(box))
        return std::nullopt;
    if (const auto date = ReadDate(box->text()))
        return date->date();
    MsgBox(QStringLiteral("'' is not a valid date.\nExample of a valid date: 13-4-1996"),
           MsgButtons::OK, MsgIcon::Warning, QStringLiteral("Tavrin"));
    box->setFocus();
    return std::nullopt;
}

void frmStats::cmdCalculate_Click() {
    // The start box is read first, so when both boxes are bad only the start box is warned about
    // and focused.
    const auto start = readDate(txtStartDate);
    if (!start)
        return;
    const auto end = readDate(txtEndDate);
    if (!end)
        return;
    // Equal dates pass, so a single day can be reported on.
    if (*end < *start) {
        MsgBox(QStringLiteral("Reporting date range is invalid: end date must be greater than or "
                              "equal to start date."),
               MsgButtons::OK, MsgIcon::Warning);
        return;
    }

    try {
        StatsReport report(m_db, m_config);
        const StatsFigures figures = report.Calculate(*start, *end);
        // Calculate and SaveSummary both run before any label changes, so a throw from either
        // leaves every label as it was.
        report.SaveSummary(figures);

        // The same day count feeds both the days label and the quotes-per-day average.
        const qint64 days = QuoteStatistics::NumberOfDays(*start, *end);
        lblNumberDays->setText(QString::number(days));
        lblQuotesCompleted->setText(QString::number(figures.QuotesCompleted));
        lblAvgQuotesPerDay->setText(
            QuoteStatistics::AverageQuotesPerDayText(figures.QuotesCompleted, days));
        lblJobsAuthorised->setText(QString::number(figures.JobsAuthorised));
        lblJobsInvoiced->setText(QString::number(figures.JobsInvoiced));
        lblJobsPaid->setText(QString::number(figures.JobsPaid));
        lblCashIntake->setText(QuoteStatistics::CashIntakeText(figures.CashIntake));
        lblAvgQuoteAmount->setText(
            QuoteStatistics::AverageQuoteAmountText(figures.CashIntake, figures.QuotesCompleted));
    } catch (const RuntimeError& err) {
        // The error is reported with the module and handler name, and the dialog stays open for
        // another try.
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdCalculate_Click:ErrorHandler"));
    }
}
