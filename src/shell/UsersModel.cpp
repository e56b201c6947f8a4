/*
 * Shows the Passwd table's users, except the administrator, as a two-column table over one dynaset
 * recordset, with an extra blank row for adding a user. Refresh reopens the recordset and counts
 * its records, and the views are reset around it. Each read positions the shared recordset with
 * MoveTo before reading fields, so reads move its current record. setData checks a name before
 * adding or renaming, and DeleteUser removes a row. Both then refresh and report errors as
 * non-critical errors of "frmUsers".
 */
#include "shell/UsersModel.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "shell/PasswordDatabase.h"
#include "shell/PasswordForm.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

namespace {
const QString kModule = QStringLiteral("frmUsers");
// The bound parameter is kSuperUser, so the administrator never appears as a row.
const QString kUsersSql =
    QStringLiteral("SELECT UID, PID, PasswordID FROM Passwd WHERE UID <> ? ORDER BY UID");
} // namespace

UsersModel::UsersModel(std::shared_ptr<Database> passwd, QObject* parent)
    : QAbstractTableModel(parent), m_passwd(std::move(passwd)) {}

UsersModel::~UsersModel() {
    if (m_users.isOpen())
        m_users.Close();
}

void UsersModel::Refresh() {
    // m_count is zeroed inside the reset. On an error, endResetModel still runs before the
    // rethrow, so views are not left in the middle of a reset.
    beginResetModel();
    m_count = 0;
    try {
        if (m_users.isOpen())
            m_users.Close();
        if (!m_passwd)
            throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."), kModule);
        m_users = m_passwd->OpenRecordset(kUsersSql, RecordsetType::Dynaset, {kSuperUser});
        if (!m_users.IsEOF()) {
            // RecordCount is read after MoveLast; an empty result keeps the count at 0.
            m_users.MoveLast();
            m_count = int(m_users.RecordCount());
        }
    } catch (const RuntimeError&) {
        endResetModel();
        throw;
    }
    endResetModel();
}

int UsersModel::rowCount(const QModelIndex& parent) const {
    // Users plus the blank row: with 3 users this gives 4 rows, and row 3 is the new-user row. A
    // closed recordset gives 0.
    return parent.isValid() || !m_users.isOpen() ? 0 : m_count + 1;
}

int UsersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

// The blank row (row == m_count) and negative rows have no record. Example: row 2 means MoveFirst
// and then Move(2), which lands on the third user.
bool UsersModel::MoveTo(int row) const {
    if (row < 0 || row >= m_count)
        return false;
    Recordset cursor = m_users;
    cursor.MoveFirst();
    if (row > 0)
        cursor.Move(row);
    return !cursor.IsEOF();
}

QString UsersModel::UserName(int row) const {
    try {
        // A row with no record, or a read error, gives an empty name.
        return MoveTo(row) ? m_users.Fields(QStringLiteral("UID")).Value().toString() : QString();
    } catch (const RuntimeError&) {
        return {};
    }
}

QVariant UsersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    try {
        if (!MoveTo(index.row()))
            return {};
        if (index.column() == 0)
            return m_users.Fields(QStringLiteral("UID")).Value().toString();
        // Column 1 shows "Not set yet" when PID is null; its edit role gives nothing.
        if (role == Qt::DisplayRole)
            return m_users.Fields(QStringLiteral("PID")).IsNull() ? QStringLiteral("Not set yet")
                                                                  : QStringLiteral("Set");
    } catch (const RuntimeError&) {
    }
    return {};
}

QVariant UsersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section < m_count ? QVariant() : QVariant(QStringLiteral("*"));
    return section == 0 ? QStringLiteral("UserName") : QStringLiteral("Password");
}

Qt::ItemFlags UsersModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only names can be edited; the password column is read-only here.
    if (index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

void UsersModel::ReportError(const RuntimeError& err, const QString& handler) const {
    ReportNonCriticalError(kModule, err, handler);
}

// Looks up every Passwd row with this name, the administrator included. A match with the
// PasswordID of exceptRow is the user's own record and does not count. When adding, exceptRow is
// -1, so MoveTo fails, ownId stays null, and any match means the name is taken.
bool UsersModel::NameIsTaken(const QString& name, int exceptRow) const {
    Recordset same =
        m_passwd->OpenRecordset(QStringLiteral("SELECT PasswordID FROM Passwd WHERE UID = ?"),
                                RecordsetType::Snapshot, {name});
    QVariant ownId;
    if (MoveTo(exceptRow))
        ownId = m_users.Fields(QStringLiteral("PasswordID")).Value();
    for (; !same.IsEOF(); same.MoveNext())
        if (ownId.isNull() || same.Fields(QStringLiteral("PasswordID")).Value() != ownId)
            return true;
    return false;
}

bool UsersModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole)
        return false;
    const int row = index.row();
    // The blank last row (row == m_count) adds a user; any other row renames one.
    const bool adding = row == m_count;
    const QString name = value.toString().trimmed();
    if (name.isEmpty()) {
        // An empty name on the blank row is dropped quietly; on a user row it gets a message.
        if (!adding)
            MsgBox(QStringLiteral("A user name must be entered."), MsgButtons::OK,
                   MsgIcon::Warning);
        return false;
    }
    // An unchanged name writes nothing.
    if (!adding && name == UserName(row))
        return false;
    try {
        if (HoldsControlCharacters(name)) {
            MsgBox(QStringLiteral("A user name cannot hold control characters."), MsgButtons::OK,
                   MsgIcon::Warning);
            return false;
        }
        if (name.size() > kUserNameLength) {
            MsgBox(
                QStringLiteral("A user name can have at most %1 characters.").arg(kUserNameLength),
                MsgButtons::OK, MsgIcon::Warning);
            return false;
        }
        if (NameIsTaken(name, adding ? -1 : row)) {
            MsgBox(QStringLiteral("The user name '%1' is already in use.").arg(name),
                   MsgButtons::OK, MsgIcon::Warning);
            return false;
        }
        if (adding) {
            m_users.AddNew();
        } else {
            MoveTo(row);
            m_users.Edit();
        }
        m_users.Fields(QStringLiteral("UID")).SetValue(name);
        m_users.Update();
        // Refresh resets the model, so the new or renamed user shows in UID order and the blank
        // row moves to the end.
        Refresh();
        return true;
    } catch (const RuntimeError& err) {
        // A pending add or edit is cancelled so that the recordset does not stay in edit mode
        // after the error.
        if (m_users.isOpen() && m_users.EditMode() != EditModeType::None)
            m_users.CancelUpdate();
        ReportError(err, QStringLiteral("dbgPasswd_Update:ErrorHandler"));
        return false;
    }
}

bool UsersModel::DeleteUser(int row) {
    try {
        if (!MoveTo(row))
            return false;
        // Refresh follows the delete, so the row count and m_count drop by one.
        m_users.Delete();
        Refresh();
        return true;
    } catch (const RuntimeError& err) {
        ReportError(err, QStringLiteral("dbgPasswd_Delete:ErrorHandler"));
        return false;
    }
}
