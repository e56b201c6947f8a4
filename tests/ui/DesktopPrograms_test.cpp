/*
 * Checks that DesktopHasProgramFor finds a program for a file only once the desktop's settings
 * name one. DesktopSettings points the XDG data and config folders at one temporary folder and
 * clears the desktop's name, so no program set up on the machine can answer. The test then writes
 * a program entry and a default-program list into that folder and asks again.
 */
#include "ui/DesktopPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The desktop's settings read from one empty folder for the test's lifetime.
class DesktopSettings {
public:
    DesktopSettings() {
        // The types of files stay known; the programs for them are the test's alone.
        const QString types =
            QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                   QStandardPaths::LocateDirectory);
        // Linking the system's type database in keeps the .PDF file known as application/pdf, so
        // the second check can find the program written for that type.
        if (!types.isEmpty())
            QFile::link(types, m_folder.filePath(QStringLiteral("mime")));
        for (const char* name : kNames) {
            // The set flag is kept apart from the value because qgetenv gives an empty array both
            // for an unset variable and for one set to empty, and the destructor must restore
            // either state.
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, m_folder.path().toLocal8Bit());
        }
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
    }
    ~DesktopSettings() {
        for (const Saved& s : m_saved)
            s.set ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    static constexpr const char* kNames[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME",
                                             "XDG_CONFIG_DIRS"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir m_folder;
    QList<Saved> m_saved;
};

void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(DesktopPrograms, AManualWithNoPdfViewerSetUpIsNotHandedToTheDesktop) {
    DesktopSettings desktop;
    const QString manual = desktop.filePath(QStringLiteral("Tavrin4-2UM.PDF"));
    write(manual, "%PDF-1.4\n");
    EXPECT_FALSE(DesktopHasProgramFor(manual));

    // The entry goes under applications in the data home and the list at the root of the config
    // home, which are the same folder here.
    write(desktop.filePath(QStringLiteral("applications/viewer.desktop")),
          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
          "MimeType=application/pdf;\n");
    write(desktop.filePath(QStringLiteral("mimeapps.list")),
          "[Default Applications]\napplication/pdf=viewer.desktop\n");
    EXPECT_TRUE(DesktopHasProgramFor(manual));
}

} // namespace
