#include "ManualPictures.h"

#include "browser/frmBrowse.h"
#include "core/Clock.h"
#include "core/ErrorReporter.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/Database.h"
#include "quote/SampleWorkshop.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/frmQMain.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

namespace {

const QString kMainWindow = QStringLiteral("main-window.png");
const QString kQuoteEditor = QStringLiteral("quote-editor.png");
const QString kBrowser = QStringLiteral("browser.png");

bool save(QWidget* window, const QSize& size, const QString& path, QString* error) {
    window->resize(size);
    QApplication::processEvents();
    if (window->grab().save(path, "PNG"))
        return true;
    *error =
        QStringLiteral("Unable to write the picture '%1'.").arg(QDir::toNativeSeparators(path));
    return false;
}

} // namespace

namespace ManualPictures {

QStringList fileNames() {
    return {kMainWindow, kQuoteEditor, kBrowser};
}

bool take(const QString& programFolder, const QString& folder, QString* error) {
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Unable to create the folder '%1'.")
                     .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    ProgramFolder::setPath(programFolder);
    const QString sample = ProgramFolder::filePath(SampleWorkshop::fileName());
    const QString configPath = ProgramFolder::filePath(QStringLiteral("CONFIG.MDB"));
    if (!SampleWorkshop::Create(sample, error) || !CreateDeliveredConfigDatabase(configPath, error))
        return false;
    // The pictures show the same moment on every build.
    Clock::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 30)));

    AppState& state = App();
    frmQMain main;
    main.SetUpToolbarImages();
    main.ShowProgramVersion();
    state.ConfigDB = std::make_shared<Database>(Database::Open(configPath));
    if (!UpdateConfigTable(*state.ConfigDB)) {
        *error = QStringLiteral("Unable to prepare the configuration.");
        return false;
    }
    state.ConfigDB->Execute(QStringLiteral("UPDATE Config SET GST = 10, Organisation = ?, "
                                           "DisplayRecordsReturned = False"),
                            {QStringLiteral("Riverina Smash Repairs")});
    state.TavrinDB = std::make_shared<Database>(Database::Open(sample));
    state.TavrinDBName = sample;
    AttachQuoteEditor(main, state);
    main.LogonComplete(QStringLiteral("super"));
    main.SetLastDatabaseCaption(sample);
    main.RefreshCommandStates();
    main.show();
    if (!save(&main, QSize(1000, main.sizeHint().height()), QDir(folder).filePath(kMainWindow),
              error))
        return false;

    mdiQuoteEd* editor = ShowQuoteEditor();
    if (!editor) {
        *error = QStringLiteral("Unable to show the quote editor.");
        return false;
    }
    editor->showNormal();
    editor->EditQuote(1);
    if (!save(editor, QSize(1100, 760), QDir(folder).filePath(kQuoteEditor), error))
        return false;
    state.IsShuttingDown = true;
    delete editor;
    state.IsShuttingDown = false;

    BrowserSession session;
    session.QuoteDB = state.TavrinDB;
    session.ConfigDB = state.ConfigDB;
    session.UserName = state.UID;
    session.prompter = &Prompter::instance();
    session.reporter = &ErrorReporter::instance();
    {
        frmBrowse browser(session);
        browser.show();
        if (!save(&browser, QSize(1000, 680), QDir(folder).filePath(kBrowser), error))
            return false;
    }
    state.reset();
    Clock::reset();
    return true;
}

} // namespace ManualPictures
