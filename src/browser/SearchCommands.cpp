#include "browser/SearchCommands.h"

#include "browser/BrowseTabs.h"
#include "browser/frmBrowse.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>
#include <QToolBar>

namespace {

void OpenQuote(qint64 id) {
    mdiQuoteEd* editor = ShowQuoteEditor();
    if (!editor)
        return;
    for (frmQuote* quote : editor->QuoteWindows()) {
        if (quote->QuoteID() == id) {
            editor->Workspace()->setActiveSubWindow(
                qobject_cast<QMdiSubWindow*>(quote->parentWidget()));
            return;
        }
    }
    editor->EditQuote(qint32(id));
}

void OpenMatch(DatabaseBrowserHost* browsers, const SearchMatch& match) {
    int tab = BrowseTabs::Client;
    switch (match.kind) {
    case SearchMatch::Kind::Quote:
        OpenQuote(match.id);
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
    if (!browsers)
        return;
    if (frmBrowse* browser = browsers->Show(tab, 0))
        browser->ShowRecord(tab, match.id);
}

// The box on a bar of its own under the window's toolbar, as wide as the window.
SearchBox* AddSearchBox(QMainWindow* window, QPointer<DatabaseBrowserHost> browsers,
                        const SearchBox::DatabaseSource& database) {
    auto* bar = new QToolBar(QStringLiteral("Search"), window);
    bar->setObjectName(QStringLiteral("tbrSearch"));
    bar->setMovable(false);
    bar->setFloatable(false);
    auto* box = new SearchBox(
        database, [browsers](const SearchMatch& match) { OpenMatch(browsers, match); }, bar);
    bar->addWidget(box);
    window->addToolBarBreak();
    window->addToolBar(bar);
    return box;
}

} // namespace

void AttachSearch(frmQMain& main, DatabaseBrowserHost& browsers,
                  SearchBox::DatabaseSource database) {
    const QPointer<DatabaseBrowserHost> host(&browsers);
    const QPointer<SearchBox> mainBox = AddSearchBox(&main, host, database);
    AddQuoteEditorSetUp(QStringLiteral("search"), [host, database](mdiQuoteEd& editor) {
        AddSearchBox(&editor, host, database);
    });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &main);
    shortcut->setObjectName(QStringLiteral("shortcutSearch"));
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &main, [&main, mainBox] {
        QWidget* active = QApplication::activeWindow();
        SearchBox* box = active ? active->findChild<SearchBox*>() : nullptr;
        if (!box) {
            box = mainBox;
            main.raise();
            main.activateWindow();
        }
        if (!box)
            return;
        box->setFocus(Qt::ShortcutFocusReason);
        box->selectAll();
    });
}
