#pragma once

#include <QComboBox>

class LookupListModel;

// A combo box over a shared LookupListModel. Opening its list reads only the rows the list
// shows: the box's own sizing of the list, which goes through every row, uses the rows read.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(LookupListModel* list, QWidget* parent = nullptr);

    void showPopup() override;

private:
    LookupListModel* m_list;
};
