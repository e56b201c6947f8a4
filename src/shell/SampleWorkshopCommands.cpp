/*
 * Binds the sample-workshop menu command and, when asked, also opens the sample once the first
 * logon succeeds. Both paths write the file through WriteSampleWorkshop and open it with
 * OpenTavrinDatabase. The menu path first closes the open database and stops if that close is
 * refused.
 */
#include "shell/SampleWorkshopCommands.h"

#include "core/ProgramFolder.h"
#include "quote/SampleWorkshop.h"
#include "shell/TavrinDatabaseOpener.h"
#include "shell/frmQMain.h"
#include "ui/Prompter.h"

#include <memory>

QString WriteSampleWorkshop() {
    const QString path = ProgramFolder::filePath(SampleWorkshop::fileName());
    QString error;
    if (SampleWorkshop::Create(path, &error))
        return path;
    // A failed Create leaves its reason in error. The empty return tells each caller to open
    // nothing.
    MsgBox(error, MsgButtons::OK, MsgIcon::Warning);
    return {};
}

void AttachSampleWorkshop(frmQMain& main, bool openAfterLogon) {
    main.SetCommandHandler(QStringLiteral("mnuSampleWorkshop"), [&main] {
        if (!CloseTavrinDatabase(main))
            return;
        const QString path = WriteSampleWorkshop();
        if (!path.isEmpty())
            OpenTavrinDatabase(main, path, false);
    });
    if (!openAfterLogon)
        return;
    // The file is written before logon, so a write failure is shown before any user has logged on.
    const QString path = WriteSampleWorkshop();
    if (path.isEmpty())
        return;
    // Queued: the logon window closes before the database opens.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(
        &main, &frmQMain::LogonStateChanged, &main,
        [once, path, &main](bool loggedOn) {
            // A log-off signal is ignored. The first logon disconnects through the shared handle,
            // so later logons do not reopen the sample.
            if (!loggedOn)
                return;
            QObject::disconnect(*once);
            OpenTavrinDatabase(main, path, false);
        },
        Qt::QueuedConnection);
}
