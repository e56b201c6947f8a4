#include "ui/LookupComboBox.h"

#include "core/RuntimeError.h"
#include "ui/DropDownListStyle.h"
#include "ui/LookupListModel.h"

#include <QListView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

LookupComboBox::LookupComboBox(LookupListModel* list, QWidget* parent)
    : QComboBox(parent), m_list(list) {
    setModel(list);
    // Each row is as high as the first: a long list is never read through to lay it out.
    if (auto* rows = qobject_cast<QListView*>(view()))
        rows->setUniformItemSizes(true);
    // A large list drops below the box: placing its current row over the box measures every row.
    if (list->isLarge())
        setStyle(new DropDownListStyle(this));
    // Any other choice of row replaces the record shown by key.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_settingHeld) {
            m_heldKey = QVariant();
            m_held.clear();
        }
    });
}

void LookupComboBox::setCurrentKey(const QVariant& key) {
    if (!m_list->isLarge()) {
        setCurrentIndex(m_list->rowOfKey(key));
        return;
    }
    QVector<QVariant> values;
    try {
        values = m_list->valuesOfKey(key);
    } catch (const RuntimeError&) {
        // Shown as none, as a record that cannot be read.
    }
    m_settingHeld = true;
    m_heldKey = values.isEmpty() ? QVariant() : key;
    m_held = values;
    setCurrentIndex(-1);
    m_settingHeld = false;
    update();
}

QVariant LookupComboBox::currentKey() const {
    if (holding())
        return m_heldKey;
    const int row = currentIndex();
    return row < 0 ? QVariant() : m_list->key(row);
}

QVariant LookupComboBox::currentValue(const QString& column) const {
    if (holding())
        return m_list->valueIn(m_held, column);
    const int row = currentIndex();
    return row < 0 ? QVariant() : m_list->value(row, column);
}

QString LookupComboBox::shownText() const {
    return holding() ? m_list->textIn(m_held) : currentText();
}

void LookupComboBox::placeHeld() {
    if (!holding())
        return;
    const int row = m_list->rowOfKey(m_heldKey);
    m_heldKey = QVariant();
    m_held.clear();
    setCurrentIndex(row);
    update();
}

void LookupComboBox::showPopup() {
    placeHeld();
    m_list->setReadsPaused(true);
    QComboBox::showPopup();
    m_list->setReadsPaused(false);
}

void LookupComboBox::keyPressEvent(QKeyEvent* event) {
    placeHeld();
    QComboBox::keyPressEvent(event);
}

void LookupComboBox::wheelEvent(QWheelEvent* event) {
    placeHeld();
    QComboBox::wheelEvent(event);
}

void LookupComboBox::paintEvent(QPaintEvent* event) {
    if (!holding()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = shownText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
