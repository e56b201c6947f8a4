/*
 * Starts the desktop program. It installs the icon theme, the prompter and the error reporter,
 * takes the program folder from the command line and fills it with the delivered files. It then
 * builds the main window, attaches each group of commands to it, and runs the start-up sequence
 * before the event loop. Order matters where one attachment hands its result to later ones: the
 * quote editor host feeds the browser, search, job board, mail and workflow, and the browser host
 * feeds search, mail's address picker and the quote wizard. The exit code is 1 for a failed
 * preparation or start-up, 0 when start-up chooses to shut down.
 */
#include "board/JobBoardCommands.h"
#include "browser/BrowserAddressPicker.h"
#include "browser/BrowserCommands.h"
#include "browser/QuoteWizard.h"
#include "browser/SearchCommands.h"
#include "catalogue/MasterPartsList.h"
#include "core/InstalledData.h"
#include "core/ProgramFolder.h"
#include "dashboard/DashboardCommands.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "mail/MailCommands.h"
#include "quoteeditor/JobWorkflowCommands.h"
#include "quoteeditor/QuoteDeletionCommands.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/RepairTemplateCommands.h"
#include "report/ReportTemplates.h"
#include "settings/MailProfiles.h"
#include "settings/SettingsCommands.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/LogonDefaults.h"
#include "shell/PasswordDatabase.h"
#include "shell/SampleWorkshopCommands.h"
#include "shell/ServerCopyCommands.h"
#include "shell/ServerDatabaseCommands.h"
#include "shell/ShellErrorReporter.h"
#include "shell/StartUp.h"
#include "shell/TavrinDatabaseOpener.h"
#include "shell/UserCommands.h"
#include "shell/frmQMain.h"
#include "ui/ErrorReporter.h"
#include "ui/IconTheme.h"
#include "ui/QtPrompter.h"
#include "ui/WindowGeometry.h"
#include "utilities/BackupCommands.h"
#include "utilities/UtilityCommands.h"

#include <QApplication>
#include <QLocale>
#include <QSettings>

namespace {
// The files a new program folder receives, in the order they are written (the password
// database takes the administrator's password from the logon settings file). The logon settings
// and the databases are their owner's alone.
QList<ProgramFolder::DeliveredFile> DeliveredFiles() {
    // Only the first four entries are spelled out here. The master parts list and the mail
    // profiles supply their own entries.
    const QList<ProgramFolder::DeliveredFile> files = {
        {kLogonDefaultsFileName, &LogonDefaults::createDelivered, true},
        {kPasswordDatabaseFileName, &CreateDeliveredPasswordDatabase, true},
        {kConfigDatabaseFileName, &ConfigStore::CreateDelivered, true},
        {QStringLiteral("TAVRIN2.MDB"), &CreateDeliveredTavrinDatabase, true},
        MasterPartsList::DeliveredFile(),
        MailProfiles::DeliveredFile(),
    };
    // Report templates and installed manuals are appended after the fixed list, so they are
    // written after the databases and settings.
    return files + ReportTemplates::DeliveredFiles() +
           InstalledData::deliveredFiles(InstalledData::manualNames());
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenta Tavrin"));
    QApplication::setOrganizationName(QStringLiteral("Orlenta"));
    IconTheme::install();
    // A system locale with no language (C) falls back to English (Australia) as the default
    // QLocale. Any other system locale is left as it is.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    // The prompter and the reporter are installed by address. Being declared before the window,
    // they are destroyed after it, so they outlive every window that may prompt or report.
    QtPrompter prompter;
    Prompter::install(&prompter);
    AppState state;
    ShellErrorReporter reporter(state);
    ErrorReporter::install(&reporter);

    // The folder is set before prepare() and before any database opens, since everything below
    // works inside it.
    ProgramFolder::setPath(ProgramFolder::resolve(QApplication::arguments()));
    Connection::setNetworkFilesAllowed(
        QApplication::arguments().contains(QStringLiteral("--allow-network-file")));
    QString error;
    // On failure nothing else is built: the reason is shown as a startup error and the process
    // exits with 1.
    if (!ProgramFolder::prepare(DeliveredFiles(), &error)) {
        ReportStartupError(error, QStringLiteral("Startup Error"), false);
        return 1;
    }

    // AppState serves as the Session every command shares, so `state` and `session` are the same
    // object.
    Session& session = state;
    frmQMain window(state);
    InstallDatabaseCommands(window);
    InstallServerDatabaseCommands(window);
    InstallServerCopyCommands(window);
    AttachUserCommands(window, session);
    AttachSampleWorkshop(window, QApplication::arguments().contains(QStringLiteral("--sample")));
    QuoteEditorHost& editors = AttachQuoteEditor(window, session);
    editors.AddSetUp(QStringLiteral("delete"), &AttachQuoteDeletionCommands);
    editors.AddSetUp(QStringLiteral("templates"), &AttachRepairTemplateCommands);
    DatabaseBrowserHost& browsers =
        AttachDatabaseBrowser(window, BrowserSessionOf(window), editors);
    // The lambda reads the session's database pointer at each call, so search always uses the
    // database open at that moment, not the one open when it was attached.
    AttachSearch(window, browsers, editors, [&session] { return session.TavrinDB; });
    // After the search bar, so that the window's height follows the bar being shown or hidden.
    AttachJobBoard(window, session, editors);
    AttachDashboard(window, session);
    const MailSessionSource mailSession = MailSessionOf(window, BrowserAddressPicker(browsers));
    AttachMailCommands(editors, mailSession);
    AttachSettings(window);
    AttachJobWorkflow(editors, JobDocumentMailer(mailSession, editors), window.OptionsTabOpener());
    AttachQuoteWizard(window, browsers, editors);
    AttachUtilities(window, editors);
    // One QSettings object is shared by reference with the window geometry, the backup manager and
    // the start-up options. It lives until main returns.
    QSettings userSettings;
    const WindowGeometry windowGeometry(&userSettings);
    AttachBackupManager(window, userSettings);
    const StartUpOptions startUp = BackupStartUpOptions(window, userSettings);
    // Only Ready marks the folder as started and shows the window; the other two results leave
    // without showing it.
    switch (RunStartUp(window, startUp)) {
    case StartUpResult::Ready:
        ProgramFolder::markStarted();
        break;
    case StartUpResult::ShutDown:
        return 0;
    case StartUpResult::Failed:
        return 1;
    }
    window.show();
    return app.exec();
}
