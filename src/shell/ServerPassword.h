#pragma once

#include <QString>
#include <functional>

class QWidget;
struct AppState;
struct ServerAddress;

// Runs `work` with the connection string of a server database: without a password at first
// (libpq then reads the user's ~/.pgpass) or with the one typed earlier in this run. While the
// server wants a password, or refuses the one given, asks for it (a refusal is said first) and
// runs `work` again. False when the user cancels the question; other errors are thrown.
bool WithServerPassword(AppState& app, QWidget* parent, const ServerAddress& address,
                        const std::function<void(const QString& connection)>& work);
