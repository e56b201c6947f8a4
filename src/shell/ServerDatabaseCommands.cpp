/*
 * Opens a server database chosen in the server dialog, which is prefilled from the last database
 * caption when that parses as a server address. For a New choice the database is first created
 * inside WithServerPassword, and only a successful creation goes on to OpenTavrinDatabase. A
 * cancel at the dialog or at the password question ends quietly.
 */
#include "shell/ServerDatabaseCommands.h"

#include "core/RuntimeError.h"
#include "database/ServerAddress.h"
#include "database/ServerConnection.h"
#include "database/TavrinSchema.h"
#include "shell/AppState.h"
#include "shell/ServerPassword.h"
#include "shell/TavrinDatabaseOpener.h"
#include "shell/frmQMain.h"
#include "shell/frmServerDatabase.h"
#include "ui/Prompter.h"

#include <optional>

void mnuOpenServerDBQMain_Click(frmQMain& main) {
    AppState& app = main.State();
    frmServerDatabase dialog(&main);
    if (const auto last = ServerAddress::parse(main.LastDatabaseCaption()))
        dialog.SetInterfaceData(*last);
    dialog.exec();
    const frmServerDatabase::Choice choice = dialog.GetChoice();
    if (choice == frmServerDatabase::Choice::Cancelled)
        return;
    const ServerAddress address = dialog.GetInterfaceData();
    if (choice == frmServerDatabase::Choice::New) {
        QString error;
        bool made = false;
        try {
            // The server's maintenance database answers first: the password question, if any,
            // comes before anything is made.
            const bool answered = WithServerPassword(app, &main, address, [&](const QString& c) {
                ServerConnection probe(ServerConnection::maintenanceAddress(c));
                // made stays false if the probe throws, so a failed create and a thrown error both
                // reach the warning below.
                made = CreateDeliveredTavrinDatabase(c, &error);
            });
            // False means the password question was cancelled: nothing is made and nothing is
            // said.
            if (!answered)
                return;
        } catch (const RuntimeError& e) {
            // A thrown error's description replaces any text the create had set.
            error = e.description();
        }
        if (!made) {
            MsgBox(QStringLiteral("The new server database '%1' could not be made. %2")
                       .arg(address.toString(), error),
                   MsgButtons::OK, MsgIcon::Warning);
            return;
        }
    }
    // Reached for an existing database, or for a new one just made.
    OpenTavrinDatabase(main, address.toString());
}

void InstallServerDatabaseCommands(frmQMain& window) {
    window.SetCommandHandler(QStringLiteral("mnuOpenServerDBQMain"),
                             [&window] { mnuOpenServerDBQMain_Click(window); });
}
