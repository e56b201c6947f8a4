/*
 * Checks the program's windows against accessibility and layout rules. The fixture builds a sample
 * quote database and a config database in a test program folder, pins the clock, and installs a
 * scripted prompter and a recording error reporter. Each test builds windows, mostly through
 * factory lambdas, shows them and runs a checker: allNamingFaults for a distinct screen-reader
 * name on each control, sharedKeys for shortcuts held by two actions, a fit check on two small
 * screens, and checks of value labels and toolbar pictures. Each window is deleted by its
 * unique_ptr or scope before the next is built.
 */
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "board/frmJobBoard.h"
#include "browser/QuoteWizard.h"
#include "browser/frmBrowse.h"
#include "catalogue/frmAddItem.h"
#include "catalogue/frmLabour.h"
#include "catalogue/frmMarkup.h"
#include "catalogue/frmPart.h"
#include "catalogue/frmPartSearch.h"
#include "catalogue/frmPartsList.h"
#include "catalogue/frmQueryBuilder.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/ServerAddress.h"
#include "mail/MailSession.h"
#include "mail/frmEmailDetails.h"
#include "mail/frmEmailErrorDetails.h"
#include "mail/frmGetEmailAddress.h"
#include "mail/frmPassword.h"
#include "photographs/frmPhotographs.h"
#include "quote/SampleWorkshop.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmFindQuote.h"
#include "quoteeditor/frmInsertTemplate.h"
#include "quoteeditor/frmInvoice.h"
#include "quoteeditor/frmPayment.h"
#include "quoteeditor/frmPayments.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/frmQuoteEditorOptions.h"
#include "quoteeditor/frmQuoteProperties.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "settings/MailProfiles.h"
#include "settings/frmOptions.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/LogonDefaults.h"
#include "shell/PasswordDatabase.h"
#include "shell/frmChangePwd.h"
#include "shell/frmConfirmExit.h"
#include "shell/frmDatabaseRecoveryOptions.h"
#include "shell/frmGenSetting.h"
#include "shell/frmLogon.h"
#include "shell/frmQMain.h"
#include "shell/frmServerDatabase.h"
#include "shell/frmServerPassword.h"
#include "shell/frmSplash.h"
#include "shell/frmUsers.h"
#include "shell/modSecurity.h"
#include "ui/IconTheme.h"
#include "ui/WindowHelpers.h"
#include "ui/frmPdfViewer.h"
#include "ui/frmProgress.h"
#include "ui/frmSelectRec.h"
#include "utilities/frmBackup.h"
#include "utilities/frmCalculator.h"
#include "utilities/frmCurrentFileWindow.h"
#include "utilities/frmSelectPath.h"
#include "utilities/frmStats.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a screen reader announces for the control.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // The name comes through Qt's accessibility interface, so it counts however Qt derives it for
    // that widget. A widget with no interface gives an empty name, which namingFaults reports.
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

QString describe(const QWidget* widget) {
    // Example: "txtStartDate (QLineEdit)". It is used in fault messages and as the record of a
    // name's first holder.
    return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                         QString::fromLatin1(widget->metaObject()->className()));
}

// A control a keyboard user reaches, or a box or list that shows data (read-only ones too).
bool mustBeNamed(const QWidget* widget) {
    // TabFocus is a bit of the focus policy, so both TabFocus and StrongFocus qualify. The type
    // list adds controls that take no focus at all, such as the calculator's NoFocus key buttons
    // and read-only boxes.
    return (widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// The controls of the window as it stands: every one has a name, and no two the same one.
QStringList namingFaults(QWidget* window) {
    QStringList faults;
    // Maps each name to the first widget that took it, so a later duplicate is reported against
    // that first one.
    QHash<QString, QString> named;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Skipped are controls hidden relative to the window, controls whose focus proxy is
        // checked in their place, tab bars, header views, the table corner button and Qt's own
        // "qt_" children.
        if (!mustBeNamed(widget) || !widget->isVisibleTo(window) || widget->focusProxy() ||
            qobject_cast<QTabBar*>(widget) || qobject_cast<QHeaderView*>(widget) ||
            widget->inherits("QTableCornerButton") || widget->objectName().startsWith("qt_"))
            continue;
        const QString name = accessibleName(widget);
        if (name.isEmpty())
            faults.append(QStringLiteral("no name: ") + describe(widget));
        else if (named.contains(name))
            faults.append(QStringLiteral("\"%1\" names both %2 and %3")
                              .arg(name, named.value(name), describe(widget)));
        else
            named.insert(name, describe(widget));
    }
    return faults;
}

// Walks each page of every tab widget in turn, then the window as it is.
QStringList allNamingFaults(QWidget* window) {
    QStringList faults;
    // A tab page that is not current is hidden and fails isVisibleTo, so each page is made current
    // in turn and the whole window is checked again. processEvents lets the page switch take
    // effect first.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // Controls outside the tabs are found on every pass, so a fault already listed is not
            // added twice.
            for (const QString& fault : namingFaults(window))
                if (!faults.contains(fault))
                    faults.append(fault);
        }
    }
    // This final pass covers windows that have no tab widget, and the state left with each tab
    // widget on its last page.
    for (const QString& fault : namingFaults(window))
        if (!faults.contains(fault))
            faults.append(fault);
    return faults;
}

