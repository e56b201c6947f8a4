/*
 * Binds an editable combo box to a LookupList. Refresh loads the list's names into a
 * RecordsetModel only when the table's signature has changed. The box remembers the key of the
 * last name picked or shown, in m_key with its text in m_keyText, so ChosenKey can answer without
 * a query while the text still matches. A typed name that differs from that text is looked up
 * through the list.
 */
#include "browser/LookupCombo.h"

#include "browser/LookupList.h"
#include "ui/RecordsetModel.h"

#include <QLineEdit>

LookupCombo::LookupCombo(LookupList& list, QWidget* parent) : QComboBox(parent), m_list(list) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, qOverload<int>(&QComboBox::activated), this, &LookupCombo::Picked);
}

void LookupCombo::Refresh() {
    // The edit text is saved here and put back after the reload, so what the user typed survives a
    // refresh.
    const QString text = currentText();
    // Reading every record again is slow for a large list: it is read when records were added,
    // deleted or changed since.
    const QString signature = m_list.Signature();
    if (m_model && signature == m_signature)
        return;
    m_signature = signature;
    if (!m_model) {
        m_model = new RecordsetModel(this);
        m_model->setColumns({{m_list.NameField(), m_list.NameField()}});
    }
    m_model->setRecordset(m_list.Open());
    const QSignalBlocker block(this);
    if (model() != m_model)
        setModel(m_model);
    // After a reload no row is selected; only the saved text is shown.
    setCurrentIndex(-1);
    setEditText(text);
}

void LookupCombo::Forget() {
    m_signature.clear();
}

void LookupCombo::ShowChoice(const QVariant& key, const QString& name) {
    m_key.reset();
    m_keyText.clear();
    // When either the key or the name is null, nothing is remembered, which is how ClearChoice
    // empties the box.
    if (!key.isNull() && !name.isNull()) {
        m_key = key.toInt();
        m_keyText = name;
    }
    const QSignalBlocker block(this);
    setCurrentIndex(-1);
    setEditText(m_keyText);
}

void LookupCombo::ClearChoice() {
    ShowChoice(QVariant(), QString());
}

std::optional<qint32> LookupCombo::ChosenKey() {
    const QString text = currentText();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The remembered key answers only while the text is exactly the one shown for it; any other
    // text is queried, and a key found becomes the new remembered one.
    if (m_key && text == m_keyText)
        return m_key;
    const std::optional<qint32> key = m_list.KeyFor(text);
    if (key) {
        m_key = key;
        m_keyText = text;
    }
    return key;
}

void LookupCombo::TypeKeys(const QString& keys) {
    QString typed;
    int row = -1;
    for (const QChar key : keys) {
        // A character is kept only when the text so far plus it still starts some name. For
        // example, with names "Ab" and "Ac", the keys "axc" match "a", skip "x" and end on "Ac".
        const int found = findText(typed + key, Qt::MatchStartsWith);
        if (found < 0)
            continue;
        typed += key;
        row = found;
    }
    if (row < 0 || !m_model)
        return;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(row);
    }
    // Picked is called directly to remember the chosen row's key, since setting the index with
    // signals blocked emits nothing.
    Picked(row);
}

void LookupCombo::Close() {
    if (m_model)
        m_model->clear();
}

void LookupCombo::Picked(int row) {
    if (!m_model || row < 0)
        return;
    // The key is read from the model's key column of the same row, not looked up by name.
    m_key = m_model->value(row, m_list.KeyField()).toInt();
    m_keyText = itemText(row);
}
