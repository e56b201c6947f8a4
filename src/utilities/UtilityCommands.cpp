#include "utilities/UtilityCommands.h"

#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"
#include "utilities/frmCalculator.h"
#include "utilities/frmStats.h"

void AttachUtilities(frmQMain& main, std::function<std::shared_ptr<Database>()> quoteDatabase) {
    main.SetCommandHandler(QStringLiteral("mnuCalculatorQMain"),
                           [] { frmCalculator::ShowCalculator(); });
    main.SetCommandHandler(QStringLiteral("mnuStatsQMain"), [&main, quoteDatabase] {
        const std::shared_ptr<Database> db = quoteDatabase();
        if (!db)
            return;
        frmStats stats(*db, &main);
        stats.exec();
    });
    AddQuoteEditorSetUp(QStringLiteral("calculator"), &AttachEditorCalculator);
}

void AttachEditorCalculator(mdiQuoteEd& editor) {
    editor.SetCommandHandler(QStringLiteral("mnuCalculatorQuoteEd"),
                             [] { frmCalculator::ShowCalculator(); });
}
