/*
 * Makes the pictures for the manual. take creates the sample workshop, the delivered configuration
 * and the mail profiles in the program folder, and fixes the clock. It then opens the main window
 * with its commands attached and grabs it and each other window to a PNG file under the given
 * folder. composeMainWindows reads three of those files back and lays them out as one picture, so
 * take must have written them first. fileNames lists the eight file names that take writes.
 */
#include "ManualPictures.h"

#include "board/JobBoardCommands.h"
#include "browser/BrowserCommands.h"
#include "browser/QuoteWizard.h"
#include "browser/SearchCommands.h"
#include "browser/frmBrowse.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/QuoteCodes.h"
#include "dashboard/DashboardCommands.h"
#include "dashboard/frmDashboard.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "mail/EmailCrystalReport.h"
#include "mail/EmailTexts.h"
#include "mail/MailConfig.h"
#include "mail/frmEmailDetails.h"
#include "quote/SampleWorkshop.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmInvoice.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "settings/MailProfiles.h"
#include "settings/SettingsCommands.h"
#include "settings/frmOptions.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/frmQMain.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "utilities/UtilityCommands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <utility>

namespace {

// These file names are shared by take, which writes them, fileNames, which lists them, and
// composeMainWindows, which reads three of them.
const QString kMainWindow = QStringLiteral("main-window.png");
const QString kQuoteEditor = QStringLiteral("quote-editor.png");
const QString kBrowser = QStringLiteral("browser.png");
const QString kOptions = QStringLiteral("options.png");
const QString kInvoice = QStringLiteral("invoice.png");
const QString kEmailDetails = QStringLiteral("email-details.png");
const QString kJobBoard = QStringLiteral("job-board.png");
const QString kDashboard = QStringLiteral("dashboard.png");

// Resizes the window and processes pending events so the new size is laid out and painted before
// it is grabbed. It returns false with a message in error when the PNG cannot be written.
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
    return {kMainWindow, kQuoteEditor,  kBrowser,  kOptions,
            kInvoice,    kEmailDetails, kJobBoard, kDashboard};
}

