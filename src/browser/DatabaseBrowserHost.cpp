/*
 * Keeps the single browser window. Show creates it on first use from the session source, and
 * afterwards only reconfigures, shows and raises it. ShowModal wraps Show in a local event loop
 * that runs until the user hides or closes the window. The QPointer member turns null when the
 * browser is destroyed, so the next Show builds a new one.
 */
#include "browser/DatabaseBrowserHost.h"

#include "browser/frmBrowse.h"

#include <QApplication>
#include <QEventLoop>

DatabaseBrowserHost::DatabaseBrowserHost(BrowserSessionSource session, QObject* parent)
    : QObject(parent), m_session(std::move(session)) {}

frmBrowse* DatabaseBrowserHost::Current() const {
    return m_browser.data();
}

frmBrowse* DatabaseBrowserHost::Show(int tab, int qbDisplayMode, QWidget* parent) {
    if (!m_browser) {
        // With no session source an empty session is used, and its null QuoteDB makes Show return
        // null.
        BrowserSession session = m_session ? m_session() : BrowserSession();
        if (!session.QuoteDB)
            return nullptr;
        auto* browser = new frmBrowse(std::move(session), parent);
        // A browser that failed to load is not stored, so m_browser stays null and the next call
        // tries again.
        if (!browser->IsLoaded())
            return nullptr;
        connect(browser, &frmBrowse::MasterDataChanged, this,
                &DatabaseBrowserHost::MasterDataChanged);
        m_browser = browser;
    }
    frmBrowse* browser = m_browser.data();
    if (tab >= 0)
        browser->SetInitialTab(tab);
    browser->SetQBDisplayMode(qbDisplayMode);
    browser->SetFormHidden(false);
    browser->show();
    browser->raise();
    browser->activateWindow();
    return browser;
}

void DatabaseBrowserHost::ShowModal(int tab, QWidget* parent) {
    const bool wasOpen = m_browser != nullptr;
    // An open browser keeps its own parent; the given parent applies only when a new one is
    // created.
    frmBrowse* browser = Show(-1, 1, wasOpen ? nullptr : parent);
    if (!browser)
        return;
    browser->SetInitialTab(tab);
    const Qt::WindowModality before = browser->windowModality();
    browser->hide();
    browser->setWindowModality(Qt::ApplicationModal);
    browser->show();
    QPointer<frmBrowse> guarded(browser);
    // The QPointer ends the wait if the browser is deleted while events run.
    while (guarded && guarded->isVisible())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (guarded)
        guarded->setWindowModality(before);
}