// Keys that more than one of the window's commands holds: Qt finds such a key ambiguous and
// runs neither command.
QStringList sharedKeys(QWidget* window) {
    // An action can be a child of the window, added to the window, or added to any widget without
    // being its child; all three kinds are gathered. An action met twice collapses in the QSet.
    QList<QAction*> actions = window->findChildren<QAction*>();
    actions.append(window->actions());
    for (QWidget* widget : window->findChildren<QWidget*>())
        actions.append(widget->actions());
    QMap<QString, QSet<QAction*>> holders;
    for (QAction* action : std::as_const(actions))
        for (const QKeySequence& key : action->shortcuts())
            holders[key.toString()].insert(action);
    QStringList faults;
    for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
        // A key held by one action is what should happen; only keys with two or more holders are
        // faults.
        if (it.value().size() < 2)
            continue;
        QStringList names;
        for (const QAction* action : it.value())
            names.append(action->objectName().isEmpty() ? action->text() : action->objectName());
        names.sort();
        faults.append(it.key() + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
    }
    return faults;
}

class AccessibilityTest : public testing::Test {
protected:
    void SetUp() override {
        // A pinned date makes today-based values, such as frmStats' start and end dates, the same
        // on every run.
        Clock::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 30)));
        QString error;
        const QString sample = folder.filePath(SampleWorkshop::fileName());
        // An ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE(SampleWorkshop::Create(sample, &error)) << error.toStdString();
        const QString config = folder.filePath("CONFIG.MDB");
        ASSERT_TRUE(ConfigStore::CreateDelivered(config, &error)) << error.toStdString();
        app.ConfigDB = std::make_shared<Database>(Database::Open(config));
        ASSERT_TRUE(UpdateConfigTable(*app.ConfigDB));
        app.ConfigDB->Execute("UPDATE Config SET GST = 10, DisplayRecordsReturned = False");
        app.TavrinDB = std::make_shared<Database>(Database::Open(sample));
        app.TavrinDBName = sample;
        // With these installed, MsgBox calls and error reports made by the windows are recorded by
        // the fixture; expectNamed relies on this to see any message box raised.
        Prompter::install(&prompter);
        ErrorReporter::install(&reporter);
    }
    void TearDown() override {
        // Both are removed and the clock reset, so no test sees another's hooks or date.
        Prompter::install(nullptr);
        ErrorReporter::install(nullptr);
        Clock::reset();
    }
    void expectNamed(QWidget* window) {
        // The window is shown and pending events run, so it is checked as the user first sees it.
        window->show();
        QApplication::processEvents();
        const QStringList faults = allNamingFaults(window);
        EXPECT_TRUE(faults.isEmpty()) << window->objectName().toStdString() << ":\n"
                                      << faults.join("\n").toStdString();
        // A window that raised a message box while being built or shown fails here as well.
        EXPECT_TRUE(prompter.prompts().isEmpty());
    }

    TestProgramFolder folder;
    ScriptedPrompter prompter;
    RecordingErrorReporter reporter;
    AppState app;
    // editors is declared after app, so it is built from an already constructed app; moving it
    // above app would break that.
    QuoteEditorHost editors{app};
};

