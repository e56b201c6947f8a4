/*
 * Drives the dashboard window over the sample workshop database and checks what it shows. The
 * fixture builds the workshop file in a test folder, opens it into the shared AppState and pins
 * the clock after the last quote. Each test then shows a frmDashboard and reads its figures,
 * panels and grids. Later tests change rows directly in the database and announce the changes
 * through QuoteChangeNotifier, or answer prompts through ScriptedPrompter, to see how the window
 * rereads, refuses input and exports. The last test attaches the dashboard to the main window
 * instead.
 */
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "core/Clock.h"
#include "dashboard/DashboardCommands.h"
#include "dashboard/DashboardPanel.h"
#include "dashboard/frmDashboard.h"
#include "database/Database.h"
#include "database/RowReader.h"
#include "insight/DashboardTables.h"
#include "quote/QuoteChangeNotifier.h"
#include "quote/SampleWorkshop.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QFile>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The sample workshop, with today set a month and a half after its last quote so that its
// quotes fall in the default period and some of them are old enough to count as lost.
class DashboardWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Hiding or closing the windows these tests show must not end the application's event
        // loop.
        QApplication::setQuitOnLastWindowClosed(false);
        QString error;
        const QString path = folder.filePath(SampleWorkshop::fileName());
        ASSERT_TRUE(SampleWorkshop::Create(path, &error)) << error.toStdString();
        app.TavrinDB = std::make_shared<Database>(Database::Open(path));
        RowReader last =
            app.TavrinDB->ReadRows(QStringLiteral("SELECT Max(Int([Date])) FROM Quote"));
        ASSERT_TRUE(last.next());
        // Day numbers count from 30 December 1899, so a latest day of 45000 sets today to day
        // 45045 at 9:00, 45 days later.
        Clock::setNow(QDateTime(QDate(1899, 12, 30).addDays(last.integer(0) + 45), QTime(9, 0)));
    }
    void TearDown() override {
        // The dashboard is destroyed first, IsShuttingDown is set before the main window goes, and
        // the clock returns to real time last.
        dashboard.reset();
        app.IsShuttingDown = true;
        main.reset();
        Clock::reset();
    }
    void showDashboard() {
        dashboard = std::make_unique<frmDashboard>(app);
        dashboard->resize(1300, 700);
        dashboard->show();
        // Checks that read charts wait until the window is exposed on screen; otherwise the test
        // fails here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dashboard.get()));
    }
    // The figures a chart plots, all series together.
    static QList<qreal> plotted(QChart* chart) {
        QList<qreal> values;
        // Bar series give every value of every bar set, and line series give each point's y, in
        // series order.
        for (QAbstractSeries* series : chart->series()) {
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
                for (QBarSet* set : bars->barSets())
                    for (int i = 0; i < set->count(); ++i)
                        values.append(set->at(i));
            if (auto* line = qobject_cast<QLineSeries*>(series))
                for (const QPointF& p : line->points())
                    values.append(p.y());
        }
        return values;
    }
    static QByteArray head(const QString& path, int size) {
        QFile file(path);
        // A file that cannot be opened yields empty bytes, so the header comparison fails.
        return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
    }

    TestProgramFolder folder;
    AppState app;
    std::unique_ptr<frmQMain> main;
    std::unique_ptr<frmDashboard> dashboard;
};

TEST_F(DashboardWindowTest, OpensOnTheSampleWorkshopWithDataInEveryChart) {
    showDashboard();
    ASSERT_TRUE(dashboard->Figures().has_value());
    EXPECT_EQ(dashboard->Figures()->months.size(), 12);
    // Eleven panels are expected, each on its own tab of tabFigures.
    ASSERT_EQ(dashboard->PanelCount(), 11);
    auto* tabs = dashboard->findChild<QTabWidget*>(QStringLiteral("tabFigures"));
    ASSERT_TRUE(tabs);
    for (int i = 0; i < dashboard->PanelCount(); ++i) {
        DashboardPanel* panel = dashboard->Panel(i);
        SCOPED_TRACE(panel->Table().title.toStdString());
        // Each tab is made current before its chart is read.
        tabs->setCurrentIndex(i);
        const QList<qreal> values = plotted(panel->ChartView()->chart());
        // The check passes when at least one plotted value is non-zero.
        EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](qreal v) { return v != 0; }));
        // The table beside it: its rows, then its total in bold.
        const DashboardTable& table = panel->Table();
        QTableWidget* grid = panel->Grid();
        // A table with an empty total has no Total row in its grid.
        EXPECT_EQ(grid->rowCount(), table.rows.size() + (table.total.isEmpty() ? 0 : 1));
        if (!table.total.isEmpty()) {
            EXPECT_EQ(grid->item(grid->rowCount() - 1, 0)->text(), QStringLiteral("Total"));
            EXPECT_TRUE(grid->item(grid->rowCount() - 1, 0)->font().bold());
        }
    }
}

