#pragma once

#include <QComboBox>
#include <optional>

class LookupList;
class RecordsetModel;

// A combo box that names a record of another table (a vehicle's owner, an item's supplier): it
// lists the names of a lookup list, reads them again when entered after records were added,
// deleted or changed, remembers the key of the name picked, and finds the key of a typed name.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    LookupCombo(LookupList& list, QWidget* parent = nullptr);

    LookupList& List() const { return m_list; }
    // Reads the list again when its table changed since it was last read (or when forgotten).
    // Throws RuntimeError.
    void Refresh();
    // The next Refresh reads the list whatever its table's signature says.
    void Forget();
    // Shows the record's name as chosen.
    void ShowChoice(const QVariant& key, const QString& name);
    void ClearChoice();
    // The key of the record the text names: the one picked, else the first record with that
    // name; nothing for an empty text or an unknown name. Throws RuntimeError.
    std::optional<qint32> ChosenKey();
    // As the keys typed into the list: each key that still leads to a name takes the first name
    // starting with the keys so far; a key that leads to none is passed over.
    void TypeKeys(const QString& keys);
    // Drops the list's rows (the window is closing).
    void Close();

private:
    void Picked(int row);

    LookupList& m_list;
    RecordsetModel* m_model = nullptr;
    QString m_signature;
    std::optional<qint32> m_key;
    QString m_keyText; // the text shown for m_key
};