TEST_F(AccessibilityTest, EveryControlOfTheDialogsHasItsOwnName) {
    QSettings settings(folder.filePath("user.ini"), QSettings::IniFormat);
    // Each factory runs only inside the loop below, so one window exists at a time.
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"frmSelectRec", [] { return new frmSelectRec; }},
        {"frmAddItem", [this] { return new frmAddItem(app); }},
        {"frmLabour", [this] { return new frmLabour(app); }},
        {"frmMarkup", [this] { return new frmMarkup(app); }},
        {"frmPart", [this] { return new frmPart(app); }},
        {"frmPartSearch", [this] { return new frmPartSearch(app); }},
        {"frmPartsList", [] { return new frmPartsList; }},
        {"frmQueryBuilder", [this] { return new frmQueryBuilder(app.TavrinDB); }},
        {"frmEditQuote", [this] { return new frmFindQuote(app); }},
        {"frmQuoteEditorOptions", [] { return new frmQuoteEditorOptions([] { return false; }); }},
        {"frmQuoteProperties", [] { return new frmQuoteProperties; }},
        {"frmConfirmExit", [] { return new frmConfirmExit; }},
        {"frmDatabaseRecoveryOptions", [] { return new frmDatabaseRecoveryOptions; }},
        {"frmGenSetting",
         [] {
             // Set up as the program shows it: a check box and one button.
             auto* dialog = new frmGenSetting;
             dialog->SetupMainCaption("Records returned.");
             dialog->SetupCheckBox("Do not display this dialog again", true, 0);
             dialog->SetupCommandButton(0, QString(), false, false, false);
             dialog->SetupCommandButton(1, "&OK", true, true, true);
             return dialog;
         }},
        {"frmProgress", [] { return new frmProgress; }},
        {"frmCalculator", [] { return new frmCalculator; }},
        {"frmSelectPath",
         [] {
             // As on a machine whose drives are not listed: the names do not depend on them.
             auto* dialog = new frmSelectPath;
             // The combo stays visible with no items and must still have its own name.
             dialog->findChild<QComboBox*>("drvDrive")->clear();
             return dialog;
         }},
        {"frmStats", [this] { return new frmStats(*app.TavrinDB); }},
        {"frmBackup",
         [this, &settings] {
             frmBackup::Context context;
             context.ProgramFolder = folder.path();
             context.Settings = &settings;
             return new frmBackup(context);
         }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        // The unique_ptr deletes the window at the end of each pass, before the next is made.
        std::unique_ptr<QWidget> window(make());
        expectNamed(window.get());
    }
}

TEST_F(AccessibilityTest, EveryControlOfTheJobMailAndOptionsWindowsHasItsOwnName) {
    const ProgramFolder::DeliveredFile profiles = MailProfiles::DeliveredFile();
    QString error;
    // The delivered mail profiles file is written into the test folder before any mail window is
    // built.
    ASSERT_TRUE(profiles.create(folder.filePath(profiles.name), &error)) << error.toStdString();
    MailSession mail;
    mail.QuoteDB = app.TavrinDB;
    mail.ConfigDB = app.ConfigDB;
    mail.ProgramFolder = folder.path();
    mail.prompter = &prompter;
    const JobWorkflowContext job{app.TavrinDB, app.ConfigDB, app.TavrinDBName, QString(), {}, {}};
    // One factory serves both invoice forms; they differ only in the form kind passed to
    // SetInterfaceData.
    const auto invoice = [job](int form) {
        auto* dialog = new frmInvoice(job);
        dialog->SetInterfaceData(nullptr, form, 1, 1);
        return dialog;
    };
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"frmInvoice job card", [&] { return invoice(frmInvoice::JobCardForm); }},
        {"frmInvoice invoice", [&] { return invoice(frmInvoice::InvoiceForm); }},
        {"frmEmailDetails",
         [&] {
             auto* dialog = new frmEmailDetails(mail);
             dialog->SetInterfaceData("parts@example.com", "office@example.com", "Quote 1",
                                      "Please find the quote attached.", "/tmp/Quote1.pdf");
             return dialog;
         }},
        {"frmPayment", [] { return new frmPayment; }},
        {"frmEmailErrorDetails", [] { return new frmEmailErrorDetails; }},
        {"frmGetEmailAddress", [&] { return new frmGetEmailAddress(mail); }},
        {"frmPassword", [this] { return new frmPassword(prompter); }},
        {"frmPhotographs",
         [this] { return new frmPhotographs(prompter, [](const QString&) { return QString(); }); }},
        {"frmOptions",
         [this] {
             return new frmOptions({app.ConfigDB, app.TavrinDB, folder.path(), {}});
         }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> window(make());
        expectNamed(window.get());
    }

    // owner is the wizard's parent; its step dialogs are looked up below as children of owner by
    // object name.
    QWidget owner;
    BrowserSession session;
    session.QuoteDB = app.TavrinDB;
    session.ConfigDB = app.ConfigDB;
    session.prompter = &prompter;
    session.reporter = &reporter;
    DatabaseBrowserHost browsers([session] { return session; });
    QuoteWizard wizard(browsers, editors, &owner);
    for (const char* step : {"frmQuoteWizardStep1", "frmQuoteWizardStep2", "frmQuoteWizardStep3"}) {
        SCOPED_TRACE(step);
        auto* dialog = owner.findChild<QDialog*>(step);
        // A missing step dialog stops the test rather than checking a null window.
        ASSERT_NE(dialog, nullptr);
        expectNamed(dialog);
        // Each step is hidden again after its check.
        dialog->hide();
    }
}