// Returns at the first failure with a message in error; error is not touched on success.
bool take(const QString& programFolder, const QString& folder, QString* error) {
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Unable to create the folder '%1'.")
                     .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // The path must be set before the ProgramFolder::filePath calls that follow.
    ProgramFolder::setPath(programFolder);
    const QString sample = ProgramFolder::filePath(SampleWorkshop::fileName());
    const QString configPath = ProgramFolder::filePath(QStringLiteral("CONFIG.MDB"));
    const ProgramFolder::DeliveredFile profiles = MailProfiles::DeliveredFile();
    // The pictures show the same moment, and so the same sample history, on every build.
    Clock::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
    // The three files are created in this order, and the first failure stops the chain.
    if (!SampleWorkshop::Create(sample, error) ||
        !ConfigStore::CreateDelivered(configPath, error) ||
        !profiles.create(ProgramFolder::filePath(profiles.name), error))
        return false;

    AppState state;
    frmQMain main(state);
    main.SetUpToolbarImages();
    main.ShowProgramVersion();
    state.ConfigDB = std::make_shared<Database>(Database::Open(configPath));
    if (!UpdateConfigTable(*state.ConfigDB)) {
        *error = QStringLiteral("Unable to prepare the configuration.");
        return false;
    }
    // A workshop that has filled in its details and mails its quotes as PDF documents.
    ConfigStore(*state.ConfigDB)
        .Save({{QStringLiteral("GST"), 10},
               {QStringLiteral("Organisation"), QStringLiteral("Riverina Smash Repairs")},
               {QStringLiteral("Address"), QStringLiteral("14 Docker Street")},
               {QStringLiteral("City"), QStringLiteral("Wagga Wagga")},
               {QStringLiteral("PostCode"), QStringLiteral("2650")},
               {QStringLiteral("PhoneNumber"), QStringLiteral("02 6921 0000")},
               {QStringLiteral("ABN"), QStringLiteral("51 824 753 556")},
               {QStringLiteral("EmailServiceType"), 2},
               {QStringLiteral("QuoteExportFormat"), 7},
               {QStringLiteral("DisplayRecordsReturned"), false}});
    state.TavrinDB = std::make_shared<Database>(Database::Open(sample));
    state.TavrinDBName = sample;
    // The commands whose buttons the picture shows, attached as the program does.
    const BrowserSessionSource browserSession = [&state] {
        BrowserSession session;
        session.QuoteDB = state.TavrinDB;
        session.ConfigDB = state.ConfigDB;
        session.UserName = state.UID;
        session.prompter = &Prompter::instance();
        session.reporter = &ErrorReporter::instance();
        return session;
    };
    // The quote editor host is attached first because the browser, the wizard and the utilities
    // all take it; the browser host is in turn needed by the wizard.
    QuoteEditorHost& editors = AttachQuoteEditor(main, state);
    DatabaseBrowserHost& browsers = AttachDatabaseBrowser(main, browserSession, editors);
    AttachSettings(main);
    AttachQuoteWizard(main, browsers, editors);
    AttachUtilities(main, editors);
    main.LogonComplete(QStringLiteral("super"));
    main.SetLastDatabaseCaption(sample);
    main.RefreshCommandStates();
    main.show();
    // The width is fixed at 1000, while the height comes from the window's own size hint.
    if (!save(&main, QSize(1000, main.sizeHint().height()), QDir(folder).filePath(kMainWindow),
              error))
        return false;

    // The home screen as the program shows it once the database is open: the search box over the
    // job board, and the dashboard on the tab beside it.
    AttachSearch(main, browsers, editors, [&state] { return state.TavrinDB; });
    AttachJobBoard(main, state, editors);
    AttachDashboard(main, state);
    main.RefreshCommandStates();
    auto* home = qobject_cast<QTabWidget*>(main.HomeScreen());
    // findChild searches all descendants of main, so the dashboard is found wherever the home
    // screen holds it.
    auto* dashboard = main.findChild<frmDashboard*>();
    if (!home || !dashboard) {
        *error = QStringLiteral("Unable to show the job board.");
        return false;
    }
    if (!save(&main, QSize(1200, 760), QDir(folder).filePath(kJobBoard), error))
        return false;
    home->setCurrentWidget(dashboard);
    if (!save(&main, QSize(1200, 760), QDir(folder).filePath(kDashboard), error))
        return false;
    // The first tab is shown again after the dashboard picture.
    home->setCurrentIndex(0);

    // The QPointer becomes null if the editor is deleted, so deleting editor.data() a second time
    // is a no-op. closeEditor therefore runs once explicitly and once more from the scope guard
    // without harm. IsShuttingDown is true only during the delete, and the options context reads
    // it.
    const QPointer<mdiQuoteEd> editor = editors.Show();
    // The editor works on this state, so it goes first on every way out.
    const auto closeEditor = [&state, &editor] {
        state.IsShuttingDown = true;
        delete editor.data();
        state.IsShuttingDown = false;
    };
    const auto closeOnExit = qScopeGuard(closeEditor);
    if (!editor) {
        *error = QStringLiteral("Unable to show the quote editor.");
        return false;
    }
    editor->showNormal();
    editor->EditQuote(1);
    if (!save(editor, QSize(1100, 760), QDir(folder).filePath(kQuoteEditor), error))
        return false;
    frmQuote* quote = editor->ActiveQuote();
    if (!quote) {
        *error = QStringLiteral("Unable to show a quote.");
        return false;
    }
    {
        // The e-mail of the quote as the user first sees it, with the client's address added.
        MailSession mail;
        mail.QuoteDB = state.TavrinDB;
        mail.ConfigDB = state.ConfigDB;
        mail.ProgramFolder = ProgramFolder::path();
        const EmailTexts texts = BuildEmailTexts(MailConfig::Read(*state.ConfigDB),
                                                 QStringLiteral("Quote"), MailedQuoteOf(*quote));
        frmEmailDetails details(mail);
        // The attachment as it lies in a user's program folder, the same on every build.
        details.SetInterfaceData(
            QStringLiteral("accounts@example.com"), QString(), texts.Subject, texts.Message,
            QStringLiteral("/home/workshop/.local/share/Orlenta/Orlenta Tavrin/Quote") +
                quote->QuoteNumberText() + texts.Extension);
        details.show();
        if (!save(&details, QSize(640, 560), QDir(folder).filePath(kEmailDetails), error))
            return false;
    }
    closeEditor();

    // This session is filled in the same way as the one browserSession builds.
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
    {
        // An authorised job about to be invoiced.
        Recordset authorised = state.TavrinDB->OpenRecordset(
            QStringLiteral("SELECT QuoteID FROM Quote WHERE Status = ? ORDER BY QuoteID"),
            RecordsetType::Snapshot, {JobStatus::Authorised});
        if (authorised.IsEOF()) {
            *error = QStringLiteral("The sample workshop has no authorised job.");
            return false;
        }
        frmInvoice invoice(JobWorkflowContext{
            state.TavrinDB, state.ConfigDB, state.TavrinDBName, configPath, {}, {}});
        invoice.SetInterfaceData(nullptr, frmInvoice::InvoiceForm,
                                 authorised.Fields(0).Value().toInt(), JobStatus::Authorised);
        invoice.show();
        // The invoice is grabbed at its own size hint rather than at a fixed size.
        if (!save(&invoice, invoice.sizeHint(), QDir(folder).filePath(kInvoice), error))
            return false;
    }
    QPointer<frmOptions> optionsWindow;
    const frmOptions::Context optionsContext{state.ConfigDB, state.TavrinDB, ProgramFolder::path(),
                                             [&state] { return state.IsShuttingDown; }};
    // ShowOptions returns the window or null. The window is deleted right after its picture,
    // whether or not the save succeeded.
    if (frmOptions* options = ShowOptions(optionsWindow, optionsContext, 0)) {
        const bool saved = save(options, QSize(820, 620), QDir(folder).filePath(kOptions), error);
        delete options;
        if (!saved)
            return false;
    } else {
        *error = QStringLiteral("Unable to show the options window.");
        return false;
    }
    // The real clock is restored only here, on the path where every picture was saved.
    Clock::reset();
    return true;
}

