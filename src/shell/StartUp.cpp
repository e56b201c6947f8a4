/*
 * Runs the program's start-up behind a splash window with a nine-stage progress bar: temporary
 * folder, interrupted work, security key, screen check and window placement, then the password and
 * config databases, the last database name and the archive folder. StartUp holds the splash, the
 * progress bar and the handler name a failure is reported under. run sets m_handler as it enters
 * each database step, so reportFailure can name it. Any RuntimeError ends in reportFailure and
 * Failed, while a missing database can end start-up in order through offerRestore, returned as
 * ShutDown via m_ended.
 */
#include "shell/StartUp.h"

#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/Maintenance.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/InterruptedWork.h"
#include "shell/frmQMain.h"
#include "shell/frmSplash.h"
#include "shell/modSecurity.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/WindowHelpers.h"
#include "ui/clsProgressBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryFile>
#include <memory>
#include <optional>
#include <sodium.h>

namespace {

const QString kStartupTitle = QStringLiteral("Startup Error");
const QString kModule = QStringLiteral("frmQMain");

// Which handler traps an error, by the step that raised it.
enum class Handler { General, PasswordOpen, ConfigOpen };

// Built and run once by RunStartUp. All its state lives only for that run.
class StartUp {
public:
    StartUp(frmQMain& main, const StartUpOptions& options) : m_main(main), m_options(options) {}
    StartUpResult run();

private:
    void step(const QString& text);
    // Moves the bar one of the nine stages set up in run.
    void advance() { m_progress.IncrementProgressStage(); }
    void setUpTempFolder();
    void finishInterruptedWork();
    void setUpSecurity();
    void placeMainWindow();
    // Opens one of the program's databases; false when start-up ended on the way.
    bool openDatabase(const QString& fileName, const QString& table, QString& path,
                      std::shared_ptr<Database>& database);
    // Returns a result only when start-up has ended. nullopt means carry on.
    std::optional<StartUpResult> offerRestore(const QString& fileName, const QString& path);
    void readLastDatabaseName();
    void createArchiveFolder();
    StartUpResult shutDownInOrder();
    void reportFailure(Handler handler, const RuntimeError& err);
    void releaseSplash();

