#include "catalogue/MasterPartsList.h"
#include "core/ErrorReporter.h"
#include "core/ProgramFolder.h"
#include "database/TavrinSchema.h"
#include "quoteeditor/QuoteEditorCommands.h"
#include "shell/AppState.h"
#include "shell/ConfigDatabase.h"
#include "shell/LogonDefaults.h"
#include "shell/PasswordDatabase.h"
#include "shell/ShellErrorReporter.h"
#include "shell/StartUp.h"
#include "shell/TavrinDatabaseOpener.h"
#include "shell/UserCommands.h"
#include "shell/frmQMain.h"
#include "ui/QtPrompter.h"
#include "utilities/UtilityCommands.h"

#include <QApplication>
#include <QLocale>

namespace {
// The files a new program folder receives, in the order they are written (the password
// database takes the administrator's password from the logon settings file).
QList<ProgramFolder::DeliveredFile> DeliveredFiles() {
    return {
        {kLogonDefaultsFileName, &LogonDefaults::createDelivered},
        {kPasswordDatabaseFileName, &CreateDeliveredPasswordDatabase},
        {kConfigDatabaseFileName, &CreateDeliveredConfigDatabase},
        {QStringLiteral("TAVRIN2.MDB"), &CreateDeliveredTavrinDatabase},
        MasterPartsList::DeliveredFile(),
    };
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenta Tavrin"));
    QApplication::setOrganizationName(QStringLiteral("Orlenta"));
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
    AttachQuoteEditor(window);
    AttachUtilities(window, [] { return App().TavrinDB; });
    switch (RunStartUp(window)) {
    case StartUpResult::Ready:
        break;
    case StartUpResult::ShutDown:
        return 0;
    case StartUpResult::Failed:
        return 1;
    }
    window.show();
    return app.exec();
}
