#include "../quoteeditor/QuoteEditorFixture.h"
#include "Eventually.h"
#include "ModalDialogHelper.h"
#include "ReportTemplateFolder.h"
#include "UserInput.h"
#include "board/JobBoardCommands.h"
#include "board/frmJobBoard.h"
#include "core/ProgramFolder.h"
#include "core/QuoteCodes.h"
#include "dashboard/DashboardCommands.h"
#include "dashboard/frmDashboard.h"
#include "quote/JobBoardModel.h"
#include "quoteeditor/JobWorkflowCommands.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmCloseAsLost.h"
#include "quoteeditor/frmInvoice.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"

#include <QAbstractItemView>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The board on the editor fixture's database (Jane Citizen's Toyota, insured with "Policy 55 with
// Insure Co", and Bob Builder's Ford, uninsured), with the quote editor opened as the program
// opens it and the job workflow attached to it.
class JobBoardWindowTest : public QuoteEditorTest {
protected:
    void SetUp() override {
        QuoteEditorTest::SetUp();
        // The board opens the program's own editor frame.
        app.IsShuttingDown = true;
        delete editor.data();
        app.IsShuttingDown = false;
        ASSERT_TRUE(SeedReportTemplates(folder.path()));
        app.ConfigDBName = folder.filePath(QStringLiteral("CONFIG.MDB"));
        setConfigField(QStringLiteral("ABN"), QStringLiteral("12 345 678 901"));
        AttachJobWorkflow(editors, {}, {});
    }
    void TearDown() override {
        board.reset();
        editor = editors.Current();
        QuoteEditorTest::TearDown();
    }