TEST_F(AccessibilityTest, EveryControlOfTheUserWindowsHasItsOwnName) {
    // ProgramFolder points at the test folder before the logon files are written into it.
    ProgramFolder::setPath(folder.path());
    // The password key is set before the password database is created and cleared at the end of
    // the test.
    SetPasswordKey({3, 141, 59, 26, 53, 58, 97, 93});
    QString error;
    ASSERT_TRUE(LogonDefaults::createDelivered(folder.filePath(kLogonDefaultsFileName), &error));
    ASSERT_TRUE(CreateDeliveredPasswordDatabase(folder.filePath(kPasswordDatabaseFileName), &error))
        << error.toStdString();
    auto passwd =
        std::make_shared<Database>(Database::Open(folder.filePath(kPasswordDatabaseFileName)));
    {
        frmLogon logon(passwd);
        ASSERT_TRUE(logon.Load());
        expectNamed(&logon);
    }
    {
        frmChangePwd change(passwd, "super");
        ASSERT_TRUE(change.Load());
        expectNamed(&change);
    }
    {
        frmUsers users(passwd);
        ASSERT_TRUE(users.Load());
        expectNamed(&users);
    }
    ClearPasswordKey();
}

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowsHasItsOwnName) {
    frmQMain main(app);
    // LogonComplete runs first, so the main window is checked in its logged-on state.
    main.LogonComplete("super");
    expectNamed(&main);

    mdiQuoteEd* editor = editors.Show();
    ASSERT_NE(editor, nullptr);
    editor->EditQuote(1);
    expectNamed(editor);
    {
        // frmPayments is built on the editor's active quote, so that quote must exist first.
        ASSERT_NE(editor->ActiveQuote(), nullptr);
        frmPayments payments(
            JobWorkflowContext{app.TavrinDB, app.ConfigDB, app.TavrinDBName, QString(), {}, {}},
            *editor->ActiveQuote());
        expectNamed(&payments);
    }
    // IsShuttingDown is raised only around the delete and then dropped, so later windows see it
    // false.
    app.IsShuttingDown = true;
    delete editor;
    app.IsShuttingDown = false;

    BrowserSession session;
    session.QuoteDB = app.TavrinDB;
    session.ConfigDB = app.ConfigDB;
    session.prompter = &prompter;
    session.reporter = &reporter;
    frmBrowse browser(session);
    expectNamed(&browser);
}

