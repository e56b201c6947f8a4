/*
 * Copies the open quote database between a local file and a server: into a new server database
 * when a file is open, and into a new file when a server database is open. Both commands refuse
 * while the Quote Editor or Database Browser is active. They then pass the source and destination
 * to copyWithProgress, which runs DatabaseCopy::Copy behind a progress window with the main window
 * disabled and reports the outcome. Errors are reported as non-critical under a handler name for
 * each command.
 */
#include "shell/ServerCopyCommands.h"

#include "core/ProgramFolder.h"
#include "core/RuntimeError.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/DatabaseCopy.h"
#include "database/ServerAddress.h"
#include "database/ServerConnection.h"
#include "shell/AppState.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/ServerPassword.h"
#include "shell/frmQMain.h"
#include "shell/frmServerDatabase.h"
#include "ui/ErrorReporter.h"
#include "ui/FilePrompts.h"
#include "ui/ProgressWindowSink.h"
#include "ui/Prompter.h"
#include "ui/frmProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {
// Module name passed to the error reporter for every report from these commands.
const QString kModule = QStringLiteral("frmQMain");
const QString kToServerCaption = QStringLiteral("Copy Quote Database to Server");
const QString kToFileCaption = QStringLiteral("Copy to File");

// Each table's records, one per line.
QString countsText(const DatabaseCopy::Result& result) {
    // Example: tables A with 12 copied records and B with 40 give "A: 12" and "B: 40" joined by
    // CRLF.
    QStringList lines;
    for (const DatabaseCopy::TableCount& c : result.tables)
        lines.append(QStringLiteral("%1: %2").arg(c.table).arg(c.copied));
    return lines.join(QStringLiteral("\r\n"));
}

// The copy reads the open database in one transaction: nothing may write to it meanwhile.
bool refusedWhileWindowsWrite(const AppState& app, const QString& caption) {
    // False means neither writing window is active and the copy may go ahead. True means the user
    // has been told and the command stops.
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
    // The guard re-enables the window on every exit, including the return after a caught
    // RuntimeError.
    const auto enable = qScopeGuard([&main] { main.setEnabled(true); });
    try {
        ProgressWindowSink progress(&main, true);
        // The progress sink is handed to Copy, and a stop made through it comes back as
        // result.stopped.
        const DatabaseCopy::Result result = DatabaseCopy::Copy(source, destination, &progress);
        // Progress is ended before either message below is shown.
        progress.end();
        if (result.stopped) {
            MsgBox(QStringLiteral("The copy was stopped; '") + shownDestination +
                       QStringLiteral("' was not made."),
                   MsgButtons::OK, MsgIcon::Information);
            return false;
        }
        // The summary gives the table count and result.records(), then each table's count from
        // countsText.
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
        // Any RuntimeError from the copy becomes a non-critical report naming the destination. The
        // caller only sees false.
        ReportNonCriticalError(kModule, err, handler,
                               QStringLiteral("Nothing was made at '") + shownDestination +
                                   QStringLiteral("'"));
        return false;
    }
}
} // namespace

// Only a database that is not on a server can be copied to a server; otherwise the command ends
// without a word.
void mnuCopyToServerQMain_Click(frmQMain& main) {
    AppState& app = main.State();
    if (!app.TavrinDB || app.TavrinDB->connection()->isServer() ||
        refusedWhileWindowsWrite(app, kToServerCaption))
        return;
    // NewOnly: the copy always goes into a new server database, so any choice other than New ends
    // the command.
    frmServerDatabase dialog(&main, frmServerDatabase::Mode::NewOnly);
    dialog.setWindowTitle(kToServerCaption);
    dialog.exec();
    if (dialog.GetChoice() != frmServerDatabase::Choice::New)
        return;
    const ServerAddress address = dialog.GetInterfaceData();
    // The display form of the address, used in every message about this copy.
    const QString shown = ServerConnection::displayName(address.toString());
    const QString handler = QStringLiteral("mnuCopyToServerQMain_Click:ErrorHandler");
    // Inside the password retry, a throwaway connection to the maintenance database is opened and
    // closed first. A password demand therefore comes up where WithServerPassword can ask and
    // retry, before any copying starts.
    try {
        // The server answers first: the password question, if any, comes before the copy starts.
        WithServerPassword(app, &main, address, [&](const QString& connection) {
            { ServerConnection probe(ServerConnection::maintenanceAddress(connection)); }
            // The copy's result is ignored here because copyWithProgress reports its own failures
            // and stops.
            copyWithProgress(main, *app.TavrinDB, connection, shown, handler);
        });
    } catch (const RuntimeError& err) {
        // Non-password errors from the probe are rethrown by WithServerPassword and reported here.
        // A cancelled password question returns false and says nothing.
        ReportNonCriticalError(kModule, err, handler,
                               QStringLiteral("Nothing was made at '") + shown +
                                   QStringLiteral("'"));
    }
}

void mnuCopyToFileQMain_Click(frmQMain& main) {
    AppState& app = main.State();
    // Only a server database can be saved to a file.
    if (!app.TavrinDB || !app.TavrinDB->connection()->isServer() ||
        refusedWhileWindowsWrite(app, kToFileCaption))
        return;
    const QString chosen =
        OpenFile(kToFileCaption, kDatabaseFileFilter, true, ProgramFolder::path());
    if (chosen.isEmpty())
        return;
    // The chosen name is made absolute and native, so the existence check, the copy and the
    // messages all use the same path.
    const QString file = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    // A copy never overwrites: an existing file ends the command.
    if (QFileInfo::exists(file)) {
        MsgBox(QStringLiteral("The file '") + file +
                   QStringLiteral("' already exists. A copy never replaces a database: choose a "
                                  "new name."),
               MsgButtons::OK, MsgIcon::Warning, kToFileCaption);
        return;
    }
    // The file path serves both as the destination and as its shown name.
    copyWithProgress(main, *app.TavrinDB, file, file,
                     QStringLiteral("mnuCopyToFileQMain_Click:ErrorHandler"));
}

// Both handlers capture window by reference, so they rely on the window outliving its menu
// handlers.
void InstallServerCopyCommands(frmQMain& window) {
    window.SetCommandHandler(QStringLiteral("mnuCopyToServerQMain"),
                             [&window] { mnuCopyToServerQMain_Click(window); });
    window.SetCommandHandler(QStringLiteral("mnuCopyToFileQMain"),
                             [&window] { mnuCopyToFileQMain_Click(window); });
}