bool composeMainWindows(const QString& folder, const QString& path, QString* error) {
    const QDir pictures(folder);
    const QImage main(pictures.filePath(kMainWindow));
    const QImage editor(pictures.filePath(kQuoteEditor));
    const QImage browser(pictures.filePath(kBrowser));
    // All three pictures must load, and the first one that does not names its file in error.
    for (const auto& [image, name] :
         {std::pair{&main, kMainWindow}, std::pair{&editor, kQuoteEditor},
          std::pair{&browser, kBrowser}})
        if (image->isNull()) {
            *error = QStringLiteral("Unable to read the picture '%1'.")
                         .arg(QDir::toNativeSeparators(pictures.filePath(name)));
            return false;
        }
    // The editor and the browser side by side at the same height, the main window's bar above.
    const int gap = 16;
    // For an editor picture of 1100 by 760 and a browser picture of 1000 by 680, the browser is
    // scaled to about 1118 by 760, giving a width of 1100 + 16 + 1118 = 2234.
    const QImage right = browser.scaledToHeight(editor.height(), Qt::SmoothTransformation);
    const int width = editor.width() + gap + right.width();
    // The main picture is only scaled down, never up; a narrower one keeps its size and leaves
    // white to its right.
    const QImage top =
        main.width() > width ? main.scaledToWidth(width, Qt::SmoothTransformation) : main;
    // The height is the top strip, the gap and the editor height; for a top strip 90 high and an
    // editor 760 high it is 90 + 16 + 760 = 866.
    QImage picture(width, top.height() + gap + editor.height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, top);
    painter.drawImage(0, top.height() + gap, editor);
    painter.drawImage(editor.width() + gap, top.height() + gap, right);
    // The painter is ended before saving so that all of its drawing is in the image.
    painter.end();
    // The parent folder of the target path is created first, and either failure reports the same
    // message.
    if (!QDir().mkpath(QFileInfo(path).path()) || !picture.save(path, "PNG")) {
        *error =
            QStringLiteral("Unable to write the picture '%1'.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace ManualPictures
