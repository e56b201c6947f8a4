/*
 * Wires the database browser into the main window and the quote editor. BrowserSessionOf gives a
 * source that builds a fresh BrowserSession from the main window's state on every call.
 * AttachDatabaseBrowser creates the host as the main window's child, binds the browse commands of
 * both windows and the supplier list to it, and refreshes open quote windows when master data
 * changes.
 */
#include "browser/BrowserCommands.h"

#include "browser/BrowseTabs.h"
#include "browser/frmBrowse.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QAction>
#include <QPointer>

namespace {

void RefreshQuoteWindows(const QuoteEditorHost& editors, int tab) {
    // Insurer, supplier and item changes leave the quote windows alone; any other tab refreshes
    // the lists of every frmQuote under the current editor.
    if (tab == BrowseTabs::Insurer || tab == BrowseTabs::Supplier || tab == BrowseTabs::Item)
        return;
    if (mdiQuoteEd* editor = editors.Current())
        for (frmQuote* quote : editor->findChildren<frmQuote*>())
            quote->RefreshLists();
}

} // namespace

BrowserSessionSource BrowserSessionOf(frmQMain& main) {
    // main is captured by reference, so the source must not be called after the main window is
    // gone.
    return [&main] {
        AppState& state = main.State();
        BrowserSession browser;
        browser.QuoteDB = state.TavrinDB;
        browser.ConfigDB = state.ConfigDB;
        browser.prompter = &Prompter::instance();
        browser.reporter = &ErrorReporter::instance();
        browser.UserName = state.UID;
        browser.ShowCalculator = [&main](QWidget*) {
            main.MenuItem(QStringLiteral("mnuCalculatorQMain"))->trigger();
        };
        browser.ShowHelp = [&main] {
            if (auto* manual = main.findChild<QAction*>(QStringLiteral("mnuUserManual")))
                manual->trigger();
        };
        browser.SetBrowserActive = [&main](bool active) {
            // The flag is set before RefreshCommandStates so the commands are enabled from the new
            // state.
            main.State().DBBrowserActive = active;
            main.RefreshCommandStates();
        };
        return browser;
    };
}

DatabaseBrowserHost& AttachDatabaseBrowser(frmQMain& main, BrowserSessionSource session,
                                           QuoteEditorHost& editors) {
    // Parented to the main window, so the host is deleted with it.
    auto* created = new DatabaseBrowserHost(std::move(session), &main);
    QObject::connect(created, &DatabaseBrowserHost::MasterDataChanged, &editors,
                     [&editors](int tab) { RefreshQuoteWindows(editors, tab); });
    // The editor's set-up and the dialog's button outlive a main window closed in between.
    const QPointer<DatabaseBrowserHost> host(created);
    main.SetCommandHandler(QStringLiteral("mnuBrowseQMain"), [host] { host->Show(-1, 0); });
    // Runs for each editor set up; the editor is held in a QPointer too, since it can close before
    // its command fires.
    editors.AddSetUp(QStringLiteral("browser"), [host](mdiQuoteEd& editor) {
        const QPointer<mdiQuoteEd> frame(&editor);
        editor.SetCommandHandler(QStringLiteral("mnuBrowseQuoteEd"), [host, frame] {
            if (!host)
                return;
            // On the vehicle of the quote shown, when it has one.
            QVariant vehicle;
            if (QuoteDocument* quote = frame ? frame->ActiveDocument() : nullptr)
                vehicle = quote->field(QStringLiteral("VehicleID"));
            // A quote without a vehicle, or a null or non-positive VehicleID, opens the client tab
            // instead.
            if (vehicle.isNull() || vehicle.toInt() <= 0) {
                host->Show(BrowseTabs::Client, 0);
                return;
            }
            if (frmBrowse* browser = host->Show(BrowseTabs::Vehicle, 0))
                browser->ShowRecord(BrowseTabs::Vehicle, vehicle);
        });
    });
    // Does nothing once the host is gone.
    editors.session().ShowSupplierList = [host](QWidget* parent) {
        if (host)
            host->ShowModal(BrowseTabs::Supplier, parent);
    };
    return *created;
}
