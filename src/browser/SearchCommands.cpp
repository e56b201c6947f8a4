/*
 * Puts a search box on its own toolbar row, both in the main window and in each quote editor
 * window, and routes a chosen match to the window that opens it. OpenMatch sends quotes to the
 * quote editor and clients, vehicles and insurers to the database browser. AttachSearch shows the
 * main box only while the database source yields a database, registers a set-up that gives each
 * editor its own box, and adds an application-wide Ctrl+K that focuses the box of the active
 * window. The hosts are held through QPointer, so a callback that outlives a host sees null and
 * does nothing.
 */
#include "browser/SearchCommands.h"

#include "browser/BrowseTabs.h"
#include "browser/frmBrowse.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>
#include <QToolBar>

namespace {

// The tab starts at Client so that it has a value for every kind; the switch then overwrites it
// for each browser kind.
void OpenMatch(DatabaseBrowserHost* browsers, QuoteEditorHost* editors, const SearchMatch& match) {
    int tab = BrowseTabs::Client;
    switch (match.kind) {
    case SearchMatch::Kind::Quote:
        // A quote never goes to the browser. With no editor host left, the match is simply
        // dropped.
        if (editors)
            editors->OpenQuote(qint32(match.id));
        return;
    case SearchMatch::Kind::Client:
        tab = BrowseTabs::Client;
        break;
    case SearchMatch::Kind::Vehicle:
        tab = BrowseTabs::Vehicle;
        break;
    case SearchMatch::Kind::Insurer:
        tab = BrowseTabs::Insurer;
        break;
    }
    // browsers and editors convert from QPointer, so either one is null once its host has been
    // destroyed.
    if (!browsers)
        return;
    // Show may return null, and only a returned browser is asked to show the record.
    if (frmBrowse* browser = browsers->Show(tab, 0))
        browser->ShowRecord(tab, match.id);
}

// The box on a bar of its own under the window's toolbar, as wide as the window.
SearchBox* AddSearchBox(QMainWindow* window, QPointer<DatabaseBrowserHost> browsers,
                        QPointer<QuoteEditorHost> editors,
                        const SearchBox::DatabaseSource& database) {
    // The bar is parented to the window, so it is deleted together with that window.
    auto* bar = new QToolBar(QStringLiteral("Search"), window);
    bar->setObjectName(QStringLiteral("tbrSearch"));
    bar->setMovable(false);
    bar->setFloatable(false);
    auto* box = new SearchBox(
        database,
        [browsers, editors](const SearchMatch& match) { OpenMatch(browsers, editors, match); },
        bar);
    bar->addWidget(box);
    // The break starts a new toolbar row, so the search bar sits under the existing toolbar
    // instead of beside it.
    window->addToolBarBreak();
    window->addToolBar(bar);
    return box;
}

} // namespace

void AttachSearch(frmQMain& main, DatabaseBrowserHost& browsers, QuoteEditorHost& editors,
                  SearchBox::DatabaseSource database) {
    // Guarded pointers are shared by every box and by the shortcut, since editor windows can be
    // created long after this call.
    const QPointer<DatabaseBrowserHost> host(&browsers);
    const QPointer<QuoteEditorHost> editorHost(&editors);
    const QPointer<SearchBox> mainBox = AddSearchBox(&main, host, editorHost, database);
    // Nothing to search until a database is open.
    QWidget* mainBar = mainBox->parentWidget();
    // The bar starts hidden. Its visibility is re-evaluated on each CommandStatesRefreshed signal,
    // according to whether the source yields a database.
    mainBar->setVisible(false);
    QObject::connect(&main, &frmQMain::CommandStatesRefreshed, mainBar,
                     [mainBar, database] { mainBar->setVisible(database() != nullptr); });
    // Runs for each quote editor window the host sets up, giving that window a box of its own that
    // searches the same database.
    editors.AddSetUp(QStringLiteral("search"), [host, editorHost, database](mdiQuoteEd& editor) {
        AddSearchBox(&editor, host, editorHost, database);
    });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &main);
    shortcut->setObjectName(QStringLiteral("shortcutSearch"));
    // The application context makes Ctrl+K work in any of the program's windows, not just the main
    // one.
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &main, [&main, mainBox] {
        QWidget* active = QApplication::activeWindow();
        // The active window's own box wins, so in a quote editor the editor's box is focused.
        SearchBox* box = active ? active->findChild<SearchBox*>() : nullptr;
        // When the active window has no box, the main window is brought forward and its box is
        // used.
        if (!box) {
            box = mainBox;
            main.raise();
            main.activateWindow();
        }
        // mainBox is null if the box was destroyed, and the box is hidden while no database is
        // open; in either case the shortcut does nothing.
        if (!box || !box->isVisible())
            return;
        box->setFocus(Qt::ShortcutFocusReason);
        // The existing text is selected, so typing replaces it.
        box->selectAll();
    });
}
