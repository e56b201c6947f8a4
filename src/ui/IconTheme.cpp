/*
 * Installs the program's bundled icon theme. The desktop's theme is kept only when it supplies
 * every icon the bundle has; otherwise the bundled theme replaces it, and either way the bundle is
 * the fallback. The window icon then comes from the theme, or from a bundled file when no theme
 * has it.
 */
#include "ui/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
const QString kThemeFolder = QStringLiteral(":/icons/tavrin/scalable");
} // namespace

namespace IconTheme {

QString fallbackName() {
    return QStringLiteral("tavrin");
}

QStringList iconNames() {
    QStringList names;
    // The names are the bundled SVG files' names without their extension.
    for (const QFileInfo& file : QDir(kThemeFolder).entryInfoList({QStringLiteral("*.svg")}))
        names.append(file.completeBaseName());
    return names;
}

void install() {
    // Asked before the program's theme becomes the fallback, which would answer for the desktop.
    const QString desktop = QIcon::themeName();
    // An empty theme name, or one that is already the program's own, counts as incomplete.
    bool complete = !desktop.isEmpty() && desktop != fallbackName();
    for (const QString& name : iconNames())
        complete = complete && QIcon::hasThemeIcon(name);
    QIcon::setFallbackThemeName(fallbackName());
    if (!complete)
        QIcon::setThemeName(fallbackName());
    // The icon is looked up only after the theme has been chosen.
    QGuiApplication::setWindowIcon(applicationIcon());
}

QIcon applicationIcon() {
    return QIcon::fromTheme(QStringLiteral("orlenta-tavrin"),
                            QIcon(QStringLiteral(":/icons/orlenta-tavrin.svg")));
}

} // namespace IconTheme