// On a 1366x768 and on a 1024x600 screen (less a panel) every window fits, no smaller than it
// can be, with all its buttons inside it.
TEST_F(AccessibilityTest, EveryWindowFitsASmallScreenWithItsButtonsShown) {
    const ProgramFolder::DeliveredFile profiles = MailProfiles::DeliveredFile();
    QString error;
    ASSERT_TRUE(profiles.create(folder.filePath(profiles.name), &error)) << error.toStdString();
    QSettings settings(folder.filePath("user.ini"), QSettings::IniFormat);
    const JobWorkflowContext job{app.TavrinDB, app.ConfigDB, app.TavrinDBName, QString(), {}, {}};
    BrowserSession session;
    session.QuoteDB = app.TavrinDB;
    session.ConfigDB = app.ConfigDB;
    session.prompter = &prompter;
    session.reporter = &reporter;
    MailSession mail;
    mail.QuoteDB = app.TavrinDB;
    mail.ConfigDB = app.ConfigDB;
    mail.ProgramFolder = folder.path();
    mail.prompter = &prompter;
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"frmQMain",
         [this] {
             auto* main = new frmQMain(app);
             main->LogonComplete("super");
             return main;
         }},
        {"frmBrowse", [&session] { return new frmBrowse(session); }},
        {"frmDatabaseRecoveryOptions",
         [] {
             auto* dialog = new frmDatabaseRecoveryOptions;
             dialog->SetInterfaceData(true, true, true, 0, "/home/user/Tavrin/TAVRIN2.MDB");
             return dialog;
         }},
        {"frmPart", [this] { return new frmPart(app); }},
        {"frmLabour", [this] { return new frmLabour(app); }},
        {"frmPartSearch", [this] { return new frmPartSearch(app); }},
        {"frmQueryBuilder", [this] { return new frmQueryBuilder(app.TavrinDB); }},
        {"frmEditQuote", [this] { return new frmFindQuote(app); }},
        {"frmQuoteProperties", [] { return new frmQuoteProperties; }},
        {"frmInvoice",
         [&job] {
             auto* dialog = new frmInvoice(job);
             dialog->SetInterfaceData(nullptr, frmInvoice::InvoiceForm, 1, 1);
             return dialog;
         }},
        {"frmOptions",
         [this] {
             return new frmOptions({app.ConfigDB, app.TavrinDB, folder.path(), {}});
         }},
        {"frmStats", [this] { return new frmStats(*app.TavrinDB); }},
        {"frmBackup",
         [this, &settings] {
             frmBackup::Context context;
             context.ProgramFolder = folder.path();
             context.Settings = &settings;
             return new frmBackup(context);
         }},
        {"frmSelectRec", [] { return new frmSelectRec; }},
        {"frmAddItem", [this] { return new frmAddItem(app); }},
        {"frmMarkup", [this] { return new frmMarkup(app); }},
        {"frmPartsList", [] { return new frmPartsList; }},
        {"frmQuoteEditorOptions", [] { return new frmQuoteEditorOptions([] { return false; }); }},
        {"frmConfirmExit", [] { return new frmConfirmExit; }},
        {"frmGenSetting",
         [] {
             auto* dialog = new frmGenSetting;
             dialog->SetupMainCaption("Records returned.");
             dialog->SetupCheckBox("Do not display this dialog again", true, 0);
             dialog->SetupCommandButton(1, "&OK", true, true, true);
             return dialog;
         }},
        {"frmProgress", [] { return new frmProgress; }},
        {"frmCalculator", [] { return new frmCalculator; }},
        {"frmSelectPath", [] { return new frmSelectPath; }},
        {"frmCurrentFileWindow", [] { return new frmCurrentFileWindow; }},
        {"frmSplash", [] { return new frmSplash; }},
        {"frmServerDatabase", [] { return new frmServerDatabase; }},
        {"frmServerPassword",
         [] {
             return new frmServerPassword(
                 ServerAddress{"db.workshop.lan", 5432, "tavrin", "office"});
         }},
        {"frmInsertTemplate", [] { return new frmInsertTemplate; }},
        {"frmPayment", [] { return new frmPayment; }},
        {"frmEmailDetails",
         [&mail] {
             auto* dialog = new frmEmailDetails(mail);
             dialog->SetInterfaceData("parts@example.com", "office@example.com", "Quote 1",
                                      "Please find the quote attached.", "/tmp/Quote1.pdf");
             return dialog;
         }},
        {"frmEmailErrorDetails", [] { return new frmEmailErrorDetails; }},
        {"frmGetEmailAddress", [&mail] { return new frmGetEmailAddress(mail); }},
        {"frmPassword", [this] { return new frmPassword(prompter); }},
        {"frmPhotographs",
         [this] { return new frmPhotographs(prompter, [](const QString&) { return QString(); }); }},
        {"frmPdfViewer", [] { return new frmPdfViewer; }},
        {"frmJobBoard", [this] { return new frmJobBoard(app, editors); }},
    };
    // Shared by every window and by the quote editor, for each screen in turn.
    const auto expectFits = [](QWidget* window, const QRect& screen) {
        window->show();
        QApplication::processEvents();
        // The smallest size is the larger of minimumSize and minimumSizeHint in each dimension,
        // and it must fit the screen before FitOnScreen is tried.
        const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
        EXPECT_TRUE(least.width() <= screen.width() && least.height() <= screen.height())
            << window->objectName().toStdString() << " needs at least " << least.width() << "x"
            << least.height();
        // After FitOnScreen the whole frame, title bar included, must lie inside the screen
        // rectangle.
        FitOnScreen(window, screen);
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << window->objectName().toStdString() << " " << window->frameGeometry().width() << "x"
            << window->frameGeometry().height();
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(window) || button->objectName().startsWith("qt_"))
                continue;
            // A button inside a scroll area is reached by scrolling.
            bool scrolled = false;
            // Walks the button's ancestors up to, but not including, the window, and marks the
            // button if any of them is a scroll area.
            for (QWidget* up = button->parentWidget(); up && up != window; up = up->parentWidget())
                scrolled = scrolled || qobject_cast<QScrollArea*>(up);
            if (scrolled)
                continue;
            // The button's rectangle in window coordinates must lie inside the window's own
            // rectangle.
            const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(window->rect().contains(at))
                << window->objectName().toStdString() << " " << describe(button).toStdString();
        }
    };
    // 32 pixels are taken off each height for a panel: 1024x600 becomes QRect(0, 0, 1024, 568).
    // The trace adds the 32 back to print "1024x600".
    for (const QRect& screen : {QRect(0, 0, 1366, 768 - 32), QRect(0, 0, 1024, 600 - 32)}) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height() + 32).toStdString());
        for (const auto& [name, make] : windows) {
            SCOPED_TRACE(name);
            std::unique_ptr<QWidget> window(make());
            expectFits(window.get(), screen);
        }

        // The editor opens fitting the screen it opens on; on the small screen its quote window,
        // at the size the editor asks for there, shows the window's own Close button.
        mdiQuoteEd* editor = editors.Show();
        ASSERT_NE(editor, nullptr);
        editor->EditQuote(1);
        QApplication::processEvents();
        // This checks the real screen the editor opened on, not the simulated rectangle.
        EXPECT_TRUE(editor->screen()->availableGeometry().contains(editor->frameGeometry()));
        // 1200x800 is larger than both test screens, so expectFits needs FitOnScreen to shrink the
        // editor.
        editor->resize(1200, 800);
        expectFits(editor, screen);
        app.IsShuttingDown = true;
        delete editor;
        app.IsShuttingDown = false;
    }
}

