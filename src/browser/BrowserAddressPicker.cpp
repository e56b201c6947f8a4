#include "browser/BrowserAddressPicker.h"

#include "browser/frmBrowse.h"

std::function<QString(int, QWidget*)> BrowserAddressPicker(BrowserSessionSource session) {
    return [session](int tab, QWidget* parent) {
        const bool wasOpen = DatabaseBrowser() != nullptr;
        ShowDatabaseBrowserModal(session(), tab, parent);
        frmBrowse* browser = DatabaseBrowser();
        if (!browser)
            return QString();
        const QString address = browser->GetEmailAddress();
        if (!wasOpen) {
            browser->SetUnloadState(true);
            browser->close();
        }
        return address;
    };
}
