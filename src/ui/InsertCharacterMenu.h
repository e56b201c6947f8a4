#pragma once

#include <QString>

class QMenu;
class QWidget;

// The "&Insert special character (*, ?)" menu of windows with wildcard searches. Opening it
// enables its two items only when the active control takes a paste; each inserts its wildcard
// there as a paste would, leaving the clipboard alone.
QMenu* CreateInsertSpecialCharacterMenu(
    QWidget* parent, const QString& anyStringText = QStringLiteral("* - Match any string"),
    const QString& anyCharacterText = QStringLiteral("? - Match any single character"));
