/*
 * A Yes/No prompt about exiting, with a "do not show again" box. Each way of closing goes through
 * answer, which stores the choice in YesNo before ending exec. The caller reads YesNo and
 * DoNotConfirm after exec returns.
 */
#include "shell/frmConfirmExit.h"

#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmConfirmExit::frmConfirmExit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmConfirmExit"));
    setWindowTitle(QStringLiteral("Confirm Exit"));

    auto* message = new QLabel(QStringLiteral("You have not yet performed a backup or restore "
                                              "operation. Are you sure you want to exit?"),
                               this);
    message->setObjectName(QStringLiteral("lblMessage"));
    message->setWordWrap(true);
    // The minimum width gives the wrapped message a fixed line length inside the fixed-size
    // layout.
    message->setMinimumWidth(320);

    chkDoNotConfirm = new QCheckBox(QStringLiteral("Do not show this dialog in future"), this);
    chkDoNotConfirm->setObjectName(QStringLiteral("chkDoNotConfirm"));

    cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    // Yes is the default, so Enter confirms the exit.
    cmdYes->setDefault(true);
    connect(cmdYes, &QPushButton::clicked, this, [this] { answer(kYes); });

    cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    cmdNo->setAutoDefault(false);
    connect(cmdNo, &QPushButton::clicked, this, [this] { answer(kNo); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNo);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addSpacing(6);
    layout->addWidget(chkDoNotConfirm);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    adjustSize();
    CentreForm(this, false);
}

bool frmConfirmExit::DoNotConfirm() const {
    return chkDoNotConfirm->isChecked();
}

// YesNo must be set before done, because done ends exec and the caller reads the field afterwards.
// Only kYes maps to Accepted.
void frmConfirmExit::answer(int yesNo) {
    YesNo = yesNo;
    done(yesNo == kYes ? QDialog::Accepted : QDialog::Rejected);
}

// The close box and Esc answer No.
void frmConfirmExit::reject() {
    answer(kNo);
}