    qint32 quote(int status, qint32 vehicle) {
        const qint32 id = insertQuote(status, 0);
        db().Execute(
            QStringLiteral("UPDATE Quote SET VehicleID = ?, AuthDate = ? WHERE QuoteID = ?"),
            {vehicle, Clock::now(), id});
        return id;
    }
    void showBoard() {
        board = std::make_unique<frmJobBoard>(app, editors);
        board->resize(1200, 700);
        board->DatabaseChanged();
        board->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    }
    QListView* column(int status) { return board->ColumnView(status); }
    QList<qint32> ids(int status) {
        QList<qint32> out;
        for (int row = 0; row < board->Column(status)->rowCount(); ++row)
            out.append(board->Column(status)->quoteIdAt(row));
        return out;
    }
    // Clicks the quote's card.
    void clickCard(int status, qint32 id) {
        QListView* view = column(status);
        const QRect card =
            view->visualRect(board->Column(status)->index(board->Column(status)->rowOf(id), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, card.center());
    }
    ScriptedPrompter prompter;
    std::unique_ptr<frmJobBoard> board;
};

TEST_F(JobBoardWindowTest, PickingAnInsurerInTheListLeavesThatInsurersJobs) {
    const qint32 insured = quote(JobStatus::Quoted, 1);
    const qint32 uninsured = quote(JobStatus::Quoted, 2);
    const qint32 authorised = quote(JobStatus::Authorised, 1);
    showBoard();
    EXPECT_EQ(Control<QLabel>(board.get(), QStringLiteral("lblDatabaseName"))->text(),
              QStringLiteral("TAVRIN2.MDB"));
    EXPECT_FALSE(Control<QLabel>(board.get(), QStringLiteral("lblSample"))->isVisible());
    EXPECT_EQ(ids(JobStatus::Quoted), (QList<qint32>{insured, uninsured}));

    auto* insurers = Control<QComboBox>(board.get(), QStringLiteral("cmbInsurer"));
    ASSERT_EQ(insurers->count(), 2);
    EXPECT_EQ(insurers->itemText(1), QStringLiteral("Policy 55 with Insure Co"));
    PickRow(insurers, 1);
    EXPECT_EVENTUALLY_EQ(ids(JobStatus::Quoted), QList<qint32>{insured});
    EXPECT_EQ(ids(JobStatus::Authorised), QList<qint32>{authorised});
    PickRow(insurers, 0);
    EXPECT_EVENTUALLY_EQ(ids(JobStatus::Quoted), (QList<qint32>{insured, uninsured}));
}

TEST_F(JobBoardWindowTest, AJobCardFromTheMenuKeyRunsTheJobWorkflowAndMovesTheCard) {
    const qint32 id = quote(JobStatus::Quoted, 1);
    showBoard();
    clickCard(JobStatus::Quoted, id);
    prompter.answer(MsgAnswer::Yes);
    bool invoiceShown = false;
    ModalDialogHelper::onNextShown<QMenu>([](QMenu* menu) {
        auto* item = menu->findChild<QAction*>(QStringLiteral("mnuJobCardBoard"));
        ASSERT_TRUE(item);
        EXPECT_FALSE(
            menu->findChild<QAction*>(QStringLiteral("mnuResetJobStatusBoard"))->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    ModalDialogHelper::onNextShown<frmInvoice>([&invoiceShown](frmInvoice* d) {
        invoiceShown = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Job Card"));
        QRadioButton* statusOnly = d->optGroupPrint[3];
        QTest::mouseClick(statusOnly, Qt::LeftButton, {}, QPoint(8, statusOnly->height() / 2));
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
        QTest::mouseClick(d->cmdClose, Qt::LeftButton);
    });
    QTest::keyClick(column(JobStatus::Quoted), Qt::Key_Menu);
    EXPECT_TRUE(invoiceShown);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text,
              QStringLiteral("Job status will be changed from Quoted to Authorised.\r\n\r\n"
                             "Continue?"));
    EXPECT_EQ(prompter.prompts()[0].caption, QStringLiteral("Orlenta Tavrin"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Authorised);
    EXPECT_EVENTUALLY_EQ(ids(JobStatus::Authorised), QList<qint32>{id});
    EXPECT_TRUE(ids(JobStatus::Quoted).isEmpty());
}

// Close as Lost from the card's menu asks the reason from the list (picked in the combo's list);
// the quote keeps its status, takes the reason and the day and leaves the board. Reopen Quote in
// the quote window brings it back.
TEST_F(JobBoardWindowTest, ClosingAQuoteAsLostTakesItsReasonAndReopeningBringsItBack) {
    const qint32 lost = quote(JobStatus::Quoted, 1);
    const qint32 open = quote(JobStatus::Quoted, 2);
    showBoard();
    clickCard(JobStatus::Quoted, lost);
    bool asked = false;
    ModalDialogHelper::onNextShown<QMenu>([](QMenu* menu) {
        auto* item = menu->findChild<QAction*>(QStringLiteral("mnuCloseAsLostBoard"));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        EXPECT_EQ(item->text(), QStringLiteral("Close as &Lost..."));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    ModalDialogHelper::onNextShown<frmCloseAsLost>([&asked, lost](frmCloseAsLost* d) {
        asked = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Close as Lost"));
        EXPECT_EQ(d->lblQuote->text(), QStringLiteral("Why was quote %1 lost?").arg(lost));
        ASSERT_EQ(d->cmbLostReason->count(), 5);
        EXPECT_EQ(d->cmbLostReason->currentText(), QStringLiteral("Price"));
        EXPECT_EQ(d->focusWidget(), d->cmbLostReason);
        PickRow(d->cmbLostReason, 1);
        QTest::keyClick(d->cmbLostReason, Qt::Key_Return);
    });
    QTest::keyClick(column(JobStatus::Quoted), Qt::Key_Menu);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_EQ(quoteField(lost, QStringLiteral("Status")).toInt(), JobStatus::Quoted);
    EXPECT_EQ(quoteField(lost, QStringLiteral("LostReason")).toString(),
              QStringLiteral("Insurer chose another repairer"));
    EXPECT_EQ(quoteField(lost, QStringLiteral("LostDate")).toDateTime(), Clock::now());
    QTRY_COMPARE(ids(JobStatus::Quoted), QList<qint32>{open});

    // The quote window shows it lost, offers Reopen and no second closing.
    mdiQuoteEd* frame = editors.Current();
    ASSERT_TRUE(frame && frame->ActiveQuote());
    EXPECT_EQ(Control<QLabel>(frame->ActiveQuote(), QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Lost (Insurer chose another repairer)"));
    frame->RefreshMenus();
    EXPECT_FALSE(frame->MenuItem(QStringLiteral("mnuCloseAsLostQuoteEd"))->isEnabled());
    QAction* reopen = frame->MenuItem(QStringLiteral("mnuReopenQuoteQuoteEd"));
    ASSERT_TRUE(reopen->isEnabled());
    reopen->trigger();
    EXPECT_TRUE(quoteField(lost, QStringLiteral("LostReason")).isNull());
    EXPECT_TRUE(quoteField(lost, QStringLiteral("LostDate")).isNull());
    EXPECT_EQ(Control<QLabel>(frame->ActiveQuote(), QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Quoted"));
    QTRY_COMPARE(ids(JobStatus::Quoted), (QList<qint32>{lost, open}));
}

// Cancelling leaves the quote open; a card past Quoted cannot be closed as lost.
TEST_F(JobBoardWindowTest, CancellingTheReasonLeavesTheQuoteOpen) {
    const qint32 id = quote(JobStatus::Quoted, 1);
    const qint32 authorised = quote(JobStatus::Authorised, 2);
    showBoard();
    clickCard(JobStatus::Quoted, id);
    ModalDialogHelper::onNextShown<QMenu>([](QMenu* menu) {
        auto* item = menu->findChild<QAction*>(QStringLiteral("mnuCloseAsLostBoard"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    ModalDialogHelper::onNextShown<frmCloseAsLost>(
        [](frmCloseAsLost* d) { QTest::keyClick(d->cmbLostReason, Qt::Key_Escape); });
    QTest::keyClick(column(JobStatus::Quoted), Qt::Key_Menu);
    EXPECT_TRUE(quoteField(id, QStringLiteral("LostDate")).isNull());

    board->activateWindow();
    clickCard(JobStatus::Authorised, authorised);
    bool shown = false;
    ModalDialogHelper::onNextShown<QMenu>([&shown](QMenu* menu) {
        shown = true;
        EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("mnuCloseAsLostBoard"))->isEnabled());
        menu->close();
    });
    QTest::keyClick(column(JobStatus::Authorised), Qt::Key_Menu);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ids(JobStatus::Quoted), QList<qint32>{id});
}

TEST_F(JobBoardWindowTest, ArrowsMoveBetweenColumnsAndEnterOrADoubleClickOpensTheQuote) {
    const qint32 quoted = quote(JobStatus::Quoted, 1);
    const qint32 authorised = quote(JobStatus::Authorised, 2);
    showBoard();
    clickCard(JobStatus::Quoted, quoted);
    QTest::keyClick(column(JobStatus::Quoted), Qt::Key_Right);
    ASSERT_TRUE(column(JobStatus::Authorised)->hasFocus());
    EXPECT_EQ(column(JobStatus::Authorised)->currentIndex().row(),
              board->Column(JobStatus::Authorised)->rowOf(authorised));
    QTest::keyClick(column(JobStatus::Authorised), Qt::Key_Left);
    ASSERT_TRUE(column(JobStatus::Quoted)->hasFocus());

    QTest::keyClick(column(JobStatus::Quoted), Qt::Key_Return);
    ASSERT_TRUE(editors.Current());
    ASSERT_TRUE(editors.Current()->ActiveQuote());
    EXPECT_EQ(editors.Current()->ActiveQuote()->QuoteID(), quoted);
    // Its open window is brought forward, not a second one opened.
    board->activateWindow();
    column(JobStatus::Quoted)->setFocus();
    QTest::keyClick(column(JobStatus::Quoted), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(editors.Current()->QuoteWindows().size(), 1);

    // A double click opens the card's quote too (QTest's double click is the second click
    // alone).
    QListView* view = column(JobStatus::Authorised);
    const QRect card = view->visualRect(board->Column(JobStatus::Authorised)->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, card.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, card.center());
    ASSERT_TRUE(editors.Current()->ActiveQuote());
    EXPECT_EQ(editors.Current()->ActiveQuote()->QuoteID(), authorised);
    EXPECT_EQ(editors.Current()->QuoteWindows().size(), 2);
}

TEST_F(JobBoardWindowTest, TheSampleWorkshopIsMarked) {
    const QString sample = folder.filePath(QStringLiteral("SAMPLE.MDB"));
    ASSERT_TRUE(QFile::copy(app.TavrinDBName, sample));
    app.TavrinDB = std::make_shared<Database>(Database::Open(sample));
    app.TavrinDBName = sample;
    showBoard();
    EXPECT_EQ(Control<QLabel>(board.get(), QStringLiteral("lblDatabaseName"))->text(),
              QStringLiteral("SAMPLE.MDB"));
    EXPECT_TRUE(Control<QLabel>(board.get(), QStringLiteral("lblSample"))->isVisible());
}

TEST_F(JobBoardWindowTest, AServerDatabasesPasswordIsNeverShown) {
    app.TavrinDBName = QStringLiteral("postgresql://ann:s3cret@db.example:5432/workshop");
    showBoard();
    const QLabel* name = Control<QLabel>(board.get(), QStringLiteral("lblDatabaseName"));
    EXPECT_EQ(name->text(), QStringLiteral("postgresql://ann@db.example:5432/workshop"));
    EXPECT_FALSE(name->toolTip().contains(QStringLiteral("s3cret")));
}

TEST(JobBoardHomeScreenTest, TheMainWindowShowsTheBoardWhileADatabaseIsOpen) {
    TestProgramFolder folder;
    ProgramFolder::setPath(folder.path());
    QApplication::setQuitOnLastWindowClosed(false);
    AppState app;
    frmQMain main(app);
    QuoteEditorHost editors{app};
    AttachJobBoard(main, app, editors);
    main.show();
    const int bar = main.height();
    auto* board = main.findChild<frmJobBoard*>();
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->isHidden());

    const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
    app.TavrinDB = std::make_shared<Database>(Database::Open(path));
    app.TavrinDBName = path;
    main.RefreshCommandStates();
    EXPECT_FALSE(board->isHidden());
    const int tall = main.height();
    EXPECT_GT(tall, bar);
    EXPECT_EQ(Control<QLabel>(board, QStringLiteral("lblDatabaseName"))->text(),
              QStringLiteral("TAVRIN2.MDB"));

    app.TavrinDB->Close();
    app.TavrinDB.reset();
    main.RefreshCommandStates();
    EXPECT_TRUE(board->isHidden());
    // A bar again, as start-up sizes it.
    EXPECT_LT(main.height(), tall);
    EXPECT_EQ(main.height(), main.sizeHint().height());
    app.IsShuttingDown = true;
}

TEST(JobBoardHomeScreenTest, TheBoardAndTheDashboardShareTabsThatFollowTheDatabase) {
    TestProgramFolder folder;
    ProgramFolder::setPath(folder.path());
    QApplication::setQuitOnLastWindowClosed(false);
    AppState app;
    frmQMain main(app);
    QuoteEditorHost editors{app};
    AttachJobBoard(main, app, editors);
    AttachDashboard(main, app);
    main.show();
    const int bar = main.height();
    auto* tabs = qobject_cast<QTabWidget*>(main.HomeScreen());
    ASSERT_TRUE(tabs);
    auto* board = main.findChild<frmJobBoard*>();
    auto* dashboard = main.findChild<frmDashboard*>();
    ASSERT_TRUE(board && dashboard);
    EXPECT_TRUE(tabs->isHidden());

    const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
    QString error;
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
    auto open = [&] {
        app.TavrinDB = std::make_shared<Database>(Database::Open(path));
        app.TavrinDBName = path;
        main.RefreshCommandStates();
    };
    open();
    EXPECT_FALSE(tabs->isHidden());
    EXPECT_TRUE(board->isVisible());
    EXPECT_GT(main.height(), bar);

    QTabBar* tabBar = tabs->tabBar();
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(1).center());
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_FALSE(board->isVisible());

    app.TavrinDB->Close();
    app.TavrinDB.reset();
    main.RefreshCommandStates();
    EXPECT_TRUE(tabs->isHidden());
    EXPECT_EQ(main.height(), main.sizeHint().height());

    // Opened again on the dashboard's tab: the board stays behind it.
    open();
    EXPECT_FALSE(tabs->isHidden());
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_TRUE(board->isHidden());
    app.IsShuttingDown = true;
}

} // namespace
