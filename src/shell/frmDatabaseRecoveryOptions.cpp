/*
 * Offers three recovery choices. Each is a group box with a radio button and a description, built
 * from kOptions by index 0 to 2. The caller calls SetInterfaceData to enable the allowed options
 * and preselect a default, runs the dialog, and then reads GetInterfaceData. A click on an option
 * stores its index in m_option. OK clears m_cancelled. Cancel, Esc and the close box set m_option
 * to -2 and leave m_cancelled untouched.
 */
#include "shell/frmDatabaseRecoveryOptions.h"

#include "ui/WindowHelpers.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// One row of display text per option; the strings are converted as Latin-1.
struct OptionText {
    const char* frame;
    const char* option;
    const char* toolTip;
    const char* description;
};

// The position in this table is the option number. It becomes the button group id and the value
// stored in m_option, so the order must stay 0 repair, 1 archive, 2 backup. The third tooltip is
// empty, so that button shows no tooltip.
const OptionText kOptions[3] = {
    {"Option 1: Repair Database", "Repair database", "Repair corrupted database",
     "Use this option if you attempted to open a database and an error such as 'invalid database "
     "format' was displayed, indicating that the database has become corrupt."},
    {"Option 2: Restore Last Working Database From Local Archive",
     " Restore Last Working Database From Local Archive",
     "Automatically restore last known working database from archive",
     "Tavrin automatically maintains a compressed copy (archive) of the last database that you "
     "were able to open and work with (i.e. the last known working database). Use this option if "
     "the database you attempted to open was not found, or if you attempted to repair a database "
     "(using Option 1) and the repair failed."},
    {"Option 3: Restore Database from Backup File", "Restore database from backup file", "",
     "Use this option if you are unable to repair or auto-restore the database you are trying to "
     "open."},
};
} // namespace