TEST_F(DashboardWindowTest, AnotherPeriodIsReadWhenItsDateIsLeftAndABackwardOneIsRefused) {
    showDashboard();
    auto* from = dashboard->findChild<QDateEdit*>(QStringLiteral("dtpFrom"));
    auto* to = dashboard->findChild<QDateEdit*>(QStringLiteral("dtpTo"));
    const QDate today = Clock::today();
    // Years back to 2001, taken with Enter (with progress and Stop, left alone), then 2001 alone:
    // the months are empty.
    from->setDate(QDate(2001, 1, 1));
    // Enter in the field takes the new date, and the figures are read over the period from it to
    // today.
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(dashboard->Figures()->from, QDate(2001, 1, 1));
    EXPECT_EQ(dashboard->Figures()->to, today);
    EXPECT_GT(dashboard->Figures()->total().quoted, 0);
    // The period to the end of 2001 still gives 12 months, but no quotes fall in it.
    to->setDate(QDate(2001, 12, 31));
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_EQ(dashboard->Figures()->months.size(), 12);
    EXPECT_EQ(dashboard->Figures()->total().quoted, 0);

    ScriptedPrompter prompter;
    // The warning waits for an OK, which the scripted prompter supplies.
    prompter.answer(MsgAnswer::OK);
    to->setDate(QDate(2000, 6, 30));
    QTest::keyClick(to, Qt::Key_Return);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("The period ends before it starts. Choose a 'To' date on or after "
                             "the 'From' date."));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(dashboard->Figures()->to, QDate(2001, 12, 31)); // the figures shown stay
}

TEST_F(DashboardWindowTest, AQuoteWrittenWhileItIsShownIsCountedShortlyAfter) {
    showDashboard();
    const int before = dashboard->Figures()->total().quoted;
    // The new quote is dated now, inside the shown period, so it adds one to the quoted count.
    app.TavrinDB->Execute(
        QStringLiteral("INSERT INTO Quote (Status, Revision, [Date]) VALUES (0, 0, ?)"),
        {Clock::now()});
    for (qint32 id : {1, 2}) // two saves, one reading
        QuoteChangeNotifier::of(*app.TavrinDB).notifyQuoteChanged(id);
    // The count is unchanged straight after the notices, so the reading is deferred. qWaitFor then
    // runs the event loop until the count rises by one or its timeout passes.
    EXPECT_EQ(dashboard->Figures()->total().quoted, before);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dashboard->Figures()->total().quoted == before + 1; }));
}

TEST_F(DashboardWindowTest, ARecordSavedInTheBrowserIsShownShortlyAfterOnlyWhileShown) {
    showDashboard();
    QString insurer;
    // The first named insurer is picked, skipping the (none) row, so the rename has rows to
    // change.
    for (const DashboardFigures::Party& p : dashboard->Figures()->insurers)
        if (p.name != QStringLiteral("(none)") && insurer.isEmpty())
            insurer = p.name;
    ASSERT_FALSE(insurer.isEmpty());
    auto named = [this](const QString& name) {
        for (const DashboardFigures::Party& p : dashboard->Figures()->insurers)
            if (p.name == name)
                return true;
        return false;
    };
    auto rename = [this](const QString& from, const QString& to) {
        app.TavrinDB->Execute(QStringLiteral("UPDATE Vehicle SET Insurer = ? WHERE Insurer = ?"),
                              {to, from});
        // notifyRecordsChanged carries no quote number, unlike notifyQuoteChanged.
        QuoteChangeNotifier::of(*app.TavrinDB).notifyRecordsChanged();
    };
    rename(insurer, QStringLiteral("Renamed Mutual"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return named(QStringLiteral("Renamed Mutual")); }));

    // Hidden, it reads nothing until it is shown again.
    dashboard->hide();
    rename(QStringLiteral("Renamed Mutual"), QStringLiteral("Second Name"));
    // After 800 ms of event processing while hidden, the figures still show the old name.
    QTest::qWait(800);
    EXPECT_TRUE(named(QStringLiteral("Renamed Mutual")));
    dashboard->show();
    // Showing the window again rereads at once: the new name is there without any wait.
    EXPECT_TRUE(named(QStringLiteral("Second Name")));
}

