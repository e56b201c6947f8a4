/*
 * Gives the public Recordset and Field handles their behaviour by forwarding to a shared
 * RecordsetImpl. Each Recordset member here except isOpen and Close first calls impl(), which
 * throws an invalid-operation error when there is no implementation or it has been closed. A Field
 * holds the same shared implementation and a column ordinal, and reads the column's metadata and
 * value through it each time it is called. Clone and OpenRecordset wrap a new implementation that
 * RecordsetImpl builds, with a cursor of its own.
 */
#include "database/Recordset.h"

#include "database/EngineError.h"
#include "database/RecordsetImpl.h"

QString Field::Name() const {
    return m_rs->columns().at(m_index).name;
}
FieldType Field::Type() const {
    // A column whose type neither the catalog nor the SQL translation gives reads as Text.
    return m_rs->columns().at(m_index).type.value_or(FieldType::Text);
}
int Field::Size() const {
    return m_rs->columns().at(m_index).size;
}
QString Field::SourceField() const {
    return m_rs->columns().at(m_index).sourceField;
}
QString Field::SourceTable() const {
    return m_rs->columns().at(m_index).sourceTable;
}
QVariant Field::Value() const {
    // Read at the time of the call, from the recordset's current record or, while AddNew or Edit
    // is in progress, from its edit buffer, so one Field follows the cursor as it moves.
    return m_rs->value(m_index);
}
void Field::SetValue(const QVariant& value) {
    m_rs->setValue(m_index, value);
}

// Copies share m_impl, so Close on any copy makes this throw for all of them.
RecordsetImpl& Recordset::impl() const {
    if (!m_impl || !m_impl->isOpen())
        throw EngineError::make(EngineError::kInvalidOperation,
                                QStringLiteral("Operation is not allowed when the object is "
                                               "closed."));
    return *m_impl;
}

bool Recordset::isOpen() const {
    return m_impl && m_impl->isOpen();
}
RecordsetType Recordset::Type() const {
    return impl().source().type;
}
QString Recordset::Name() const {
    return impl().source().name;
}
bool Recordset::Updatable() const {
    return impl().updatable();
}
void Recordset::Close() {
    // Closing a default-constructed Recordset, or one already closed, does nothing.
    if (m_impl)
        m_impl->close();
}

bool Recordset::IsBOF() const {
    return impl().isBOF();
}
bool Recordset::IsEOF() const {
    return impl().isEOF();
}
void Recordset::MoveFirst() {
    impl().moveFirst();
}
void Recordset::MoveLast() {
    impl().moveLast();
}
void Recordset::MoveNext() {
    impl().moveNext();
}
void Recordset::MovePrevious() {
    impl().movePrevious();
}
void Recordset::Move(qint64 rows) {
    impl().move(rows);
}
qint64 Recordset::RecordCount() const {
    return impl().recordCount();
}
qint64 Recordset::AbsolutePosition() const {
    return impl().absolutePosition();
}

int Recordset::FieldCount() const {
    return int(impl().columns().size());
}

::Field Recordset::Fields(const QString& name) const {
    // Names match case-insensitively and the first column with that name wins.
    const int i = impl().columnIndex(name);
    if (i < 0)
        throw EngineError::itemNotFound(name);
    return ::Field(m_impl, i);
}

::Field Recordset::Fields(int ordinal) const {
    // Ordinals run from 0 to FieldCount() - 1; anything else throws item not found with the number
    // as its name.
    if (ordinal < 0 || ordinal >= FieldCount())
        throw EngineError::itemNotFound(QString::number(ordinal));
    return ::Field(m_impl, ordinal);
}

bool Recordset::HasField(const QString& name) const {
    return impl().columnIndex(name) >= 0;
}

QByteArray Recordset::Bookmark() const {
    return impl().bookmark();
}
void Recordset::SetBookmark(const QByteArray& bookmark) {
    impl().setBookmark(bookmark);
}
QByteArray Recordset::LastModified() const {
    return impl().lastModified();
}
Recordset Recordset::Clone() const {
    // RecordsetImpl::clone reads the rest of the set first, so the copy starts with every key and
    // never reads more.
    return Recordset(impl().clone());
}

void Recordset::FindFirst(const QString& criteria, const QVariantList& values) {
    impl().find(RecordsetImpl::FindMode::First, criteria, values);
}
void Recordset::FindNext(const QString& criteria, const QVariantList& values) {
    impl().find(RecordsetImpl::FindMode::Next, criteria, values);
}
void Recordset::FindPrevious(const QString& criteria, const QVariantList& values) {
    impl().find(RecordsetImpl::FindMode::Previous, criteria, values);
}
void Recordset::FindLast(const QString& criteria, const QVariantList& values) {
    impl().find(RecordsetImpl::FindMode::Last, criteria, values);
}
bool Recordset::NoMatch() const {
    return impl().noMatch();
}

QString Recordset::Filter() const {
    return impl().filter();
}
void Recordset::SetFilter(const QString& criteria, const QVariantList& values) {
    impl().setFilter(criteria, values);
}
QString Recordset::Sort() const {
    return impl().sort();
}
void Recordset::SetSort(const QString& orderBy) {
    impl().setSort(orderBy);
}
Recordset Recordset::OpenRecordset(RecordsetType type) const {
    // The new recordset runs this one's SQL with the Filter and Sort set on it; a Table type opens
    // as a Dynaset.
    return Recordset(impl().openFiltered(type));
}
void Recordset::Requery() {
    impl().requery();
}

void Recordset::AddNew() {
    impl().addNew();
}
void Recordset::Edit() {
    impl().edit();
}
void Recordset::Update() {
    impl().update();
}
void Recordset::CancelUpdate() {
    impl().cancelUpdate();
}
void Recordset::Delete() {
    impl().deleteCurrent();
}
EditModeType Recordset::EditMode() const {
    return impl().editMode();
}

QString Recordset::Index() const {
    return impl().index();
}
// Rebuilds the table's SQL for the index and starts again at the first record.
void Recordset::SetIndex(const QString& name) {
    impl().setIndex(name);
}
void Recordset::Seek(const QString& comparison, const QVariantList& keys) {
    impl().seek(comparison, keys);
}