frmDatabaseRecoveryOptions::frmDatabaseRecoveryOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDatabaseRecoveryOptions"));
    setWindowTitle(QStringLiteral("Database Recovery Wizard"));

    auto* target = new QHBoxLayout;
    target->addWidget(new QLabel(QStringLiteral("Target Database:"), this));
    lblTargetDatabase = new QLabel(this);
    lblTargetDatabase->setObjectName(QStringLiteral("lblTargetDatabase"));
    // The label is selectable so the user can copy the database name.
    lblTargetDatabase->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1 gives the name all the width left over after the caption.
    target->addWidget(lblTargetDatabase, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(target);
    layout->addWidget(
        new QLabel(QStringLiteral("Please select a database recovery option:"), this));

    // The group makes the three radio buttons exclusive and gives each the id i.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        fraRecoveryOption[i] = new QGroupBox(QString::fromLatin1(kOptions[i].frame), this);
        fraRecoveryOption[i]->setObjectName(QStringLiteral("fraRecoveryOption(%1)").arg(i));
        optRecoveryOption[i] =
            new QRadioButton(QString::fromLatin1(kOptions[i].option), fraRecoveryOption[i]);
        optRecoveryOption[i]->setObjectName(QStringLiteral("optRecoveryOption(%1)").arg(i));
        optRecoveryOption[i]->setToolTip(QString::fromLatin1(kOptions[i].toolTip));
        group->addButton(optRecoveryOption[i], i);
        lblRestoreOptionDescription[i] =
            new QLabel(QString::fromLatin1(kOptions[i].description), fraRecoveryOption[i]);
        lblRestoreOptionDescription[i]->setObjectName(
            QStringLiteral("lblRestoreOptionDescription(%1)").arg(i));
        lblRestoreOptionDescription[i]->setWordWrap(true);
        auto* frame = new QVBoxLayout(fraRecoveryOption[i]);
        frame->addWidget(optRecoveryOption[i]);
        frame->addWidget(lblRestoreOptionDescription[i]);
        layout->addWidget(fraRecoveryOption[i]);
        // clicked fires only on user action. A programmatic setChecked does not record the index,
        // which is why SetInterfaceData calls optRecoveryOption_Click itself.
        connect(optRecoveryOption[i], &QRadioButton::clicked, this,
                [this, i] { optRecoveryOption_Click(i); });
    }

    auto* note = new QLabel(
        QStringLiteral("Note: Tavrin automatically determines which recovery options are valid "
                       "prior to displaying this dialog. If the pre-conditions for a particular "
                       "option are not met, the option is greyed out (disabled). An example of a "
                       "pre-condition not being met is when one or more of the files required "
                       "for a particular option to work are missing."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Confirm selection"));
    // Cancel is the default and OK is not auto-default, so Enter closes the dialog rather than
    // starting a recovery.
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Close this form"));
    cmdCancel->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmDatabaseRecoveryOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDatabaseRecoveryOptions::cmdCancel_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    setMinimumWidth(520);
    // Wide enough that the wrapped texts leave room for the buttons on a small screen.
    const int height = heightForWidth(640);
    // heightForWidth returns -1 when the layout has no width-dependent height. In that case the
    // height falls back to sizeHint.
    resize(640, height > 0 ? height : sizeHint().height());
    CentreForm(this, false);
    // FitOnScreen runs after centring, so the centred window is then kept within the screen.
    FitOnScreen(this);
}

void frmDatabaseRecoveryOptions::SetInterfaceData(bool repairAllowed, bool archiveRestoreAllowed,
                                                  bool backupRestoreAllowed, int defaultOption,
                                                  const QString& targetDatabaseName) {
    lblTargetDatabase->setText(targetDatabaseName.isEmpty() ? QStringLiteral("<auto>")
                                                            : targetDatabaseName);
    const bool allowed[3] = {repairAllowed, archiveRestoreAllowed, backupRestoreAllowed};
    for (int i = 0; i < 3; ++i) {
        // The frame, button and description are disabled together, so a disallowed option appears
        // fully greyed out.
        fraRecoveryOption[i]->setEnabled(allowed[i]);
        optRecoveryOption[i]->setEnabled(allowed[i]);
        lblRestoreOptionDescription[i]->setEnabled(allowed[i]);
    }
    // The default is clamped: -1 gives 0 and 5 gives 2. If the clamped option is not allowed,
    // nothing is selected and m_option stays -1, so OK returns -1 with cancelled false.
    const int option = qBound(0, defaultOption, 2);
    if (allowed[option]) {
        optRecoveryOption[option]->setChecked(true);
        optRecoveryOption_Click(option);
    }
}

void frmDatabaseRecoveryOptions::GetInterfaceData(bool& cancelled,
                                                  int& databaseRecoveryOption) const {
    cancelled = m_cancelled;
    databaseRecoveryOption = m_option;
}

// Stores the chosen index and unchecks the other buttons.
void frmDatabaseRecoveryOptions::optRecoveryOption_Click(int index) {
    m_option = index;
    for (int i = 0; i < 3; ++i) {
        if (i != index)
            optRecoveryOption[i]->setChecked(false);
    }
}

// m_option is left as it is, so OK with no option chosen reports -1.
void frmDatabaseRecoveryOptions::cmdOK_Click() {
    m_cancelled = false;
    hide();
    done(QDialog::Accepted);
}

void frmDatabaseRecoveryOptions::cmdCancel_Click() {
    // -2 marks a cancel. m_cancelled keeps its initial true.
    m_option = -2;
    hide();
    done(QDialog::Rejected);
}

// Esc and the close box act as Cancel.
void frmDatabaseRecoveryOptions::reject() {
    cmdCancel_Click();
}

// The event is accepted and cmdCancel_Click is called directly. The base closeEvent is not called,
// so it does not also run reject and cancel a second time.
void frmDatabaseRecoveryOptions::closeEvent(QCloseEvent* event) {
    event->accept();
    cmdCancel_Click();
}
