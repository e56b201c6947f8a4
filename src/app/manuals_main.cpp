// Builds the delivered PDF manuals: takes the pictures of the windows, then lays each manual's
// text out with them. Usage: tavrin-manuals <manual sources folder> <pictures folder>
// <output folder> [<picture of the main windows>]; the last writes the README's picture too.
// Fails (and no manual is written) on a missing picture, a broken link or any message a window
// shows.
#include "ManualPictures.h"
#include "core/RuntimeError.h"
#include "manual/ManualPdf.h"
#include "ui/ErrorReporter.h"
#include "ui/IconTheme.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Nobody answers while the pictures are taken: every prompt and error report is kept, answered
// with Cancel, and fails the build.
class Unattended : public Prompter, public ErrorReporter {
public:
    QStringList seen;

    MsgAnswer message(const MessageRequest& request) override {
        seen.append(request.text);
        return MsgAnswer::Cancel;
    }
    std::optional<QString> input(const QString& prompt, const QString&, const QString&) override {
        seen.append(prompt);
        return std::nullopt;
    }
    QString openFileName(const QString& caption, const QString&, const QString&) override {
        seen.append(caption);
        return {};
    }
    QString saveFileName(const QString& caption, const QString&, const QString&) override {
        seen.append(caption);
        return {};
    }
    QString folderName(const QString& caption, const QString&) override {
        seen.append(caption);
        return {};
    }
    bool openDocument(const QString& path) override {
        seen.append(path);
        return false;
    }
    void nonCritical(const QString& module, const RuntimeError& err, const QString& handler,
                     const QString&) override {
        seen.append(module + QLatin1Char(' ') + handler + QStringLiteral(": ") + err.description());
    }
    void internal(const QString& module, const QString& procedure, const QString& details,
                  long code) override {
        seen.append(QStringLiteral("%1 %2 (%3): %4").arg(module, procedure).arg(code).arg(details));
    }
    void critical(const QString& module, const RuntimeError& err, const QString& handler) override {
        seen.append(module + QLatin1Char(' ') + handler + QStringLiteral(": ") + err.description());
    }
    void startup(const QString& prompt, const QString&, bool, const RuntimeError&) override {
        seen.append(prompt);
    }
};

struct Manual {
    const char* source;
    const char* pdf;
};

const Manual kManuals[] = {
    {"user-manual.md", "Tavrin4-2UM.PDF"},
    {"quick-start.md", "Tavrin4-2QS.PDF"},
};

int fail(const QString& text) {
    std::fprintf(stderr, "tavrin-manuals: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows' remembered sizes and the like stay out of the user's settings.
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenta Tavrin"));
    QApplication::setOrganizationName(QStringLiteral("Orlenta"));
    IconTheme::install();
    const QStringList args = QApplication::arguments();
    if (args.size() != 4 && args.size() != 5)
        return fail(QStringLiteral("usage: tavrin-manuals <sources folder> <pictures folder> "
                                   "<output folder> [<picture of the main windows>]"));
    const QDir sources(args[1]);
    const QString pictures = args[2];
    const QDir output(args[3]);

    Unattended unattended;
    Prompter::install(&unattended);
    ErrorReporter::install(&unattended);
    QTemporaryDir programFolder;
    QString error;
    if (!programFolder.isValid())
        return fail(QStringLiteral("no scratch folder"));
    if (!QDir().mkpath(output.path()))
        return fail(QStringLiteral("cannot create %1").arg(output.path()));
    try {
        if (!ManualPictures::take(programFolder.path(), pictures, &error))
            return fail(error);
    } catch (const RuntimeError& err) {
        return fail(err.description());
    }
    if (!unattended.seen.isEmpty())
        return fail(QStringLiteral("a window asked or reported while its picture was taken:\n") +
                    unattended.seen.join(QLatin1Char('\n')));
    if (args.size() == 5 && !ManualPictures::composeMainWindows(pictures, args[4], &error))
        return fail(error);

    for (const Manual& manual : kManuals) {
        QFile source(sources.filePath(QString::fromLatin1(manual.source)));
        if (!source.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(source.fileName()));
        const QString text = QString::fromUtf8(source.readAll());
        if (!ManualPdf::write(text, pictures, output.filePath(QString::fromLatin1(manual.pdf)),
                              &error))
            return fail(source.fileName() + QStringLiteral(":\n") + error);
    }
    return 0;
}
