/*
 * Attaches Logon, Change Password and Users to menu handlers that work on the session and the main
 * window. Logon toggles: it logs off while someone is logged on, and Logoff first closes the quote
 * database and completes only once the database is gone. Change Password needs a logged-on user,
 * and Users is limited to the user "super".
 */
#include "shell/UserCommands.h"

#include "core/ProgramFolder.h"
#include "shell/frmChangePwd.h"
#include "shell/frmLogon.h"
#include "shell/frmQMain.h"
#include "shell/frmUsers.h"
#include "ui/Session.h"

#include <QAction>

void AttachUserCommands(frmQMain& main, Session& session) {
    frmQMain* window = &main;
    // Pointers are captured, so the window and the session must outlive the handlers.
    Session* s = &session;
    main.SetCommandHandler(QStringLiteral("mnuLogonQMain"),
                           [window, s] { mnuLogonQMain_Click(*window, *s); });
    main.SetCommandHandler(QStringLiteral("mnuChangePwd"),
                           [window, s] { mnuChangePwd_Click(*window, *s); });
    main.SetCommandHandler(QStringLiteral("mnuUsersQMain"),
                           [window, s] { mnuUsersQMain_Click(*window, *s); });
}

void mnuLogonQMain_Click(frmQMain& main, Session& session) {
    if (!session.UID.isEmpty()) {
        Logoff(main, session);
        return;
    }
    frmLogon logon(session.PasswdDB, &main);
    if (!logon.Load())
        return;
    // The logon window is a local, so these connections end when it is destroyed after exec
    // returns.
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

void Logoff(frmQMain& main, Session& session) {
    if (session.TavrinDB) {
        // Closing goes through the close command's menu item, so that command's refusals apply; if
        // the database is still open afterwards, logoff stops there.
        if (QAction* closeDatabase = main.MenuItem(QStringLiteral("mnuCloseDBQMain")))
            closeDatabase->trigger();
        if (session.TavrinDB)
            return;
    }
    main.LogoffComplete();
}

void mnuChangePwd_Click(frmQMain& main, Session& session) {
    if (session.UID.isEmpty())
        return;
    frmChangePwd dialog(session.PasswdDB, session.UID, &main);
    if (dialog.Load())
        dialog.exec();
}

void mnuUsersQMain_Click(frmQMain& main, Session& session) {
    // Only the user named "super" can manage users.
    if (session.UID != QLatin1String("super"))
        return;
    frmUsers dialog(session.PasswdDB, &main);
    if (dialog.Load())
        dialog.exec();
}