    frmQMain& m_main;
    // Held by reference, so the options must outlive the run.
    const StartUpOptions& m_options;
    std::unique_ptr<frmSplash> m_splash;
    clsProgressBar m_progress;
    Handler m_handler = Handler::General;
    // Set by openDatabase when offerRestore ended start-up, and returned by run as it is.
    std::optional<StartUpResult> m_ended;
};

void StartUp::step(const QString& text) {
    if (m_splash)
        m_splash->SetCurrentLoadActionText(text);
    // Events are processed so the splash shows the new text before the step runs.
    QCoreApplication::processEvents();
}

StartUpResult StartUp::run() {
    AppState& app = m_main.State();
    // Each run starts with no shutdown flag, no severe errors counted and no user id.
    app.IsShuttingDown = false;
    app.SevereErrorCount = 0;
    app.UID.clear();

    try {
        m_splash = std::make_unique<frmSplash>();
        CentreForm(m_splash.get(), false);
        m_splash->show();
        QCoreApplication::processEvents();
    } catch (const RuntimeError& err) {
        // Without a splash, start-up cannot go on. The report is made with continuing not allowed.
        ReportStartupError(QStringLiteral("Error loading Tavrin startup form (%1): %2")
                               .arg(err.number())
                               .arg(err.description()),
                           kStartupTitle, false);
        releaseSplash();
        return StartUpResult::Failed;
    }

    try {
        step(QStringLiteral("Initialising progress bar"));
        m_progress.Initialise(m_splash.get(), m_splash->ProgressBarObject());
        m_progress.setProgressDelayEnable(false);
        // Nine stages match the nine advance calls made on the way to Ready.
        m_progress.setProgressBarMax(9);
        m_progress.setProgressBarStages(9);
        m_progress.setLastProgressUpdateTime(Clock::now());

        step(QStringLiteral("Setting up $TEMP folder"));
        setUpTempFolder();
        finishInterruptedWork();
        advance();

        step(QStringLiteral("Initialising security library"));
        setUpSecurity();
        advance();

        // A screenSize hook in the options replaces the real screen's size.
        const QSize screen =
            m_options.screenSize ? m_options.screenSize() : m_main.screen()->geometry().size();
        CheckScreenResolution(screen);
        // The resolution report may have let the user end the program. If so, start-up stops
        // before placing the window.
        if (m_main.State().EndingProgram) {
            releaseSplash();
            return StartUpResult::Failed;
        }
        placeMainWindow();

        step(QStringLiteral("Setting up main form toolbar"));
        m_main.SetUpToolbarImages();
        advance();

        // SQLite has no workspaces: every database is opened on its own connection.
        step(QStringLiteral("Setting up DB workspace"));

        step(QStringLiteral("Opening PASSWD DB"));
        // Until the config database is read, failures are reported under the password or config
        // handler name.
        m_handler = Handler::PasswordOpen;
        if (!openDatabase(QStringLiteral("PASSWD.MDB"), QStringLiteral("Passwd"),
                          app.PasswordDBName, app.PasswdDB))
            return *m_ended;
        advance();

        step(QStringLiteral("Opening CONFIG DB"));
        m_handler = Handler::ConfigOpen;
        if (!openDatabase(QStringLiteral("CONFIG.MDB"), QStringLiteral("Config"), app.ConfigDBName,
                          app.ConfigDB))
            return *m_ended;
        advance();

        step(QStringLiteral("Updating CONFIG DB"));
        // A failed update is reported directly as critical with error -14, not through
        // reportFailure.
        if (!UpdateConfigTable(*app.ConfigDB)) {
            ReportCriticalError(kModule,
                                RuntimeError(-14,
                                             QStringLiteral("The 'Config' table could not be "
                                                            "created or brought up to date."),
                                             kModule),
                                QStringLiteral("unable to update 'Config' table, config database "
                                               "name - '") +
                                    app.ConfigDBName + QLatin1Char('\''));
            releaseSplash();
            return StartUpResult::Failed;
        }
        advance();

        step(QStringLiteral("Getting name of last Tavrin DB opened"));
        readLastDatabaseName();
        advance();
        // Later failures go back to the general handler name.
        m_handler = Handler::General;

        // A stage with no work of its own, which keeps the total advances at nine.
        advance();
        step(QStringLiteral("Creating local DB archive folder"));
        createArchiveFolder();
        advance();

        app.DBBrowserActive = false;
        app.QuoteEdActive = false;
        step(QStringLiteral("Launching..."));
        // A delay of zero or less skips the pause.
        if (m_options.launchDelaySeconds > 0)
            Delay(m_options.launchDelaySeconds);
        releaseSplash();
        m_main.ShowProgramVersion();
        m_main.RebuildCaption();
        m_main.RefreshCommandStates();
        return StartUpResult::Ready;
    } catch (const RuntimeError& err) {
        reportFailure(m_handler, err);
        releaseSplash();
        return StartUpResult::Failed;
    }
}

// True when the folder exists and takes new files.
bool isWritableFolder(const QString& folder) {
    // isDir is false for a missing folder too.
    if (!QFileInfo(folder).isDir())
        return false;
    // A real temporary file is opened to test writing. QTemporaryFile removes it when probe goes
    // out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("tavrin-XXXXXX")));
    return probe.open();
}

// TEMP names the folder for temporary files; without it the program folder serves. Where that
// folder is missing or read-only, the system's folder for temporary files serves; start-up fails
// only when none takes new files.
void StartUp::setUpTempFolder() {
    AppState& app = m_main.State();
    const QString fromEnvironment = qEnvironmentVariable("TEMP");
    const QString chosen =
        fromEnvironment.isEmpty() ? ProgramFolder::path() + QStringLiteral("/") : fromEnvironment;
    const QString system =
        (m_options.systemTempFolder.isEmpty() ? QDir::tempPath() : m_options.systemTempFolder) +
        QStringLiteral("/");
    if (isWritableFolder(chosen))
        app.TempPath = chosen;
    else if (isWritableFolder(system))
        app.TempPath = system;
    else
        throw RuntimeError(
            75,
            QStringLiteral("No folder for temporary files takes new files: '%1' "
                           "and '%2'.")
                .arg(QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(system)),
            kModule);
    // The working folder becomes the program folder whichever temporary folder was chosen, so
    // relative paths resolve there.
    if (!QDir::setCurrent(ProgramFolder::path()))
        throw RuntimeError(
            76,
            QStringLiteral("The program folder '%1' cannot be opened.").arg(ProgramFolder::path()),
            kModule);
}

// Before any database is opened: a restore stopped half way is completed or undone, and the
// temporary copies of a stopped run are deleted. Another program running in the folder may be
// using its copies, so they are left alone then.
void StartUp::finishInterruptedWork() {
    if (!ProgramFolder::claimSoleUse())
        return;
    // Reached only with sole use of the folder. Problems are shown but do not stop start-up.
    const QStringList problems = FinishInterruptedWork(ProgramFolder::path());
    if (!problems.isEmpty())
        MsgBox(QStringLiteral("Tavrin could not put right all that was left when it last ended "
                              "before its work was done:\n\n") +
                   problems.join(QStringLiteral("\n\n")) +
                   QStringLiteral("\n\nThis will be tried again when Tavrin next starts."),
               MsgButtons::OK, MsgIcon::Warning);
    // Optional hook. When it is unset, nothing is done about incomplete backups.
    if (m_options.removeIncompleteBackups)
        m_options.removeIncompleteBackups();
}

void StartUp::setUpSecurity() {
    if (!InitialiseSecurityLibrary())
        throw RuntimeError(48, QStringLiteral("The security library failed its self-test."),
                           QStringLiteral("modSecurity"));
    // The key is wiped on both paths: after a failed build before rethrowing, and after handing it
    // to SetPasswordKey.
    PasswordKeyBytes key{};
    try {
        BuildPasswordKey(key);
    } catch (...) {
        sodium_memzero(key.data(), key.size());
        throw;
    }
    SetPasswordKey(key);
    sodium_memzero(key.data(), key.size());
}

void StartUp::placeMainWindow() {
    const QRect available = m_main.screen()->availableGeometry();
    m_main.move(available.topLeft());
    // The window spans the available width at the top left, keeping its own preferred height.
    m_main.resize(available.width(), m_main.sizeHint().height());
}

bool StartUp::openDatabase(const QString& fileName, const QString& table, QString& path,
                           std::shared_ptr<Database>& database) {
    // The absolute path is written through to the caller's state even if the open later fails, so
    // later messages can name the file.
    path = GetAbsolutePath(ProgramFolder::filePath(fileName));
    const QFileInfo file(path);
    // A missing file and a zero-byte file both lead to the restore offer.
    if (!file.isFile() || file.size() == 0) {
        m_ended = offerRestore(fileName, path);
        if (m_ended)
            return false;
        // The user declined to restore. An empty file throws 3049 here, while a missing file goes
        // on to the checks below.
        if (file.isFile())
            throw RuntimeError(3049,
                               QStringLiteral("The database file '%1' is empty.")
                                   .arg(QDir::toNativeSeparators(path)),
                               kModule);
    }
    // A file that is not the program's is reported as it is, with nothing written to it.
    RequireProgramDatabase(path, table);
    // Held in a shared_ptr, the form AppState keeps it in.
    database = std::make_shared<Database>(Database::Open(path, false, false));
    return true;
}

// Asks about restoring a missing database. No goes on (the open then fails and is reported);
// any other way ends start-up in order.
std::optional<StartUpResult> StartUp::offerRestore(const QString& fileName, const QString& path) {
    const MsgAnswer answer = MsgBox(QStringLiteral("Missing or empty config database '") + path +
                                        QStringLiteral("'.\n\nAttempt to restore from backup?"),
                                    MsgButtons::YesNo, MsgIcon::Warning);
    // Only Yes leads to a restore attempt. Any other answer returns nullopt so the caller carries
    // on.
    if (answer != MsgAnswer::Yes)
        return std::nullopt;
    // Until the program has a backup manager, nothing can be restored: the file stays missing.
    if (m_options.restoreFromBackup)
        m_options.restoreFromBackup(fileName);
    // Still missing or empty after the restore hook, start-up shuts down in order.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        MsgBox(QStringLiteral("File '") + path + QStringLiteral("' still not found. Aborting."),
               MsgButtons::OK, MsgIcon::Warning);
        return shutDownInOrder();
    }
    // A file that is now present still needs a restart: the notice closes the main window, then
    // start-up shuts down in order.
    releaseSplash();
    ShowRestartNotice(m_main);
    return shutDownInOrder();
}

