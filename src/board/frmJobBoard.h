#pragma once

#include "quote/JobBoard.h"
#include "shell/OpenDatabaseWatch.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class JobBoardModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListView;
class QPushButton;
class QuoteEditorHost;
struct Session;

// The job board: the main window's home screen while a quote database is open. The quotes in
// four columns by job status as cards, filtered by insurer, employee and status date (Paid: the
// last 30 days unless all are asked for) and sorted by any of their figures. Enter or a double
// click opens the quote in the quote editor; the context menu (the menu key too) runs the
// editor's job workflow commands on it (Close as Lost takes a quote off the board). It reads the
// quotes again whenever one is written.
class frmJobBoard : public QWidget {
    Q_OBJECT
public:
    frmJobBoard(Session& session, QuoteEditorHost& editors, QWidget* parent = nullptr);
    ~frmJobBoard() override;

    // Shows the session's open quote database, or nothing when none is open; nothing happens when
    // it is the one shown.
    void DatabaseChanged();
    // Reads the cards again with the present filter, keeping the card in hand.
    void Reload();

    JobBoardModel* Column(int status) const { return m_models[size_t(status)]; }
    QListView* ColumnView(int status) const { return m_views[size_t(status)]; }
    // The filter the controls hold.
    JobBoardFilter Filter() const;

    // Opens the quote in the quote editor (its open window, when it has one).
    void OpenQuote(qint32 quoteId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LoadFilterLists();
    void ApplySort();
    void ShowContextMenu(int status, const QPoint& at);
    // Opens the quote and runs the editor's command on it.
    void RunEditorCommand(qint32 quoteId, const QString& itemName);
    void MoveToColumn(int from, int to);
    void ShowCounts();

    Session& m_session;
    QuoteEditorHost& m_editors;
    OpenDatabaseWatch m_watch;
    std::unique_ptr<JobBoard> m_board;
    QTimer m_reload;

    QLabel* lblDatabaseName = nullptr;
    QLabel* lblSample = nullptr;
    QComboBox* cmbInsurer = nullptr;
    QComboBox* cmbEmployee = nullptr;
    QCheckBox* chkDateRange = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QCheckBox* chkAllPaid = nullptr;
    QComboBox* cmbSort = nullptr;
    QCheckBox* chkDescending = nullptr;
    QPushButton* cmdRefresh = nullptr;
    std::array<QLabel*, JobBoard::kStatusCount> m_captions{};
    std::array<QListView*, JobBoard::kStatusCount> m_views{};
    std::array<JobBoardModel*, JobBoard::kStatusCount> m_models{};
};
