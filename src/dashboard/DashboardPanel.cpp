/*
 * Shows one dashboard table as a chart beside a read-only grid, with a note and an export button
 * below them. Show keeps a copy of the table in m_table, fills the grid with the data rows and
 * then a bold total row when there is one, and swaps in a chart that BuildChart draws from
 * m_table. BuildChart plots at most kChartRows rows and only the columns listed in chartColumns,
 * as lines, side-by-side bars or stacked bars. Export passes m_table and a picture of the chart
 * view to DashboardExport and remembers the chosen folder for the next save.
 */
#include "dashboard/DashboardPanel.h"

#include "dashboard/DashboardExport.h"
#include "insight/DashboardTables.h"
#include "ui/Prompter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// The figure a chart plots for a cell: amounts in whole currency, blanks as 0.
qreal plotted(const QVariant& value) {
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().toDouble();
    return value.isValid() ? value.toDouble() : 0.0;
}

// Insurers and assessors: the chart shows the first of them only.
constexpr int kChartRows = 12;

} // namespace

// m_folder starts at the user's Documents folder. Export replaces it with the folder of each file
// the user picks.
DashboardPanel::DashboardPanel(QWidget* parent)
    : QWidget(parent),
      m_folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splFigure"));
    chtFigure = new QChartView(splitter);
    chtFigure->setObjectName(QStringLiteral("chtFigure"));
    chtFigure->setRenderHint(QPainter::Antialiasing);
    chtFigure->setMinimumSize(320, 240);
    grdFigure = new QTableWidget(splitter);
    grdFigure->setObjectName(QStringLiteral("grdFigure"));
    grdFigure->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFigure->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFigure->verticalHeader()->setVisible(false);
    grdFigure->setAlternatingRowColors(true);
    splitter->addWidget(chtFigure);
    splitter->addWidget(grdFigure);
    // A 3:2 stretch gives 60% of any extra width to the chart and 40% to the grid, matching the
    // 600/400 starting split.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({600, 400});
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    bottom->addWidget(lblNote, 1);
    cmdExport = new QPushButton(QStringLiteral("E&xport..."), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setToolTip(QStringLiteral("Save this chart and table as a PNG picture, a PDF "
                                         "document or an Excel workbook"));
    bottom->addWidget(cmdExport);
    layout->addLayout(bottom);
    connect(cmdExport, &QPushButton::clicked, this, &DashboardPanel::Export);
}

void DashboardPanel::Show(const DashboardTable& table) {
    // The copy is kept because BuildChart and Export read the table later, not the argument.
    m_table = table;
    lblNote->setText(table.note);

    grdFigure->clear();
    grdFigure->setColumnCount(int(table.headings.size()));
    grdFigure->setHorizontalHeaderLabels(table.headings);
    // One extra row holds the total. For example, twelve months plus a total gives 13 rows, with
    // the total in row 12.
    const int rows = int(table.rows.size()) + (table.total.isEmpty() ? 0 : 1);
    grdFigure->setRowCount(rows);
    // The first column holds row labels and is left aligned; the figures after it are right
    // aligned. Columns past the end of a row's values stay empty.
    auto fill = [this](int r, const QVariantList& values, bool bold) {
        for (int c = 0; c < values.size(); ++c) {
            auto* item = new QTableWidgetItem(DashboardTables::cellText(values[c]));
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            if (bold) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            grdFigure->setItem(r, c, item);
        }
    };
    for (int r = 0; r < table.rows.size(); ++r)
        fill(r, table.rows[r], false);
    if (!table.total.isEmpty())
        fill(rows - 1, table.total, true);
    grdFigure->resizeColumnsToContents();

    // setChart releases the view's ownership of the previous chart without deleting it. That chart
    // is therefore taken first and deleted only after the view holds the new one.
    QChart* old = chtFigure->chart();
    chtFigure->setChart(BuildChart());
    delete old;
}

// Builds a new chart from m_table each call; the caller takes ownership. The x axis holds one
// category per plotted row, and the y axis spans every plotted value.
QChart* DashboardPanel::BuildChart() const {
    auto* chart = new QChart;
    chart->setTitle(m_table.title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // With 20 insurers, for example, only the first 12 rows become categories and points, while
    // the grid still lists all 20.
    const int rows = int(qMin<qsizetype>(m_table.rows.size(), kChartRows));
    QStringList categories;
    for (int r = 0; r < rows; ++r)
        categories.append(m_table.rows[r].value(0).toString());
    auto* xAxis = new QBarCategoryAxis;
    xAxis->append(categories);
    // Twelve months side by side only fit slanted.
    if (rows > 4)
        xAxis->setLabelsAngle(-60);
    auto* yAxis = new QValueAxis;
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // Both bounds start at 0, so the y axis always includes zero even when every value is
    // positive.
    qreal low = 0, high = 0;

    if (m_table.chart == DashboardTable::Chart::Lines) {
        for (int column : m_table.chartColumns) {
            auto* series = new QLineSeries;
            series->setName(m_table.headings.value(column));
            for (int r = 0; r < rows; ++r) {
                const qreal y = plotted(m_table.rows[r].value(column));
                // The x value is the row index, which puts each point over its category.
                series->append(r, y);
                low = qMin(low, y);
                high = qMax(high, y);
            }
            chart->addSeries(series);
            series->attachAxis(xAxis);
            series->attachAxis(yAxis);
        }
    } else {
        const bool stacked = m_table.chart == DashboardTable::Chart::StackedBars;
        QAbstractBarSeries* series = stacked
                                         ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                         : static_cast<QAbstractBarSeries*>(new QBarSeries);
        // For stacked bars the range follows each row's running total. Values 3 and 4 in one row
        // raise high to 7 when stacked but only to 4 side by side.
        QList<qreal> sums(rows, 0);
        for (int column : m_table.chartColumns) {
            auto* set = new QBarSet(m_table.headings.value(column));
            for (int r = 0; r < rows; ++r) {
                const qreal y = plotted(m_table.rows[r].value(column));
                set->append(y);
                sums[r] += y;
                low = qMin(low, stacked ? sums[r] : y);
                high = qMax(high, stacked ? sums[r] : y);
            }
            series->append(set);
        }
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    // Adds 5% headroom above the highest value, so 200 becomes 210. low never exceeds 0 and high
    // is never below 0, so the else case happens only when every value is 0; the range is then 0
    // to 1 so the axis is not zero-wide.
    yAxis->setRange(low, high > low ? high * 1.05 : low + 1);
    // Rounds the range ends out to round tick values.
    yAxis->applyNiceNumbers();
    return chart;
}

void DashboardPanel::Export() {
    // The suggested name is the table title with ".pdf" in the remembered folder. An empty path
    // means the dialog was cancelled.
    const QString path = Prompter::instance().saveFileName(
        QStringLiteral("Export %1").arg(m_table.title),
        QDir(m_folder).filePath(m_table.title + QStringLiteral(".pdf")),
        DashboardExport::fileFilter());
    if (path.isEmpty())
        return;
    // The folder is remembered even if the write below fails.
    m_folder = QFileInfo(path).absolutePath();
    // Grabs the chart as it is currently drawn, at the view's on-screen size.
    const QImage picture = chtFigure->grab().toImage();
    QString error;
    if (!DashboardExport::write(m_table, picture, path, &error))
        MsgBox(QStringLiteral("The figures could not be saved to '%1'.\r\n\r\n%2")
                   .arg(QDir::toNativeSeparators(path), error),
               MsgButtons::OK, MsgIcon::Warning);
}
