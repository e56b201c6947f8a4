#include "browser/BrowserCommands.h"

#include "browser/BrowseTabs.h"
#include "catalogue/frmAddItem.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"

#include <QPointer>

namespace {

void RefreshQuoteWindows(int tab) {
    if (tab == BrowseTabs::Insurer || tab == BrowseTabs::Supplier || tab == BrowseTabs::Item)
        return;
    if (mdiQuoteEd* editor = QuoteEditor())
        for (frmQuote* quote : editor->findChildren<frmQuote*>())
            quote->RefreshLists();
}

} // namespace

DatabaseBrowserHost& AttachDatabaseBrowser(frmQMain& main, BrowserSessionSource session) {
    auto* created = new DatabaseBrowserHost(std::move(session), &main);
    QObject::connect(created, &DatabaseBrowserHost::MasterDataChanged, created,
                     &RefreshQuoteWindows);
    // The editor's set-up and the dialog's button outlive a main window closed in between.
    const QPointer<DatabaseBrowserHost> host(created);
    main.SetCommandHandler(QStringLiteral("mnuBrowseQMain"), [host] { host->Show(-1, 0); });
    AddQuoteEditorSetUp(QStringLiteral("browser"), [host](mdiQuoteEd& editor) {
        editor.SetCommandHandler(QStringLiteral("mnuBrowseQuoteEd"), [host] {
            if (host)
                host->Show(BrowseTabs::Client, 0);
        });
    });
    frmAddItem::SetSuppliersHandler([host](QWidget* parent) {
        if (host)
            host->ShowModal(BrowseTabs::Supplier, parent);
    });
    return *created;
}
