/*
 * Builds the general message dialog with its check box blanked and two buttons, maps button 0 to
 * Yes and any other button to No, and maps a cancelled dialog to Cancelled.
 */
#include "quoteeditor/RevisionDialogQuestion.h"

#include "shell/frmGenSetting.h"

RevisionQuestion::Answer RevisionDialogQuestion::askToIncrementRevision(const QString& text) {
    frmGenSetting prompt(m_parent);
    prompt.SetupCheckBox(QString(), false, 0);
    prompt.SetupCommandButton(0, QStringLiteral("&Yes"), true, true, false);
    prompt.SetupCommandButton(1, QStringLiteral("&No"), true, false, true);
    prompt.SetupMainCaption(text);
    prompt.exec();
    if (prompt.GetCancelledState())
        return Answer::Cancelled;
    return prompt.GetCommandButtonValue() == 0 ? Answer::Yes : Answer::No;
}
