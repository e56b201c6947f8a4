#include "browser/BrowserCommands.h"

#include "browser/BrowseTabs.h"
#include "browser/frmBrowse.h"
#include "catalogue/frmAddItem.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

namespace {

QPointer<frmBrowse>& Browser() {
    static QPointer<frmBrowse> browser;
    return browser;
}

void RefreshQuoteWindows(int tab) {
    if (tab == BrowseTabs::Insurer || tab == BrowseTabs::Supplier || tab == BrowseTabs::Item)
        return;
    if (mdiQuoteEd* editor = QuoteEditor())
        for (frmQuote* quote : editor->findChildren<frmQuote*>())
            quote->RefreshLists();
}

} // namespace

frmBrowse* DatabaseBrowser() {
    return Browser().data();
}

frmBrowse* ShowDatabaseBrowser(const BrowserSession& session, int tab, int qbDisplayMode,
                               QWidget* parent) {
    if (!session.QuoteDB)
        return nullptr;
    if (!Browser()) {
        auto* browser = new frmBrowse(session, parent);
        if (!browser->IsLoaded())
            return nullptr;
        QObject::connect(browser, &frmBrowse::MasterDataChanged, browser, &RefreshQuoteWindows);
        Browser() = browser;
    }
    frmBrowse* browser = Browser().data();
    if (tab >= 0)
        browser->SetInitialTab(tab);
    browser->SetQBDisplayMode(qbDisplayMode);
    browser->SetFormHidden(false);
    browser->show();
    browser->raise();
    browser->activateWindow();
    return browser;
}

void ShowDatabaseBrowserModal(const BrowserSession& session, int tab, QWidget* parent) {
    const bool wasOpen = Browser() != nullptr;
    frmBrowse* browser = ShowDatabaseBrowser(session, -1, 1, wasOpen ? nullptr : parent);
    if (!browser)
        return;
    browser->SetInitialTab(tab);
    const Qt::WindowModality before = browser->windowModality();
    browser->hide();
    browser->setWindowModality(Qt::ApplicationModal);
    browser->show();
    QPointer<frmBrowse> guarded(browser);
    while (guarded && guarded->isVisible())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (guarded)
        guarded->setWindowModality(before);
}

void AttachDatabaseBrowser(frmQMain& main, BrowserSessionSource session) {
    main.SetCommandHandler(QStringLiteral("mnuBrowseQMain"),
                           [session] { ShowDatabaseBrowser(session(), -1, 0); });
    AddQuoteEditorSetUp(QStringLiteral("browser"), [session](mdiQuoteEd& editor) {
        editor.SetCommandHandler(QStringLiteral("mnuBrowseQuoteEd"), [session] {
            ShowDatabaseBrowser(session(), BrowseTabs::Client, 0);
        });
    });
    frmAddItem::SetSuppliersHandler([session](QWidget* parent) {
        ShowDatabaseBrowserModal(session(), BrowseTabs::Supplier, parent);
    });
}
