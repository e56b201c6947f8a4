#pragma once

#include "database/FieldType.h"
#include "database/RecordsetType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class RecordsetImpl;

// A field of the current record of a recordset.
class Field {
public:
    QString Name() const;
    FieldType Type() const;
    int Size() const;
    int OrdinalPosition() const { return m_index; }
    // The base table field this column shows, empty when computed.
    QString SourceField() const;
    QString SourceTable() const;
    QVariant Value() const;
    bool IsNull() const { return Value().isNull(); }
    // Only while editing (after AddNew or Edit).
    void SetValue(const QVariant& value);

private:
    friend class Recordset;
    Field(std::shared_ptr<RecordsetImpl> rs, int index) : m_rs(std::move(rs)), m_index(index) {}
    std::shared_ptr<RecordsetImpl> m_rs;
    int m_index;
};

// A set of records of a table, saved query or SQL text, with a current record. Copies of a
// Recordset share the same cursor; Clone() gives an independent cursor over the same records.
class Recordset {
public:
    Recordset() = default;

    bool isOpen() const;
    RecordsetType Type() const;
    // The table, query name or SQL text it was opened on.
    QString Name() const;
    bool Updatable() const;
    void Close();

    bool IsBOF() const;
    bool IsEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(qint64 rows);
    // Records reached so far; exact after MoveLast.
    qint64 RecordCount() const;
    // Zero-based position of the current record, -1 when there is none.
    qint64 AbsolutePosition() const;

    int FieldCount() const;
    ::Field Fields(const QString& name) const; // throws "item not found"
    ::Field Fields(int ordinal) const;
    ::Field Field(int ordinal) const { return Fields(ordinal); }
    bool HasField(const QString& name) const;

    QByteArray Bookmark() const;
    void SetBookmark(const QByteArray& bookmark);
    // The record last added or changed through this recordset.
    QByteArray LastModified() const;
    Recordset Clone() const;

    // Criteria in the program's SQL dialect; '?' marks take the values in order.
    void FindFirst(const QString& criteria, const QVariantList& values = {});
    void FindNext(const QString& criteria, const QVariantList& values = {});
    void FindPrevious(const QString& criteria, const QVariantList& values = {});
    void FindLast(const QString& criteria, const QVariantList& values = {});
    bool NoMatch() const;

    // Filter and Sort take effect on recordsets opened from this one.
    QString Filter() const;
    void SetFilter(const QString& criteria, const QVariantList& values = {});
    QString Sort() const;
    void SetSort(const QString& orderBy);
    Recordset OpenRecordset(RecordsetType type = RecordsetType::Dynaset) const;
    void Requery();

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    EditModeType EditMode() const;

    // Table recordsets: the index that orders them, and Seek on it ("=", "<", "<=", ">", ">=").
    QString Index() const;
    void SetIndex(const QString& name);
    void Seek(const QString& comparison, const QVariantList& keys);

private:
    friend class Connection;
    friend class QueryDef;
    friend class Database;
    explicit Recordset(std::shared_ptr<RecordsetImpl> impl) : m_impl(std::move(impl)) {}
    RecordsetImpl& impl() const;
    std::shared_ptr<RecordsetImpl> m_impl;
};
