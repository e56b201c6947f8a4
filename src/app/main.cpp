#include "browser/BrowserCommands.h"
#include "catalogue/MasterPartsList.h"
#include "core/ErrorReporter.h"
#include "core/InstalledData.h"
#include "core/ProgramFolder.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "mail/BrowserAddressPicker.h"
#include "mail/EmailCrystalReport.h"
#include "mail/MailCommands.h"
#include "output/MailPassword.h"
#include "output/ReportTemplates.h"
#include "quotedeletion/QuoteDeletionCommands.h"
#include "quoteeditor/JobWorkflowCommands.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "settings/MailProfiles.h"
#include "settings/SettingsCommands.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/LogonDefaults.h"
#include "shell/PasswordDatabase.h"
#include "shell/SampleWorkshopCommands.h"
#include "shell/ShellErrorReporter.h"
#include "shell/StartUp.h"
#include "shell/TavrinDatabaseOpener.h"
#include "shell/UserCommands.h"
#include "shell/frmQMain.h"
#include "ui/IconTheme.h"
#include "ui/QtPrompter.h"
#include "ui/WindowGeometry.h"
#include "utilities/BackupCommands.h"
#include "utilities/UtilityCommands.h"
#include "utilities/frmCalculator.h"

#include <QApplication>
#include <QLocale>
#include <QSettings>

namespace {
// The files a new program folder receives, in the order they are written (the password
// database takes the administrator's password from the logon settings file). The logon settings
// and the password database are their owner's alone.
QList<ProgramFolder::DeliveredFile> DeliveredFiles() {
    const QList<ProgramFolder::DeliveredFile> files = {
        {kLogonDefaultsFileName, &LogonDefaults::createDelivered, true},
        {kPasswordDatabaseFileName, &CreateDeliveredPasswordDatabase, true},
        {kConfigDatabaseFileName, &CreateDeliveredConfigDatabase},
        {QStringLiteral("TAVRIN2.MDB"), &CreateDeliveredTavrinDatabase},
        MasterPartsList::DeliveredFile(),
        MailProfiles::DeliveredFile(),
    };
    return files + ReportTemplates::DeliveredFiles() +
           InstalledData::deliveredFiles(InstalledData::manualNames());
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenta Tavrin"));
    QApplication::setOrganizationName(QStringLiteral("Orlenta"));
    IconTheme::install();
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    QtPrompter prompter;
    Prompter::install(&prompter);
    ShellErrorReporter reporter;
    ErrorReporter::install(&reporter);

    ProgramFolder::setPath(ProgramFolder::resolve(QApplication::arguments()));
    QString error;
    if (!ProgramFolder::prepare(DeliveredFiles(), &error)) {
        ReportStartupError(error, QStringLiteral("Startup Error"), false);
        return 1;
    }

    frmQMain window;
    InstallDatabaseCommands(window);
    AttachUserCommands(window);
    AttachSampleWorkshop(window, QApplication::arguments().contains(QStringLiteral("--sample")));
    AttachQuoteEditor(window);
    AddQuoteEditorSetUp(QStringLiteral("delete"), [](mdiQuoteEd& editor) {
        AttachQuoteDeletionCommands(editor,
                                    {[] { return App().TavrinDB; }, [] { return App().ConfigDB; }});
    });
    const BrowserSessionSource browserSession = [&window, &prompter, &reporter] {
        BrowserSession session;
        session.QuoteDB = App().TavrinDB;
        session.ConfigDB = App().ConfigDB;
        session.prompter = &prompter;
        session.reporter = &reporter;
        session.UserName = App().UID;
        session.ShowCalculator = [](QWidget*) { frmCalculator::ShowCalculator(); };
        session.SetBrowserActive = [&window](bool active) {
            App().DBBrowserActive = active;
            window.RefreshCommandStates();
        };
        return session;
    };
    AttachDatabaseBrowser(window, browserSession);
    MailPassword mailPassword;
    const auto mailSession = [&prompter, &mailPassword, browserSession] {
        return MailSession{App().TavrinDB,        App().ConfigDB,
                           App().TavrinDBName,    App().ConfigDBName,
                           ProgramFolder::path(), &prompter,
                           &mailPassword,         BrowserAddressPicker(browserSession)};
    };
    AttachMailCommands(mailSession);
    AttachJobWorkflow([mailSession] {
        return JobWorkflowContext{
            App().TavrinDB, App().ConfigDB, App().TavrinDBName, App().ConfigDBName,
            [mailSession](QWidget* callingForm, const QString& reportFileName,
                          const QString& selectionFormula, const QString& reportKind,
                          const QList<DataFileRange>& dataFiles, QLabel* statusPanel) {
                return EmailJobDocument(mailSession(), callingForm, reportFileName,
                                        selectionFormula, reportKind, dataFiles, statusPanel);
            }};
    });
    AttachSettings(
        window,
        [] {
            return frmOptions::Context{App().ConfigDB, App().TavrinDB, ProgramFolder::path(),
                                       [] { return App().IsShuttingDown; }};
        },
        browserSession);
    AttachUtilities(window, [] { return App().TavrinDB; });
    QSettings userSettings;
    const WindowGeometry windowGeometry(&userSettings);
    const auto backupManager = [&userSettings] {
        frmBackup::Context context;
        context.ProgramFolder = ProgramFolder::path();
        context.TempFolder = App().TempPath;
        context.Settings = &userSettings;
        return context;
    };
    AttachBackupManager(window, [&window, backupManager] {
        BackupCommandContext context;
        context.Manager = backupManager();
        context.PasswordDBName = App().PasswordDBName;
        context.ConfigDBName = App().ConfigDBName;
        context.LastDatabase = [&window] { return window.LastDatabaseCaption(); };
        const auto closeDatabase = [](std::shared_ptr<Database>& database) {
            if (database)
                database->Close();
            database.reset();
        };
        context.CloseConfig = [closeDatabase] { closeDatabase(App().ConfigDB); };
        context.ClosePassword = [closeDatabase] { closeDatabase(App().PasswdDB); };
        context.OpenConfig = [] {
            App().ConfigDB =
                std::make_shared<Database>(Database::Open(App().ConfigDBName, false, false));
        };
        context.OpenPassword = [] {
            App().PasswdDB =
                std::make_shared<Database>(Database::Open(App().PasswordDBName, false, false));
        };
        context.BackupFinished = [](bool done) {
            if (App().ConfigDB)
                CheckAndUpdateLastBackupDateTime(*App().ConfigDB, done);
        };
        return context;
    });
    StartUpOptions startUp;
    startUp.restoreFromBackup = [&window, backupManager](const QString& fileName) {
        RestoreDatabaseFromBackup(backupManager(), fileName, &window);
    };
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
