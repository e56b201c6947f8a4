#include "settings/SettingsCommands.h"

#include "settings/QuoteWizard.h"
#include "shell/ConfigDatabase.h"
#include "shell/frmQMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

namespace {

QPointer<frmOptions>& OpenOptions() {
    static QPointer<frmOptions> options;
    return options;
}

} // namespace

frmOptions* ShowOptions(const frmOptions::Context& context, int tab) {
    if (!OpenOptions()) {
        if (!context.ConfigDB || !context.QuoteDB)
            return nullptr;
        auto* options = new frmOptions(context);
        if (!options->IsLoaded()) {
            delete options;
            return nullptr;
        }
        OpenOptions() = options;
    }
    frmOptions* options = OpenOptions().data();
    options->SelectTab(tab);
    options->show();
    options->raise();
    options->activateWindow();
    return options;
}

void AttachSettings(frmQMain& main, OptionsContextSource options, DatabaseBrowserHost& browser) {
    main.SetCommandHandler(QStringLiteral("mnuOptionsQMain"),
                           [options] { ShowOptions(options(), 0); });
    // The business-settings check waits until the user has closed the window.
    SetOpenOptionsTab([options](int tab) {
        QPointer<frmOptions> shown = ShowOptions(options(), tab);
        while (shown && shown->isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    main.SetCommandHandler(QStringLiteral("mnuQuoteWizardQMain"), [&main, &browser] {
        QuoteWizard wizard(browser, &main);
        wizard.Start();
    });
}
