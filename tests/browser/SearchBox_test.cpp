/*
 * Tests the quick search box reached by Ctrl+K across the main window, the database browser and
 * the quote editor. The fixture builds the main window, attaches the quote editor host, the
 * browser host and the search, then shows the window and waits until it is active, because the
 * shortcut goes to the active window. searchFor presses Ctrl+K, waits for a SearchBox to take the
 * focus and types into it. The results list mixes heading rows and match rows, and Enter opens the
 * chosen client, vehicle or quote in the browser or the editor. TearDown closes those windows and
 * flushes deferred deletes before the main window is destroyed.
 */
#include "BrowserWindowFixture.h"
#include "browser/BrowseTabs.h"
#include "browser/BrowserCommands.h"
#include "browser/SearchCommands.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/frmQMain.h"
#include "ui/SearchBox.h"

#include <QListWidget>
#include <QToolBar>

namespace {

// The main window with the browser and the quote editor attached, and the search box on it.
class Search : public BrowserWindowFixture {
protected:
    void SetUp() override {
        BrowserWindowFixture::SetUp();
        // Closing the browser or editor windows during a test must not end the application's event
        // loop.
        QApplication::setQuitOnLastWindowClosed(false);
        app.TavrinDB = database;
        app.UID = QStringLiteral("super");
        // A new config database is created in the fixture's folder and its table brought up to
        // date before the main window is built on the AppState.
        app.ConfigDB = std::make_shared<Database>(
            Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB"))));
        ASSERT_TRUE(UpdateConfigTable(*app.ConfigDB));
        main = std::make_unique<frmQMain>(app);
        editors = &AttachQuoteEditor(*main, app);
        // The session is built by a callback, so each browser opening reads app.TavrinDB as it
        // stands then. SetBrowserActive keeps app.DBBrowserActive in step with the browser.
        browsers = &AttachDatabaseBrowser(
            *main,
            [this] {
                BrowserSession session;
                session.QuoteDB = app.TavrinDB;
                session.prompter = &prompter;
                session.reporter = &reporter;
                session.SetBrowserActive = [this](bool active) { app.DBBrowserActive = active; };
                return session;
            },
            *editors);
        // The search reads the database through a callback as well, which is how the last test can
        // take it away and give it back.
        AttachSearch(*main, *browsers, *editors, [this] { return app.TavrinDB; });
        main->RefreshCommandStates();
        main->show();
        main->activateWindow();
        // Keystrokes sent with QTest go to the active window, so nothing below works until the
        // main window has become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    // The order matters: the browser and editor windows are closed and their deferred deletes run
    // while the main window they belong to still exists. IsShuttingDown is set before the main
    // window goes.
    void TearDown() override {
        if (browsers && browsers->Current())
            browsers->Current()->close();
        if (mdiQuoteEd* editor = editors ? editors->Current() : nullptr) {
            // Each open quote window has SetCheckUnload(false) applied before the editor closes.
            for (frmQuote* quote : editor->QuoteWindows())
                quote->SetCheckUnload(false);
            editor->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.IsShuttingDown = true;
        main.reset();
        BrowserWindowFixture::TearDown();
    }

    // Ctrl+K in the active window, then the text typed into the box that has the focus.
    SearchBox* searchFor(const QString& typed) {
        QWidget* window = QApplication::activeWindow();
        EXPECT_NE(window, nullptr);
        // EXPECT with an early null return is used here because ASSERT macros can only be used in
        // functions returning void.
        if (!window)
            return nullptr;
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_K));
        // Going to another window's box waits for that window to become active.
        const bool focused = QTest::qWaitFor(
            [] { return qobject_cast<SearchBox*>(QApplication::focusWidget()) != nullptr; });
        EXPECT_TRUE(focused);
        if (!focused)
            return nullptr;
        auto* box = qobject_cast<SearchBox*>(QApplication::focusWidget());
        QTest::keyClicks(box, typed);
        return box;
    }
    // Lists the text of every row, heading rows included.
    static QStringList lines(SearchBox* box) {
        QStringList texts;
        for (int i = 0; i < box->Results()->count(); ++i)
            texts.append(box->Results()->item(i)->text());
        return texts;
    }
    // Adds a quote with status 0 and revision 0, dated and last changed three days before the
    // fixture clock's time.
    qint32 addQuote(qint32 vehicle, const QString& claim) {
        return insert(QStringLiteral("Quote"),
                      {"VehicleID", "ClaimNo", "Status", "Revision", "Date", "LastModifiedDate"},
                      {vehicle, claim, 0, 0, Clock::now().addDays(-3), Clock::now().addDays(-3)});
    }

    AppState app;
    std::unique_ptr<frmQMain> main;
    DatabaseBrowserHost* browsers = nullptr;
    QuoteEditorHost* editors = nullptr;
};

TEST_F(Search, TypedTextShowsGroupedMatchesAndEnterOpensTheClientOrVehicleInTheBrowser) {
    addClient("Adams", "Amy");
    const qint32 smith = addClient("Smith", "John");
    db().Execute("UPDATE Client SET PhoneNumber = '0412 345 678' WHERE ClientID = ?", {smith});
    const qint32 type = addVehicleType("Toyota", "Corolla", "2010", "Sedan");
    // Both vehicles belong to the matching client, but only the plate containing "SMI" should be
    // listed under Vehicles.
    addVehicle(smith, "SMI 001", type);
    addVehicle(smith, "ZZZ 999", type);

    SearchBox* box = searchFor("smi");
    ASSERT_NE(box, nullptr);
    // Results appear after typing rather than at once, so the test waits for them; a failure
    // prints the rows and the text typed.
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->Results()->isVisible(); }))
        << lines(box).join("|").toStdString() << box->text().toStdString();
    // Rows 0 and 2 are headings and rows 1 and 3 are matches.
    EXPECT_EQ(lines(box), QStringList({"Clients", "Smith, John \u2014 0412 345 678", "Vehicles",
                                       "SMI 001 \u2014 Toyota Corolla"}));
    // Down passes over the headings.
    QTest::keyClick(box, Qt::Key_Down);
    // From no selection Down goes to row 1, then skips the heading to row 3, and at the last match
    // it stays on row 3.
    EXPECT_EQ(box->Results()->currentRow(), 1);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->Results()->currentRow(), 3);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->Results()->currentRow(), 3);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->Results()->currentRow(), 1);
    // Enter on the client row hides the results and shows that client on the browser's Client tab.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->Results()->isVisible());
    ASSERT_NE(browsers->Current(), nullptr);
    EXPECT_EQ(browsers->Current()->Mode(), BrowseTabs::Client);
    EXPECT_EQ(browsers->Current()->GetClientLastName(), "Smith");

    // From the browser, Ctrl+K goes to the main window's box; a phone number typed with other
    // spaces finds the client, a registration without its space the vehicle.
    browsers->Current()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browsers->Current()));
    // Digits typed without the number's spaces still find the client, so phone matching ignores
    // spaces.
    box = searchFor("0412345");
    ASSERT_NE(box, nullptr);
    // The browser was active, yet the focused box belongs to the main window.
    EXPECT_EQ(box->window(), main.get());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(lines(box), QStringList({"Clients", "Smith, John \u2014 0412 345 678"}));
    box->clear();
    // The plate is typed without its space and in lower case; Down picks the one match, and Enter
    // opens it on the Vehicle tab.
    QTest::keyClicks(box, "zzz999");
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(browsers->Current()->Mode(), BrowseTabs::Vehicle);
    EXPECT_EQ(browsers->Current()->GetVehiclePlateFormatted(), "ZZZ 999");
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(Search, EnterOnAQuoteOpensItInTheQuoteEditorAndEscapeClosesThenEmpties) {
    const qint32 client = addClient("Nguyen", "Lan");
    const qint32 vehicle = addVehicle(client, "NGU 1");
    addQuote(vehicle, "CLM-1");
    const qint32 quote = addQuote(vehicle, "CLM-2");

    // A search with no match shows a single row that quotes the text typed.
    SearchBox* box = searchFor("nothing like it");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->Results()->isVisible(); }))
        << lines(box).join("|").toStdString() << box->text().toStdString();
    EXPECT_EQ(lines(box), QStringList({"Nothing found for \"nothing like it\"."}));
    // The first Escape only hides the results and keeps the text; the second Escape empties the
    // box.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->Results()->isVisible());
    EXPECT_EQ(box->text(), "nothing like it");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "");

    // The claim number is typed in lower case and matches only the second quote, whose line shows
    // the quote number, client, plate and claim.
    QTest::keyClicks(box, "clm-2");
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(lines(box),
              QStringList({"Quotes", QStringLiteral("Quote %1 \u2014 Nguyen, Lan \u2014 NGU 1 "
                                                    "\u2014 Claim CLM-2")
                                         .arg(quote)}));
    QTest::keyClick(box, Qt::Key_Return);
    mdiQuoteEd* editor = editors->Current();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->ActiveQuote(), nullptr);
    EXPECT_EQ(editor->ActiveQuote()->QuoteID(), quote);

    // In the editor Ctrl+K goes to the editor's own box; the open quote is brought forward,
    // not opened twice.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // The quote is found by its number as well.
    box = searchFor(QString::number(quote));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->window(), editor);
    QTest::keyClick(box, Qt::Key_Return);
    // Opening the quote that is already shown leaves the editor with one quote window.
    EXPECT_EQ(editor->QuoteWindows().size(), 1);
    EXPECT_EQ(editor->ActiveQuote()->QuoteID(), quote);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(Search, TheSearchBarShowsOnlyWhileADatabaseIsOpen) {
    addClient("Smith", "John");
    auto* bar = main->findChild<QToolBar*>(QStringLiteral("tbrSearch"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());

    const std::shared_ptr<Database> open = app.TavrinDB;
    // With no database, refreshing the command states hides the search bar; the shared pointer
    // kept in open keeps the database alive.
    app.TavrinDB.reset();
    main->RefreshCommandStates();
    EXPECT_FALSE(bar->isVisible());
    // Ctrl+K has nowhere to go.
    QTest::keySequence(main.get(), QKeySequence(Qt::CTRL | Qt::Key_K));
    auto* focused = qobject_cast<SearchBox*>(QApplication::focusWidget());
    // A focused search box may exist, but it must not be a visible one.
    EXPECT_FALSE(focused && focused->isVisible());

    app.TavrinDB = open;
    main->RefreshCommandStates();
    EXPECT_TRUE(bar->isVisible());
    SearchBox* box = searchFor("smi");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->window(), main.get());
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->Results()->isVisible(); }));
    // The client has no phone number, so the line carries only the name, with no separator.
    EXPECT_EQ(lines(box), QStringList({"Clients", "Smith, John"}));
}

} // namespace