void StartUp::readLastDatabaseName() {
    // Read after the Config table was brought up to date.
    m_main.SetLastDatabaseCaption(
        ConfigStore(*m_main.State().ConfigDB).Text(QStringLiteral("DatabaseName")));
}

void StartUp::createArchiveFolder() {
    // Owner-only permissions are set on every run, also on an existing folder. Failing to set them
    // fails start-up like a failed create.
    const QString archive = ProgramFolder::filePath(QStringLiteral("Archive"));
    // It holds copies of the databases: its owner's alone.
    if ((!FolderExists(archive) && !CreateFolder(archive)) ||
        !QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner))
        throw RuntimeError(75, QStringLiteral("Unable to create the folder '%1'.").arg(archive),
                           kModule);
}

StartUpResult StartUp::shutDownInOrder() {
    // The flag is set before any form is unloaded or the main window closed.
    m_main.State().IsShuttingDown = true;
    releaseSplash();
    UnloadAllFormsExcept(&m_main);
    m_main.close();
    // Events are processed so the unloads and close take effect before ShutDown is returned.
    QCoreApplication::processEvents();
    return StartUpResult::ShutDown;
}

void StartUp::reportFailure(Handler handler, const RuntimeError& err) {
    QString text;
    switch (handler) {
    case Handler::PasswordOpen:
        text = QStringLiteral("Startup error trapped by Form_Load:PwdOpenErrorHandler");
        break;
    case Handler::ConfigOpen:
        text = QStringLiteral("Startup error trapped by Form_Load:ConfigOpenErrorHandler");
        break;
    case Handler::General:
        text = QStringLiteral("Startup error trapped by Form_Load:ErrorHandler.");
        // The current load action is added only while the splash is visible, naming the step that
        // failed.
        if (m_splash && m_splash->isVisible())
            text += QStringLiteral(" Current load action: ") + m_splash->CurrentLoadActionText() +
                    QStringLiteral(". ");
        break;
    }
    // Every failure caught in run is reported with continuing not allowed.
    ReportStartupError(text, kStartupTitle, false, err);
}

