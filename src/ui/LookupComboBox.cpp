#include "ui/LookupComboBox.h"

#include "ui/DropDownListStyle.h"
#include "ui/LookupListModel.h"

#include <QListView>

LookupComboBox::LookupComboBox(LookupListModel* list, QWidget* parent)
    : QComboBox(parent), m_list(list) {
    setModel(list);
    // Each row is as high as the first: a long list is never read through to lay it out.
    if (auto* rows = qobject_cast<QListView*>(view()))
        rows->setUniformItemSizes(true);
    // A large list drops below the box: placing its current row over the box measures every row.
    if (list->isLarge())
        setStyle(new DropDownListStyle(this));
}

void LookupComboBox::showPopup() {
    m_list->setReadsPaused(true);
    QComboBox::showPopup();
    m_list->setReadsPaused(false);
}
