/*
 * Builds a picker that holds the browser host through a QPointer, so a picker that outlives the
 * host returns an empty string instead of opening anything.
 */
#include "browser/BrowserAddressPicker.h"

#include "browser/frmBrowse.h"

#include <QPointer>

std::function<QString(int, QWidget*)> BrowserAddressPicker(DatabaseBrowserHost& browsers) {
    const QPointer<DatabaseBrowserHost> host(&browsers);
    return [host](int tab, QWidget* parent) {
        if (!host)
            return QString();
        // Taken before ShowModal so a browser the pick opened is unloaded and closed afterwards,
        // while one already open stays.
        const bool wasOpen = host->Current() != nullptr;
        host->ShowModal(tab, parent);
        frmBrowse* browser = host->Current();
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
