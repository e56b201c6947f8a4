#pragma once

#include "database/Recordset.h"

#include <QAbstractListModel>

// One field of a recordset as a list, read as rows are shown. The list keeps the recordset it is
// bound to; moveTo() makes a row that recordset's current record.
class RecordsetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RecordsetListModel(QObject* parent = nullptr);

    // Binds the records (moving them to their last row so the list knows its size).
    void setRecordset(const Recordset& rows, const QString& displayField);
    void clear();
    bool isBound() const { return m_rows.isOpen(); }
    Recordset& recordset() { return m_rows; }
    void moveTo(int row);
    // The row of the recordset's current record, -1 when there is none.
    int currentRow() const;

    // A field's value as the lists show it: amounts as currency, dates in the locale's form.
    static QString DisplayText(const QVariant& value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Recordset m_rows;
    mutable Recordset m_reader;
    QString m_field;
    int m_count = 0;
};