TEST_F(DashboardWindowTest, ExportWritesPngPdfAndAWorkbookWithTheFigures) {
    showDashboard();
    DashboardPanel* panel = dashboard->Panel(0);
    auto* export_ = panel->findChild<QPushButton*>(QStringLiteral("cmdExport"));
    ASSERT_TRUE(export_);
    const QString png = folder.filePath(QStringLiteral("jobs.png"));
    const QString pdf = folder.filePath(QStringLiteral("jobs.pdf"));
    const QString xlsx = folder.filePath(QStringLiteral("jobs.xlsx"));
    ScriptedPrompter prompter;
    for (const QString& path : {png, pdf, xlsx}) {
        // Each click takes the next scripted save path, so the three clicks write PNG, PDF and
        // XLSX in turn.
        prompter.answerSaveFile(path);
        QTest::mouseClick(export_, Qt::LeftButton);
    }
    EXPECT_EQ(prompter.prompts().first().text, QStringLiteral("Export Quotes and Jobs"));
    // The first bytes must match the PNG and PDF file headers.
    EXPECT_EQ(head(png, 8), QByteArray("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(head(pdf, 5), QByteArray("%PDF-"));

    QProcess unzip;
    // This needs an unzip program on the path. -p prints the worksheet and shared strings to
    // standard output, so their XML can be searched.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml"),
                 QStringLiteral("xl/sharedStrings.xml")});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString workbook = QString::fromUtf8(unzip.readAllStandardOutput());
    // The second cell of the panel's total row must appear as a numeric cell value in the sheet.
    const int quoted = panel->Table().total[1].toInt();
    ASSERT_GT(quoted, 0);
    EXPECT_TRUE(workbook.contains(QStringLiteral("<v>%1</v>").arg(quoted)));
    EXPECT_TRUE(workbook.contains(QStringLiteral("Close rate (%)")));
    EXPECT_TRUE(workbook.contains(QStringLiteral(">Total<")));

    // A file of another kind is refused with the reason.
    prompter.answerSaveFile(folder.filePath(QStringLiteral("jobs.doc")));
    // The refusal message waits for OK.
    prompter.answer(MsgAnswer::OK);
    QTest::mouseClick(export_, Qt::LeftButton);
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("The figures could not be saved to '%1'.\r\n\r\nChoose a file name "
                             "ending in .png, .pdf or .xlsx.")
                  .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("jobs.doc")))));
    // Nothing is written for a refused extension.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("jobs.doc"))));
}

TEST_F(DashboardWindowTest, ToolsDashboardBringsItsTabBesideTheHomeScreen) {
    main = std::make_unique<frmQMain>(app);
    auto* home = new QWidget;
    // Attaching turns the home screen into a tab widget, with the original home widget first and
    // the dashboard tab after it.
    main->SetHomeScreen(home);
    AttachDashboard(*main, app);
    main->show();
    auto* tabs = qobject_cast<QTabWidget*>(main->HomeScreen());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->widget(0), home);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("&Job Board"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("&Dashboard"));
    // Logon comes before the menu item is looked up and checked as enabled.
    main->LogonComplete(QStringLiteral("Admin"));
    QAction* command = main->MenuItem(QStringLiteral("mnuDashboardQMain"));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("Das&hboard"));
    EXPECT_TRUE(command->isEnabled());
    // Triggering the item makes the dashboard tab current, with its figures already loaded.
    command->trigger();
    auto* dashboard = qobject_cast<frmDashboard*>(tabs->currentWidget());
    ASSERT_TRUE(dashboard);
    ASSERT_TRUE(dashboard->Figures().has_value());
    EXPECT_GT(dashboard->Figures()->total().quoted, 0);
}

} // namespace
