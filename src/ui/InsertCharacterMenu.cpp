/*
 * Builds the menu that puts the wildcards * and ? into whichever control is active. Both items are
 * enabled or disabled together each time the menu opens, and each item pastes its single character
 * when chosen.
 */
#include "ui/InsertCharacterMenu.h"

#include "ui/ClipboardHelpers.h"

#include <QAction>
#include <QMenu>

QMenu* CreateInsertSpecialCharacterMenu(QWidget* parent, const QString& anyStringText,
                                        const QString& anyCharacterText) {
    auto* menu = new QMenu(QStringLiteral("&Insert special character (*, ?)"), parent);
    menu->setObjectName(QStringLiteral("mnuInsertSpecialChar"));
    QAction* anyString = menu->addAction(anyStringText);
    anyString->setObjectName(QStringLiteral("mnuInsertAnyString"));
    QAction* anyCharacter = menu->addAction(anyCharacterText);
    anyCharacter->setObjectName(QStringLiteral("mnuInsertAnyChar"));

    // The check runs on every opening, so the state follows the control that is active at that
    // moment. The call with an empty string and false serves only as the test.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [anyString, anyCharacter] {
        const bool possible = PasteTextIntoActiveControl(QString(), false);
        anyString->setEnabled(possible);
        anyCharacter->setEnabled(possible);
    });
    QObject::connect(anyString, &QAction::triggered, menu,
                     [] { PasteTextIntoActiveControl(QStringLiteral("*"), true); });
    QObject::connect(anyCharacter, &QAction::triggered, menu,
                     [] { PasteTextIntoActiveControl(QStringLiteral("?"), true); });
    return menu;
}
