/*
 * Wires the calculator and statistics commands of the main window's Tools menu, and adds the
 * calculator command to every quote editor the host sets up. The main window's calculator command
 * keeps one window through a shared guarded pointer. The editor's command triggers the main
 * window's menu item instead of opening a window of its own.
 */
#include "utilities/UtilityCommands.h"

#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/frmQMain.h"
#include "utilities/frmCalculator.h"
#include "utilities/frmStats.h"

#include <QAction>
#include <QPointer>
#include <memory>

void AttachUtilities(frmQMain& main, QuoteEditorHost& editors) {
    // The QPointer lives in shared storage, so it outlives this function and every copy of the
    // handler uses the same one.
    const auto calculator = std::make_shared<QPointer<frmCalculator>>();
    main.SetCommandHandler(QStringLiteral("mnuCalculatorQMain"),
                           [calculator] { frmCalculator::ShowCalculator(*calculator); });
    main.SetCommandHandler(QStringLiteral("mnuStatsQMain"), [&main] {
        // The database is looked up each time the command runs. With no open database the command
        // does nothing.
        const std::shared_ptr<Database> db = main.State().TavrinDB;
        if (!db)
            return;
        const std::shared_ptr<Database> config = main.State().ConfigDB;
        // A modal dialog owned by this handler. config.get() is null when no configuration
        // database is open.
        frmStats stats(*db, &main, config.get());
        stats.exec();
    });
    editors.AddSetUp(QStringLiteral("calculator"),
                     [&main](mdiQuoteEd& editor) { AttachEditorCalculator(editor, main); });
}

void AttachEditorCalculator(mdiQuoteEd& editor, frmQMain& main) {
    // If the main window has been destroyed, the editor's command does nothing.
    const QPointer<frmQMain> owner(&main);
    editor.SetCommandHandler(QStringLiteral("mnuCalculatorQuoteEd"), [owner] {
        if (owner)
            owner->MenuItem(QStringLiteral("mnuCalculatorQMain"))->trigger();
    });
}
