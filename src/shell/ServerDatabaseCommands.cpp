#include "shell/ServerDatabaseCommands.h"

#include "ui/Prompter.h"
#include "core/RuntimeError.h"
#include "database/EngineError.h"
#include "database/ServerAddress.h"
#include "database/ServerConnection.h"
#include "database/TavrinSchema.h"
#include "shell/AppState.h"
#include "shell/TavrinDatabaseOpener.h"
#include "shell/frmQMain.h"
#include "shell/frmServerDatabase.h"
#include "shell/frmServerPassword.h"

#include <optional>

namespace {
std::optional<QString> askPassword(QWidget* parent, const ServerAddress& address) {
    frmServerPassword dialog(address, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Password();
}
} // namespace

bool WithServerPassword(AppState& app, QWidget* parent, const ServerAddress& address,
                        const std::function<void(const QString& connection)>& work) {
    const QString key = address.toString();
    for (;;) {
        const auto known = app.ServerPasswords.constFind(key);
        try {
            work(known != app.ServerPasswords.cend() ? address.withPassword(*known) : key);
            return true;
        } catch (const RuntimeError& e) {
            if (e.number() != EngineError::kPasswordNeeded &&
                e.number() != EngineError::kPasswordRefused)
                throw;
            app.ServerPasswords.remove(key);
            if (e.number() == EngineError::kPasswordRefused)
                MsgBox(e.description(), MsgButtons::OK, MsgIcon::Warning);
            const std::optional<QString> password = askPassword(parent, address);
            if (!password)
                return false;
            app.ServerPasswords.insert(key, *password);
        }
    }
}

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
                made = CreateDeliveredTavrinDatabase(c, &error);
            });
            if (!answered)
                return;
        } catch (const RuntimeError& e) {
            error = e.description();
        }
        if (!made) {
            MsgBox(QStringLiteral("The new server database '%1' could not be made. %2")
                       .arg(address.toString(), error),
                   MsgButtons::OK, MsgIcon::Warning);
            return;
        }
    }
    OpenTavrinDatabase(main, address.toString());
}
