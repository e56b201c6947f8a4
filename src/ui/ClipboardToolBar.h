#pragma once

#include <QString>

class QToolBar;
class QWidget;

// The "Cut", "Copy" and "Paste" toolbar of the entry dialogs, acting on the active control.
QToolBar* CreateClipboardToolBar(QWidget* parent, const QString& cutTip = QString(),
                                 const QString& copyTip = QString(),
                                 const QString& pasteTip = QString());
