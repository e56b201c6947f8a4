#include "core/ProgramFolder.h"
#include "ui/QtPrompter.h"

#include <QApplication>
#include <QLocale>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenta Tavrin"));
    QApplication::setOrganizationName(QStringLiteral("Orlenta"));
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    QtPrompter prompter;
    Prompter::install(&prompter);
    ProgramFolder::setPath(ProgramFolder::resolve(QApplication::arguments()));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orlenta Tavrin"));
    window.show();
    return app.exec();
}
