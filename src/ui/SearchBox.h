#pragma once

#include "database/RecordSearch.h"

#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>

class Database;
class QFrame;
class QListWidget;
class QListWidgetItem;

// The search box: as the user types, the clients, vehicles, quotes and insurers that match show
// in a list under the box, grouped under their headings. Down and Up move through the matches,
// Enter (or a click) opens the one chosen (the first when none is), Escape closes the list and,
// with the list closed, empties the box. The keys stay in the box throughout.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    using DatabaseSource = std::function<std::shared_ptr<Database>()>;
    using OpenHandler = std::function<void(const SearchMatch&)>;

    SearchBox(DatabaseSource database, OpenHandler open, QWidget* parent = nullptr);
    ~SearchBox() override;

    // The list of matches (its own window, shown under the box).
    QListWidget* Results() const { return m_list; }
    // Searches for the box's text now instead of after the pause in typing.
    void SearchNow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowResults();
    void HideResults();
    void Move(int step);
    void Open(QListWidgetItem* item);
    QListWidgetItem* AddLine(const QString& text, bool heading);

    DatabaseSource m_database;
    OpenHandler m_open;
    QFrame* m_popup;
    QListWidget* m_list;
    QTimer m_pause;
    QString m_searched; // the text the list shows the matches of
};
