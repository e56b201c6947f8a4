#pragma once

#include "database/Recordset.h"

#include <QAbstractTableModel>
#include <memory>

class Database;

// The users of the Passwd table other than the administrator, by name, over a recordset, with
// an empty last row for a new user. Column 0 is the name ("UserName", editable), column 1 tells
// whether the user has a password yet.
class UsersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit UsersModel(std::shared_ptr<Database> passwd, QObject* parent = nullptr);
    ~UsersModel() override;

    // Reads the users again; throws RuntimeError.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Adds a user (the last row) or renames one; refuses an empty or taken name with a message.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QString UserName(int row) const;
    // Deletes the user of the row; errors are reported.
    bool DeleteUser(int row);

private:
    bool MoveTo(int row) const;
    bool NameIsTaken(const QString& name, int exceptRow) const;
    void ReportError(const class RuntimeError& err, const QString& handler) const;

    std::shared_ptr<Database> m_passwd;
    Recordset m_users;
    int m_count = 0;
};
