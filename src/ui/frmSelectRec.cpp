/*
 * Builds a small choice dialog: a picture, a line of text and three buttons, Current, Selected and
 * Cancel. SetUp sets the caption, text and picture and resets the code to Cancelled. Each button
 * goes through choose, which stores its code and ends the modal run: accepted for a record choice,
 * rejected for Cancel. The Escape key and the close button reach reject, which also leaves
 * Cancelled, so SelCode is 3 unless a record button was pressed.
 */
#include "ui/frmSelectRec.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Prefers the desktop theme's icon and falls back to a standard style icon when the theme has
// none. Trash, and any value outside the three cases, ends in the trash icon.
QIcon pictureIcon(frmSelectRec::Picture picture, QStyle* style) {
    switch (picture) {
    case frmSelectRec::Printer:
        return QIcon::fromTheme(QStringLiteral("document-print"),
                                style->standardIcon(QStyle::SP_DriveNetIcon));
    case frmSelectRec::Monitor:
        return QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                style->standardIcon(QStyle::SP_ComputerIcon));
    case frmSelectRec::Trash:
        break;
    }
    return QIcon::fromTheme(QStringLiteral("user-trash"),
                            style->standardIcon(QStyle::SP_TrashIcon));
}
} // namespace

frmSelectRec::frmSelectRec(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectRec"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    picPicture = new QLabel(this);
    picPicture->setObjectName(QStringLiteral("picPicture"));
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    cmdCurrent = new QPushButton(QStringLiteral("C&urrent"), this);
    cmdCurrent->setObjectName(QStringLiteral("cmdCurrent"));
    cmdCurrent->setToolTip(QStringLiteral("Perform operation on currently displayed record"));
    // Current is the default. The other two are not auto-default, so focusing them does not make
    // them the default and Enter still means Current.
    cmdCurrent->setDefault(true);
    cmdSelected = new QPushButton(QStringLiteral("&Selected"), this);
    cmdSelected->setObjectName(QStringLiteral("cmdSelected"));
    cmdSelected->setToolTip(QStringLiteral("Perform operation on selected records"));
    cmdSelected->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancel operation"));
    cmdCancel->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(picPicture);
    top->addWidget(lblText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCurrent);
    buttons->addWidget(cmdSelected);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(cmdCurrent, &QPushButton::clicked, this, [this] { choose(CurrentRecord); });
    connect(cmdSelected, &QPushButton::clicked, this, [this] { choose(SelectedRecords); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { choose(Cancelled); });
}

void frmSelectRec::SetUp(const QString& caption, const QString& text, Picture picture) {
    setWindowTitle(caption);
    lblText->setText(text);
    // The chosen icon is drawn at 48 by 48 pixels.
    picPicture->setPixmap(pictureIcon(picture, style()).pixmap(48, 48));
    // Reset on each SetUp, so a reused dialog does not report the previous run's choice.
    m_selCode = Cancelled;
}

void frmSelectRec::SetSelectedEnabled(bool enabled) {
    cmdSelected->setEnabled(enabled);
}

void frmSelectRec::choose(int code) {
    m_selCode = code;
    hide();
    // The exec result follows the code: Cancelled gives Rejected, and 1 or 2 gives Accepted.
    done(code == Cancelled ? Rejected : Accepted);
}

// The Cancel button does not pass through here, since choose calls done directly. Escape and the
// title-bar close do, and they set the code themselves.
void frmSelectRec::reject() {
    m_selCode = Cancelled;
    QDialog::reject();
}
