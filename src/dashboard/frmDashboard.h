#pragma once

#include "insight/DashboardFigures.h"
#include "shell/OpenDatabaseWatch.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class DashboardPanel;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
struct Session;

// The dashboard: the workshop's figures over a period (from the two date pickers; the last twelve
// months at first), each a chart with its table beside it, one tab each. The figures are read
// when the dashboard is first shown on a quote database, on "R&efresh", when the period changes
// and, while it is shown, shortly after a quote is written or the browser saves a record (an
// insurer, say); a period longer than a year shows its progress with Stop.
class frmDashboard : public QWidget {
    Q_OBJECT
public:
    explicit frmDashboard(Session& session, QWidget* parent = nullptr);
    ~frmDashboard() override;

    // The session's quote database changed: back to the default period, read when next shown.
    void DatabaseChanged();
    // Reads the figures of the chosen period and shows them.
    void Reload();

    int PanelCount() const { return int(m_panels.size()); }
    DashboardPanel* Panel(int index) const { return m_panels.value(index); }
    // The figures shown; nothing before the first reading or after a stopped one.
    const std::optional<DashboardFigures>& Figures() const { return m_figures; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ShowFigures();

    Session& m_session;
    OpenDatabaseWatch m_watch;
    QTimer m_reload;
    bool m_stale = true;
    std::optional<DashboardFigures> m_figures;
    QList<DashboardPanel*> m_panels;

    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QLabel* lblPeriod = nullptr;
    QTabWidget* tabFigures = nullptr;
};