TEST_F(AccessibilityTest, NoTwoCommandsOfAWindowShareAKey) {
    const auto expectNoSharedKeys = [](QWidget* window) {
        window->show();
        QApplication::processEvents();
        const QStringList faults = sharedKeys(window);
        EXPECT_TRUE(faults.isEmpty()) << window->objectName().toStdString() << ":\n"
                                      << faults.join("\n").toStdString();
    };
    frmQMain main(app);
    main.LogonComplete("super");
    expectNoSharedKeys(&main);

    mdiQuoteEd* editor = editors.Show();
    ASSERT_NE(editor, nullptr);
    editor->EditQuote(1);
    // The quote window's sub-window must exist, since its own actions are checked below.
    auto* sub = editor->findChild<QMdiSubWindow*>();
    ASSERT_NE(sub, nullptr);
    expectNoSharedKeys(editor);
    // Print Preview keeps Ctrl+W, which the quote window's own Close holds on Linux desktops.
    for (QAction* own : sub->findChildren<QAction*>())
        EXPECT_FALSE(own->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            << own->text().toStdString();
    app.IsShuttingDown = true;
    delete editor;
    app.IsShuttingDown = false;

    BrowserSession session;
    session.QuoteDB = app.TavrinDB;
    session.ConfigDB = app.ConfigDB;
    session.prompter = &prompter;
    session.reporter = &reporter;
    frmBrowse browser(session);
    expectNoSharedKeys(&browser);
    frmPart part(app);
    expectNoSharedKeys(&part);
    frmQueryBuilder builder(app.TavrinDB);
    expectNoSharedKeys(&builder);
}

// A label that shows data is read as its data; its caption is the label or group it belongs to.
TEST_F(AccessibilityTest, TheQuoteWindowsValueLabelsAreReadAsTheirValues) {
    mdiQuoteEd* editor = editors.Show();
    ASSERT_NE(editor, nullptr);
    editor->EditQuote(1);
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    const auto caption = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        const auto related = face->relations(QAccessible::Label);
        // The caption is the name of the first Label relation; a label with none gives an empty
        // caption.
        return related.isEmpty() ? QString() : related.first().first->text(QAccessible::Name);
    };
    const std::pair<const char*, const char*> labels[] = {{"lblOwner", "Client Details"},
                                                          {"lblAddress", "Client Details"},
                                                          {"lblPhoneNumber", "Client Details"},
                                                          {"lblFaxNumber", "Client Details"},
                                                          {"lblChassis", "Chassis"},
                                                          {"lblBody", "Body"},
                                                          {"lblColour", "Colour"}};
    for (const auto& [name, expectedCaption] : labels) {
        auto* label = quote->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        // An empty value is read as its caption.
        EXPECT_EQ(accessibleName(label), label->text().isEmpty()
                                             ? QString::fromLatin1(expectedCaption)
                                             : label->text().trimmed())
            << name;
        // The caption must come from the group or label the value sits under.
        EXPECT_EQ(caption(label), expectedCaption) << name;
    }
    // The owner's value label shows no '*'.
    EXPECT_FALSE(quote->findChild<QLabel*>("lblOwner")->text().contains('*'));
    app.IsShuttingDown = true;
    delete editor;
    app.IsShuttingDown = false;
}

