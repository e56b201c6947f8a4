#include "utilities/UtilityCommands.h"

#include "shell/frmQMain.h"
#include "utilities/frmCalculator.h"

void AttachUtilities(frmQMain& main) {
    main.SetCommandHandler(QStringLiteral("mnuCalculatorQMain"),
                           [] { frmCalculator::ShowCalculator(); });
}
