#include "ui/LookupComboBox.h"

#include "ui/LookupListModel.h"

#include <QListView>

LookupComboBox::LookupComboBox(LookupListModel* list, QWidget* parent)
    : QComboBox(parent), m_list(list) {
    setModel(list);
    // Each row is as high as the first: a long list is never read through to lay it out.
    if (auto* rows = qobject_cast<QListView*>(view()))
        rows->setUniformItemSizes(true);
}

void LookupComboBox::showPopup() {
    m_list->setReadsPaused(true);
    QComboBox::showPopup();
    m_list->setReadsPaused(false);
}
