#include "utilities/UtilityCommands.h"

#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"
#include "utilities/frmCalculator.h"
#include "utilities/frmStats.h"

void AttachUtilities(frmQMain& main, std::function<std::shared_ptr<Database>()> quoteDatabase,
                     std::function<std::shared_ptr<Database>()> configDatabase) {
    main.SetCommandHandler(QStringLiteral("mnuCalculatorQMain"),
                           [] { frmCalculator::ShowCalculator(); });
    main.SetCommandHandler(QStringLiteral("mnuStatsQMain"), [&main, quoteDatabase, configDatabase] {
        const std::shared_ptr<Database> db = quoteDatabase();
        if (!db)
            return;
        const std::shared_ptr<Database> config =
            configDatabase ? configDatabase() : std::shared_ptr<Database>();
        frmStats stats(*db, &main, config.get());
        stats.exec();
    });
    AddQuoteEditorSetUp(QStringLiteral("calculator"), &AttachEditorCalculator);
}

void AttachEditorCalculator(mdiQuoteEd& editor) {
    editor.SetCommandHandler(QStringLiteral("mnuCalculatorQuoteEd"),
                             [] { frmCalculator::ShowCalculator(); });
}