// Each toolbar button shows the picture of its command, whatever the desktop's theme.
TEST_F(AccessibilityTest, ToolbarButtonsShowThePicturesOfTheirCommands) {
    IconTheme::install();
    // Icons from different sources are compared by rendering both at 22 pixels and comparing the
    // images.
    const auto picture = [](const QIcon& icon) { return icon.pixmap(22).toImage(); };
    const auto expectPictures =
        [&](QWidget* window, std::initializer_list<std::pair<const char*, const char*>> buttons) {
            for (const auto& [button, icon] : buttons) {
                auto* action = window->findChild<QAction*>(button);
                ASSERT_NE(action, nullptr) << button;
                EXPECT_FALSE(action->icon().isNull()) << button;
                EXPECT_EQ(picture(action->icon()), picture(QIcon::fromTheme(icon)))
                    << window->objectName().toStdString() << " " << button << " is not " << icon;
            }
        };
    frmQMain main(app);
    // SetUpToolbarImages must run before the main window's icons are checked.
    main.SetUpToolbarImages();
    expectPictures(&main, {{"Open", "document-open"}, {"Help", "help-contents"}});

    mdiQuoteEd* editor = editors.Show();
    ASSERT_NE(editor, nullptr);
    expectPictures(editor, {{"New", "document-new"},
                            {"Open", "document-open"},
                            {"Save", "document-save"},
                            {"Print", "document-print"},
                            {"Email", "mail-send"},
                            {"Cut", "edit-cut"},
                            {"Copy", "edit-copy"},
                            {"Paste", "edit-paste"}});
    app.IsShuttingDown = true;
    delete editor;
    app.IsShuttingDown = false;

    BrowserSession session;
    session.QuoteDB = app.TavrinDB;
    // This browser session is built without a ConfigDB; only its toolbar pictures are checked.
    session.prompter = &prompter;
    session.reporter = &reporter;
    frmBrowse browser(session);
    expectPictures(&browser, {{"tbrNew", "document-new"},
                              {"tbrSave", "document-save"},
                              {"tbrPrint", "document-print"},
                              {"tbrFind", "edit-find"}});
}

} // namespace
