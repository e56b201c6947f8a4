#include "shell/ServerCopyCommands.h"

#include "ui/ErrorReporter.h"
#include "core/ProgramFolder.h"
#include "ui/Prompter.h"
#include "core/RuntimeError.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/DatabaseCopy.h"
#include "database/ServerConnection.h"
#include "shell/AppState.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/frmQMain.h"
#include "ui/FilePrompts.h"
#include "ui/ProgressWindowSink.h"
#include "ui/frmProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString kModule = QStringLiteral("frmQMain");
const QString kToServerCaption = QStringLiteral("Copy Quote Database to Server");
const QString kToFileCaption = QStringLiteral("Copy to File");

bool hasPassword(const QString& address) {
    const QUrl url(address);
    return !url.password().isEmpty() || QUrlQuery(url).hasQueryItem(QStringLiteral("password"));
}

// Each table's records, one per line.
QString countsText(const DatabaseCopy::Result& result) {
    QStringList lines;
    for (const DatabaseCopy::TableCount& c : result.tables)
        lines.append(QStringLiteral("%1: %2").arg(c.table).arg(c.copied));
    return lines.join(QStringLiteral("\r\n"));
}

// The copy reads the open database in one transaction: nothing may write to it meanwhile.
bool refusedWhileWindowsWrite(const AppState& app, const QString& caption) {
    if (!app.QuoteEdActive && !app.DBBrowserActive)
        return false;
    MsgBox(QStringLiteral("Close the Quote Editor and the Database Browser before the quote "
                          "database is copied."),
           MsgButtons::OK, MsgIcon::Information, caption);
    return true;
}

// Runs the copy with its progress window; false when it failed (reported) or was stopped.
bool copyWithProgress(frmQMain& main, Database& source, const QString& destination,
                      const QString& shownDestination, const QString& handler) {
    // No command of the main window runs while the copy lets events through.
    main.setEnabled(false);
    const auto enable = qScopeGuard([&main] { main.setEnabled(true); });
    try {
        ProgressWindowSink progress(&main, true);
        const DatabaseCopy::Result result = DatabaseCopy::Copy(source, destination, &progress);
        progress.end();
        if (result.stopped) {
            MsgBox(QStringLiteral("The copy was stopped; '") + shownDestination +
                       QStringLiteral("' was not made."),
                   MsgButtons::OK, MsgIcon::Information);
            return false;
        }
        MsgBox(QStringLiteral("The quote database '") + source.Name() +
                   QStringLiteral("' was copied to '") + shownDestination + QStringLiteral("': ") +
                   QString::number(result.tables.size()) + QStringLiteral(" tables, ") +
                   QString::number(result.records()) +
                   QStringLiteral(" records, each table holding as many records as the "
                                  "original:") +
                   QStringLiteral("\r\n\r\n") + countsText(result),
               MsgButtons::OK, MsgIcon::Information);
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, handler,
                               QStringLiteral("Nothing was made at '") + shownDestination +
                                   QStringLiteral("'"));
        return false;
    }
}
} // namespace

void mnuCopyToServerQMain_Click(frmQMain& main) {
    AppState& app = main.State();
    if (!app.TavrinDB || app.TavrinDB->connection()->isServer() ||
        refusedWhileWindowsWrite(app, kToServerCaption))
        return;
    std::optional<QString> typed = Prompter::instance().input(
        QStringLiteral("The new server database to copy the quote "
                       "database to, as "
                       "postgresql://host:port/database (the password "
                       "is read from ~/.pgpass):"),
        kToServerCaption, QStringLiteral("postgresql://localhost/tavrin"));
    if (!typed)
        return;
    const QString address = typed->trimmed();
    if (address.isEmpty())
        return;
    if (!ServerConnection::isServerAddress(address) ||
        ServerConnection::databaseName(address).isEmpty()) {
        MsgBox(QStringLiteral("'") + address +
                   QStringLiteral("' is not a server database address. Write it as "
                                  "postgresql://host:port/database."),
               MsgButtons::OK, MsgIcon::Warning, kToServerCaption);
        return;
    }
    if (hasPassword(address)) {
        MsgBox(QStringLiteral("Keep the password out of the address: put it in the file .pgpass "
                              "in your home folder, where the server's tools read it."),
               MsgButtons::OK, MsgIcon::Warning, kToServerCaption);
        return;
    }
    copyWithProgress(main, *app.TavrinDB, address, ServerConnection::displayName(address),
                     QStringLiteral("mnuCopyToServerQMain_Click:ErrorHandler"));
}

void mnuCopyToFileQMain_Click(frmQMain& main) {
    AppState& app = main.State();
    if (!app.TavrinDB || !app.TavrinDB->connection()->isServer() ||
        refusedWhileWindowsWrite(app, kToFileCaption))
        return;
    const QString chosen =
        OpenFile(kToFileCaption, kDatabaseFileFilter, true, ProgramFolder::path());
    if (chosen.isEmpty())
        return;
    const QString file = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    if (QFileInfo::exists(file)) {
        MsgBox(QStringLiteral("The file '") + file +
                   QStringLiteral("' already exists. A copy never replaces a database: choose a "
                                  "new name."),
               MsgButtons::OK, MsgIcon::Warning, kToFileCaption);
        return;
    }
    copyWithProgress(main, *app.TavrinDB, file, file,
                     QStringLiteral("mnuCopyToFileQMain_Click:ErrorHandler"));
}

void InstallServerCopyCommands(frmQMain& window) {
    window.SetCommandHandler(QStringLiteral("mnuCopyToServerQMain"),
                             [&window] { mnuCopyToServerQMain_Click(window); });
    window.SetCommandHandler(QStringLiteral("mnuCopyToFileQMain"),
                             [&window] { mnuCopyToFileQMain_Click(window); });
}
