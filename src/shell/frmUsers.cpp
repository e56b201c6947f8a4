/*
 * Lists the administrator's users in a table backed by a UsersModel that the dialog owns and feeds
 * from the given database. Adding and renaming happen in the model when a cell is edited. Deleting
 * goes through the event filter, which turns Delete on the table into a confirmed
 * DeleteSelectedUser. Load must be called to fill the model; it reports a failure instead of
 * throwing.
 */
#include "shell/frmUsers.h"

#include "core/RuntimeError.h"
#include "shell/UsersModel.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/WindowHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

frmUsers::frmUsers(std::shared_ptr<Database> passwd, QWidget* parent)
    : QDialog(parent), m_model(new UsersModel(std::move(passwd), this)) {
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("Users"));

    dbgPasswd = new QTableView(this);
    dbgPasswd->setObjectName(QStringLiteral("dbgPasswd"));
    dbgPasswd->setModel(m_model);
    dbgPasswd->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPasswd->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key typed on a cell starts editing it, so a name can be typed straight into a row.
    dbgPasswd->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // The first column takes the spare width, and the second fits its contents.
    dbgPasswd->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    dbgPasswd->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The filter lets the dialog see key presses on the table before the view handles them.
    dbgPasswd->installEventFilter(this);

    auto* hint = new QLabel(QStringLiteral("Type a name in the last row to add a user, edit a name "
                                           "to rename the user, or press Delete to remove the "
                                           "selected user. A new user sets a password after "
                                           "logging on."),
                            this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &frmUsers::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgPasswd);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    resize(380, 340);
    CentreForm(this, false);
    // The table has no label of its own, so it is given the spoken name "Users".
    SetAccessibleNames(this, {{"dbgPasswd", "Users"}});
}

frmUsers::~frmUsers() = default;

// Refresh may throw RuntimeError. The error is reported as non-critical under the form's name and
// the given tag, and the caller gets false.
bool frmUsers::Load() {
    try {
        m_model->Refresh();
        return true;
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(QStringLiteral("frmUsers"), err,
                               QStringLiteral("Form_Load:ErrorHandler"));
        return false;
    }
}

// Keys typed into a name being edited go to its editor, so Delete here is meant for the row.
bool frmUsers::eventFilter(QObject* watched, QEvent* event) {
    // Only Delete pressed on the table itself is taken and consumed; every other event passes on
    // as usual.
    if (watched == dbgPasswd && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedUser();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Nothing happens without a current cell or when its row has no user name. Otherwise the user must
// answer Yes before the model deletes that row.
void frmUsers::DeleteSelectedUser() {
    const QModelIndex current = dbgPasswd->currentIndex();
    if (!current.isValid())
        return;
    const QString name = m_model->UserName(current.row());
    if (name.isEmpty())
        return;
    if (MsgBox(QStringLiteral("Are you sure you want to delete user '") + name +
                   QStringLiteral("'?"),
               MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return;
    m_model->DeleteUser(current.row());
}
