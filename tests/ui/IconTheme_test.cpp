#include "ui/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pixels drawn in the image (not fully transparent).
int inkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

TEST(IconThemeTest, EveryIconTheProgramUsesDrawsAtAnySize) {
    QIcon::setThemeName(QStringLiteral("no-such-desktop-theme"));
    IconTheme::install();
    EXPECT_EQ(QIcon::themeName(), IconTheme::fallbackName());
    const QStringList names = IconTheme::iconNames();
    for (const char* name :
         {"document-new", "document-open", "document-save", "document-print",
          "document-print-preview", "mail-send", "edit-cut", "edit-copy", "edit-paste",
          "edit-delete", "edit-find", "edit-undo", "help-contents", "tools-wizard"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    for (const QString& name : names) {
        const QIcon icon = QIcon::fromTheme(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        // A vector icon: as crisp at 64 pixels (a high-DPI toolbar) as at 16.
        for (int size : {16, 64}) {
            const QImage image = icon.pixmap(size).toImage();
            EXPECT_EQ(image.width(), size) << name.toStdString();
            EXPECT_GT(inkedPixels(image), size * size / 20) << name.toStdString() << " " << size;
        }
    }
    // Different pictures for different commands.
    EXPECT_NE(QIcon::fromTheme("edit-cut").pixmap(32).toImage(),
              QIcon::fromTheme("edit-copy").pixmap(32).toImage());
    EXPECT_GT(inkedPixels(IconTheme::applicationIcon().pixmap(128).toImage()), 128 * 128 / 2);
}

// The desktop's theme is kept when it has every icon, replaced as a whole when it lacks one. (The
// partial theme comes first: Qt keeps what it has looked up in a theme once chosen.)
TEST(IconThemeTest, TheDesktopThemeIsUsedOnlyWhenComplete) {
    QTemporaryDir themes;
    const QStringList names = IconTheme::iconNames();
    for (const char* theme : {"complete", "partial"}) {
        QDir dir(themes.filePath(theme));
        ASSERT_TRUE(dir.mkpath("scalable"));
        QFile index(dir.filePath("index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Test\nDirectories=scalable\n\n[scalable]\nSize=16\n"
                    "MinSize=8\nMaxSize=512\nType=Scalable\n");
        for (const QString& name : names) {
            if (theme[0] == 'c' || name != "tools-wizard") {
                ASSERT_TRUE(QFile::copy(":/icons/tavrin/scalable/" + name + ".svg",
                                        dir.filePath("scalable/" + name + ".svg")));
            }
        }
    }
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(searchPaths + QStringList{themes.path()});
    for (const char* theme : {"partial", "complete"}) {
        QIcon::setFallbackThemeName("hicolor");
        QIcon::setThemeName(theme);
        IconTheme::install();
        EXPECT_EQ(QIcon::themeName(), theme[0] == 'c' ? QString(theme) : IconTheme::fallbackName());
    }
    QIcon::setThemeSearchPaths(searchPaths);
}

} // namespace
