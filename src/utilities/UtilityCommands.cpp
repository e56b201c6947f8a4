#include "utilities/UtilityCommands.h"

#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"
#include "utilities/frmCalculator.h"
#include "utilities/frmStats.h"

#include <QAction>
#include <QPointer>
#include <memory>

void AttachUtilities(frmQMain& main, QuoteEditorHost& editors,
                     std::function<std::shared_ptr<Database>()> quoteDatabase,
                     std::function<std::shared_ptr<Database>()> configDatabase) {
    const auto calculator = std::make_shared<QPointer<frmCalculator>>();
    main.SetCommandHandler(QStringLiteral("mnuCalculatorQMain"),
                           [calculator] { frmCalculator::ShowCalculator(*calculator); });
    main.SetCommandHandler(QStringLiteral("mnuStatsQMain"), [&main, quoteDatabase, configDatabase] {
        const std::shared_ptr<Database> db = quoteDatabase();
        if (!db)
            return;
        const std::shared_ptr<Database> config =
            configDatabase ? configDatabase() : std::shared_ptr<Database>();
        frmStats stats(*db, &main, config.get());
        stats.exec();
    });
    editors.AddSetUp(QStringLiteral("calculator"),
                     [&main](mdiQuoteEd& editor) { AttachEditorCalculator(editor, main); });
}

void AttachEditorCalculator(mdiQuoteEd& editor, frmQMain& main) {
    const QPointer<frmQMain> owner(&main);
    editor.SetCommandHandler(QStringLiteral("mnuCalculatorQuoteEd"), [owner] {
        if (owner)
            owner->MenuItem(QStringLiteral("mnuCalculatorQMain"))->trigger();
    });
}
