/*
 * Shows the start-up splash window: a fixed 520 by 300 frameless panel with the title, subtitle
 * and version at the top and the current step and a progress bar at the bottom. The caller drives
 * it by setting the step text and through the progress bar returned by ProgressBarObject. The
 * rounded gradient background is painted by paintEvent. While the window is shown, a one-second
 * timer asks for a repaint.
 */
#include "shell/frmSplash.h"

#include "shell/ProgramVersion.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frm1"));
    setWindowTitle(QStringLiteral("Starting up"));
    // The translucent background keeps the corners outside the rounded outline see-through,
    // because paintEvent fills only inside that outline.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(520, 300);

    auto* lblTitle = new QLabel(QStringLiteral("Orlenta Tavrin"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    // The title is 2.4 times the label's normal point size; for example, 9 pt becomes 21.6 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.4);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    auto* lblSubtitle =
        new QLabel(QStringLiteral("Quotes and job tracking for vehicle body repair"), this);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));

    lblVersion = new QLabel(QStringLiteral("Version %1").arg(ProgramVersionText()), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    lblCurrentLoadAction = new QLabel(QStringLiteral("Initialising"), this);
    lblCurrentLoadAction->setObjectName(QStringLiteral("lblCurrentLoadAction"));

    pbProgressbar = new QProgressBar(this);
    pbProgressbar->setObjectName(QStringLiteral("pbProgressbar"));
    pbProgressbar->setToolTip(QStringLiteral("Startup progress"));
    pbProgressbar->setTextVisible(false);
    pbProgressbar->setFixedHeight(8);

    // Labels are white on a transparent background so the painted gradient shows through. The
    // subtitle and version are dimmed by their alpha, and the progress bar gets a rounded
    // translucent track with a solid chunk colour.
    setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: transparent; }"
        "QLabel#lblSubtitle, QLabel#lblVersion { color: rgba(255, 255, 255, 190); }"
        "QProgressBar { border: none; border-radius: 4px; background: rgba(255, 255, 255, 60); }"
        "QProgressBar::chunk { border-radius: 4px; background: #f5a623; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 40, 36, 30);
    layout->setSpacing(6);
    layout->addWidget(lblTitle);
    layout->addWidget(lblSubtitle);
    layout->addWidget(lblVersion);
    // The stretch pushes the step text and the progress bar down to the bottom edge.
    layout->addStretch(1);
    layout->addWidget(lblCurrentLoadAction);
    layout->addWidget(pbProgressbar);

    // The timer only calls update, repainting once a second while the window is shown; showEvent
    // starts it and hideEvent stops it.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QString frmSplash::CurrentLoadActionText() const {
    return lblCurrentLoadAction->text();
}

void frmSplash::SetCurrentLoadActionText(const QString& text) {
    lblCurrentLoadAction->setText(text);
}

void frmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Timer1.start();
}

void frmSplash::hideEvent(QHideEvent* event) {
    Timer1.stop();
    QWidget::hideEvent(event);
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, so the widget's edge does
    // not cut the antialiased stroke. For 520 by 300 the area is 519 by 299, starting at (0.5,
    // 0.5).
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(area, 12, 12);

    // The gradient runs diagonally from a lighter blue at the top left to a darker blue at the
    // bottom right.
    QLinearGradient background(area.topLeft(), area.bottomRight());
    background.setColorAt(0.0, QColor(0x1f, 0x3a, 0x5f));
    background.setColorAt(1.0, QColor(0x0f, 0x1c, 0x2e));
    painter.fillPath(outline, background);

    // A sweep of light across the corner, suggesting a polished panel.
    painter.setClipPath(outline);
    // The sweep starts on the top edge at 55% of the width (about x 285 here), curves down to the
    // right edge at 42% of the height (about y 126), and returns along the right edge to the
    // top-right corner. The clip keeps it inside the rounded outline.
    QPainterPath sweep;
    sweep.moveTo(area.width() * 0.55, area.top());
    sweep.cubicTo(area.width() * 0.75, area.height() * 0.35, area.width() * 0.9,
                  area.height() * 0.45, area.right(), area.height() * 0.42);
    sweep.lineTo(area.right(), area.top());
    sweep.closeSubpath();
    painter.fillPath(sweep, QColor(255, 255, 255, 18));
    // Clipping is switched off so the border stroke is drawn in full, including the half that lies
    // outside the outline.
    painter.setClipping(false);

    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.drawPath(outline);
}
