/*
 * Retries server work until it runs without a password error or the user gives up. Typed passwords
 * are kept in app.ServerPasswords under the address text, so later calls in the same run reuse
 * them.
 */
#include "shell/ServerPassword.h"

#include "core/RuntimeError.h"
#include "database/EngineError.h"
#include "database/ServerAddress.h"
#include "shell/AppState.h"
#include "shell/frmServerPassword.h"
#include "ui/Prompter.h"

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
        // Looked up again on each pass, so the password inserted after a prompt is used on the
        // retry.
        const auto known = app.ServerPasswords.constFind(key);
        try {
            work(known != app.ServerPasswords.cend() ? address.withPassword(*known) : key);
            return true;
        } catch (const RuntimeError& e) {
            // Only the two password errors lead to a prompt. Any other error leaves the loop
            // through the rethrow.
            if (e.number() != EngineError::kPasswordNeeded &&
                e.number() != EngineError::kPasswordRefused)
                throw;
            // The stored password is dropped before asking, so a refused one is not kept if the
            // user cancels.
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
