#include "shell/UserCommands.h"

#include "core/ProgramFolder.h"
#include "shell/AppState.h"
#include "shell/frmChangePwd.h"
#include "shell/frmLogon.h"
#include "shell/frmQMain.h"
#include "shell/frmUsers.h"

#include <QAction>

void AttachUserCommands(frmQMain& main) {
    frmQMain* window = &main;
    main.SetCommandHandler(QStringLiteral("mnuLogonQMain"),
                           [window] { mnuLogonQMain_Click(*window); });
    main.SetCommandHandler(QStringLiteral("mnuChangePwd"),
                           [window] { mnuChangePwd_Click(*window); });
    main.SetCommandHandler(QStringLiteral("mnuUsersQMain"),
                           [window] { mnuUsersQMain_Click(*window); });
}

void mnuLogonQMain_Click(frmQMain& main) {
    if (!App().UID.isEmpty()) {
        Logoff(main);
        return;
    }
    frmLogon logon(App().PasswdDB, &main);
    if (!logon.Load())
        return;
    QObject::connect(&logon, &frmLogon::LoggedOn, &main,
                     [&main](const QString& uid) { main.LogonComplete(uid); });
    QObject::connect(&logon, &frmLogon::QuickStartRequested, &main, [&main] {
        main.LaunchManual(ProgramFolder::filePath(QStringLiteral("Tavrin4-2QS.PDF")));
    });
    QObject::connect(&logon, &frmLogon::UserManualRequested, &main, [&main] {
        main.LaunchManual(ProgramFolder::filePath(QStringLiteral("Tavrin4-2UM.PDF")));
    });
    logon.exec();
}

void Logoff(frmQMain& main) {
    if (App().TavrinDB) {
        if (QAction* closeDatabase = main.MenuItem(QStringLiteral("mnuCloseDBQMain")))
            closeDatabase->trigger();
        if (App().TavrinDB)
            return;
    }
    main.LogoffComplete();
}

void mnuChangePwd_Click(frmQMain& main) {
    if (App().UID.isEmpty())
        return;
    frmChangePwd dialog(App().PasswdDB, App().UID, &main);
    if (dialog.Load())
        dialog.exec();
}

void mnuUsersQMain_Click(frmQMain& main) {
    if (App().UID != QLatin1String("super"))
        return;
    frmUsers dialog(App().PasswdDB, &main);
    if (dialog.Load())
        dialog.exec();
}
