/*
 * Builds a fixed, unmovable toolbar of three text-beside-icon actions, each wired to one clipboard
 * helper so that a click runs it with doIt true on whatever control has the focus.
 */
#include "ui/ClipboardToolBar.h"

#include "ui/ClipboardHelpers.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

QToolBar* CreateClipboardToolBar(QWidget* parent, const QString& cutTip, const QString& copyTip,
                                 const QString& pasteTip) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("tbrClipboard"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setFloatable(false);
    bar->setMovable(false);
    struct Button {
        const char* name;
        const char* text;
        const char* icon;
        QString tip;
        int (*run)(bool);
    };
    const Button buttons[] = {
        {"tbrCut", "Cut", "edit-cut", cutTip, &Clip_CutToClipboard},
        {"tbrCopy", "Copy", "edit-copy", copyTip, &Clip_Copy},
        {"tbrPaste", "Paste", "edit-paste", pasteTip, &Clip_Paste},
    };
    for (const Button& button : buttons) {
        QAction* action = bar->addAction(QIcon::fromTheme(QString::fromLatin1(button.icon)),
                                         QString::fromLatin1(button.text));
        action->setObjectName(QString::fromLatin1(button.name));
        // An empty tip falls back to the button's text, so every action shows a tooltip.
        action->setToolTip(button.tip.isEmpty() ? QString::fromLatin1(button.text) : button.tip);
        auto run = button.run;
        // The function pointer is captured by value and the helper's True/False result is dropped;
        // with the bar as context, the connection ends when the bar is destroyed.
        QObject::connect(action, &QAction::triggered, bar, [run] { run(true); });
    }
    return bar;
}
