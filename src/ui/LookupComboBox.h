#pragma once

#include <QComboBox>
#include <QVariant>
#include <QVector>

class LookupListModel;

// A combo box over a shared LookupListModel. Opening its list reads only the rows the list
// shows: the box's own sizing of the list, which goes through every row, uses the rows read.
//
// A record shown by its key (setCurrentKey) in a large list is read by that key alone and shown
// without a current row; its row, which costs counting the rows before it, is found only when
// the list is opened, stepped through by key or wheel, or read again.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(LookupListModel* list, QWidget* parent = nullptr);

    // Shows the record with the key; none when the key is null, the record is gone or the
    // database cannot be read.
    void setCurrentKey(const QVariant& key);
    // The key of the record shown; null when none is.
    QVariant currentKey() const;
    // A column of the record shown; null when none is.
    QVariant currentValue(const QString& column) const;
    // The text the box shows for its record (empty when none is).
    QString shownText() const;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool holding() const { return !m_heldKey.isNull(); }
    // Gives the record shown by key its row.
    void placeHeld();

    LookupListModel* m_list;
    QVariant m_heldKey;
    QVector<QVariant> m_held;
    bool m_settingHeld = false;
};
