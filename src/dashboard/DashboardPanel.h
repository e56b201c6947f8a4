#pragma once

#include "insight/DashboardTable.h"

#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

// One of the dashboard's figures: its chart with its table beside it, a note on what the figures
// are, and "E&xport..." to write the chart and table to a PNG, PDF or .xlsx file.
class DashboardPanel : public QWidget {
    Q_OBJECT
public:
    explicit DashboardPanel(QWidget* parent = nullptr);

    // Shows the table and draws its chart.
    void Show(const DashboardTable& table);
    const DashboardTable& Table() const { return m_table; }
    QChartView* ChartView() const { return chtFigure; }
    QTableWidget* Grid() const { return grdFigure; }

    // Asks for a file name and writes the figure to it; a failure is shown.
    void Export();

private:
    QChart* BuildChart() const;

    DashboardTable m_table;
    QString m_folder;
    QChartView* chtFigure = nullptr;
    QTableWidget* grdFigure = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* cmdExport = nullptr;
};
