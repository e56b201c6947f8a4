/*
 * Connects the options window to the main window's commands. ShowOptions keeps at most one
 * frmOptions per QPointer slot: it reuses the open window or builds a new one. AttachSettings
 * hands the menu command and the business-settings tab opener the same shared slot, so both reach
 * the same window. Each call builds a fresh Context from the session, so a newly built window
 * works on the databases the session holds at that moment.
 */
#include "settings/SettingsCommands.h"

#include "core/ProgramFolder.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/frmQMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <memory>

frmOptions* ShowOptions(QPointer<frmOptions>& open, const frmOptions::Context& context, int tab) {
    if (!open) {
        if (!context.ConfigDB || !context.QuoteDB)
            return nullptr;
        auto* options = new frmOptions(context);
        // A window that did not load is deleted and not stored, so the next call tries again from
        // scratch.
        if (!options->IsLoaded()) {
            delete options;
            return nullptr;
        }
        // The window deletes itself on close, and the QPointer then reads null, so a later call
        // builds a new window.
        open = options;
    }
    frmOptions* options = open.data();
    options->SelectTab(tab);
    options->show();
    options->raise();
    options->activateWindow();
    return options;
}

void AttachSettings(frmQMain& main) {
    AppState& session = main.State();
    const auto options = [&session] {
        return frmOptions::Context{session.ConfigDB, session.TavrinDB, ProgramFolder::path(),
                                   [&session] { return session.IsShuttingDown; }};
    };
    // The one options window, shared by the menu command and the business-settings check.
    const auto open = std::make_shared<QPointer<frmOptions>>();
    main.SetCommandHandler(QStringLiteral("mnuOptionsQMain"),
                           [open, options] { ShowOptions(*open, options(), 0); });
    // The business-settings check waits until the user has closed the window.
    main.SetOptionsTabOpener([open, options](int tab) {
        // A guarded pointer, so the wait ends once the window closes and deletes itself; the
        // events processed meanwhile keep the rest of the program responsive.
        QPointer<frmOptions> shown = ShowOptions(*open, options(), tab);
        while (shown && shown->isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}