void StartUp::releaseSplash() {
    // Does nothing once the splash is gone, so several exit paths may call it in turn.
    if (m_splash) {
        m_splash->hide();
        m_splash.reset();
    }
}

} // namespace

StartUpResult RunStartUp(frmQMain& main, const StartUpOptions& options) {
    return StartUp(main, options).run();
}

void CheckScreenResolution(const QSize& screenPixels) {
    // Example: 1024 x 768 returns here, while 800 x 599 is reported.
    if (screenPixels.width() >= 800 && screenPixels.height() >= 600)
        return;
    // Reported as continuable: the user may carry on at the lower resolution.
    ReportStartupError(QStringLiteral("Tavrin may not display data correctly when the screen "
                                      "resolution is less than 800 x 600.\nThe current "
                                      "resolution is: %1 x %2.")
                           .arg(screenPixels.width())
                           .arg(screenPixels.height()),
                       kStartupTitle, true);
}

void ShowRestartNotice(frmQMain& main) {
    MsgBox(QStringLiteral("Tavrin will now shut down.\n\nTavrin needs to be restarted for the "
                          "changes to take place."),
           MsgButtons::OK, MsgIcon::Information, QStringLiteral("OrlentaTavrin"));
    // The main window closes once the user has dismissed the notice.
    main.close();
}
