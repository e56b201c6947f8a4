/*
 * Hosts the dashboard: a period row with two date pickers, Refresh and a period label, above one
 * DashboardPanel tab for each caption in kTabCaptions. Reload reads DashboardFigures for the
 * chosen period from the database m_watch shows. ShowFigures then passes each panel the table at
 * its index from DashboardTables::build. m_stale marks figures to read when the dashboard is next
 * shown; DatabaseChanged and the debounced save timer set it, and Reload clears it. Reload does
 * nothing while m_watch shows no database.
 */
#include "dashboard/frmDashboard.h"

#include "core/Clock.h"
#include "core/RuntimeError.h"
#include "dashboard/DashboardPanel.h"
#include "insight/DashboardQuery.h"
#include "insight/DashboardTables.h"
#include "ui/ErrorReporter.h"
#include "ui/ProgressWindowSink.h"
#include "ui/Prompter.h"
#include "ui/Session.h"
#include "ui/frmProgress.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Module name passed with errors reported from Reload.
const QString kModule = QStringLiteral("frmDashboard");

// The tabs, in the order DashboardTables gives the tables. No mnemonic is one of the main window's
// (File, View, Tools, Help, Job Board, Dashboard).
const char* const kTabCaptions[] = {"&Quotes and Jobs", "&Work in Progress", "C&ycle Time",
                                    "&Supplements",     "Reve&nue",          "Owed by A&ge",
                                    "Owed by &Payer",   "&Insurers",         "&Assessors",
                                    "&Margin",          "&Lost Quotes"};

} // namespace

frmDashboard::frmDashboard(Session& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_watch(session) {
    setObjectName(QStringLiteral("frmDashboard"));
    BuildControls();
    // Quotes saved one after another are read once.
    m_reload.setSingleShot(true);
    m_reload.setInterval(500);
    connect(&m_reload, &QTimer::timeout, this, [this] {
        // While hidden, a save only marks the figures stale; showEvent reads them later.
        if (isVisible())
            Reload();
        else
            m_stale = true;
    });
    // start() restarts a running single-shot timer. Saves less than 500 ms apart therefore give
    // one reading 500 ms after the last of them.
    connect(&m_watch, &OpenDatabaseWatch::saved, &m_reload, qOverload<>(&QTimer::start));
}

frmDashboard::~frmDashboard() = default;

void frmDashboard::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* period = new QHBoxLayout;
    // Making the picker the label's buddy lets the label's mnemonic move focus to it.
    auto labelled = [this, period](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        period->addWidget(label);
        period->addWidget(control);
    };
    dtpFrom = new QDateEdit(this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateEdit(this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* box : {dtpFrom, dtpTo})
        box->setCalendarPopup(true);
    labelled(QStringLiteral("F&rom:"), dtpFrom);
    labelled(QStringLiteral("T&o:"), dtpTo);
    cmdRefresh = new QPushButton(QStringLiteral("R&efresh"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh->setToolTip(QStringLiteral("Read the figures again"));
    period->addWidget(cmdRefresh);
    lblPeriod = new QLabel(this);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    period->addWidget(lblPeriod, 1);
    layout->addLayout(period);

    tabFigures = new QTabWidget(this);
    tabFigures->setObjectName(QStringLiteral("tabFigures"));
    tabFigures->setUsesScrollButtons(true);
    for (const char* caption : kTabCaptions) {
        auto* panel = new DashboardPanel(tabFigures);
        // Uses the count before appending, so the panels are named pnlFigure0 to pnlFigure10.
        panel->setObjectName(QStringLiteral("pnlFigure%1").arg(m_panels.size()));
        // Tabs follow kTabCaptions, so tab i shows table i in ShowFigures.
        tabFigures->addTab(panel, QString::fromUtf8(caption));
        m_panels.append(panel);
    }
    layout->addWidget(tabFigures, 1);

    connect(cmdRefresh, &QPushButton::clicked, this, &frmDashboard::Reload);
    // A date typed in a picker counts once the picker is left; one from the calendar at once.
    for (QDateEdit* box : {dtpFrom, dtpTo})
        connect(box, &QDateEdit::editingFinished, this, [this, box] {
            // Reload stores each picker's date in shownDate, so leaving a picker unchanged reads
            // nothing. Before the first Reload the property is invalid, so leaving either picker
            // triggers a reading.
            if (box->property("shownDate").toDate() != box->date())
                Reload();
        });
}

void frmDashboard::DatabaseChanged() {
    // Only when follow() returns true are the figures dropped and the period reset.
    if (!m_watch.follow())
        return;
    // Figures() reports none until the next reading succeeds.
    m_figures.reset();
    const auto [from, to] = DashboardQuery::defaultPeriod(Clock::today());
    {
        // The pickers' signals are blocked while the default dates are set.
        const QSignalBlocker fromBlocker(dtpFrom);
        const QSignalBlocker toBlocker(dtpTo);
        dtpFrom->setDate(from);
        dtpTo->setDate(to);
    }
    m_stale = true;
    if (isVisible())
        Reload();
}

void frmDashboard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // DatabaseChanged may already have read the figures and cleared m_stale, so the check below
    // avoids a second reading.
    DatabaseChanged();
    if (m_stale)
        Reload();
}

void frmDashboard::Reload() {
    // Cleared first, so a reading that is refused or fails is not retried at the next show.
    m_stale = false;
    if (!m_watch.shown())
        return;
    const QDate from = dtpFrom->date();
    const QDate to = dtpTo->date();
    // Recorded before the period check, so an invalid period is not reported again when a picker
    // is left unchanged.
    for (QDateEdit* box : {dtpFrom, dtpTo})
        box->setProperty("shownDate", box->date());
    if (to < from) {
        MsgBox(QStringLiteral("The period ends before it starts. Choose a 'To' date on or after "
                              "the 'From' date."),
               MsgButtons::OK, MsgIcon::Warning);
        dtpTo->setFocus(Qt::OtherFocusReason);
        return;
    }
    std::unique_ptr<ProgressWindowSink> progress;
    // Only periods longer than kLongPeriodDays get a progress window; otherwise a null sink is
    // passed.
    if (from.daysTo(to) > DashboardQuery::kLongPeriodDays)
        progress = std::make_unique<ProgressWindowSink>(window(), true);
    try {
        std::optional<DashboardFigures> figures =
            DashboardQuery(*m_watch.shown(), m_session.ConfigDB.get())
                .calculate(from, to, progress.get());
        if (!figures)
            return; // stopped: the figures shown stay
        m_figures = std::move(figures);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Reload:ErrorHandler"));
        return;
    }
    ShowFigures();
}

void frmDashboard::ShowFigures() {
    const QList<DashboardTable> tables = DashboardTables::build(*m_figures);
    // Pairs panels and tables by index; whichever list is longer has its extra entries ignored.
    for (int i = 0; i < m_panels.size() && i < tables.size(); ++i)
        m_panels[i]->Show(tables[i]);
    const QLocale locale;
    // Uses the dates stored with the figures, so the label describes what was calculated.
    lblPeriod->setText(QStringLiteral("%1 to %2; work in progress and what is owed as of %3.")
                           .arg(locale.toString(m_figures->from, QLocale::ShortFormat),
                                locale.toString(m_figures->to, QLocale::ShortFormat),
                                locale.toString(m_figures->today, QLocale::ShortFormat)));
}
