/*
 * Builds the progress dialog: a white framed panel for the current operation, a bold caption over
 * the progress bar, a detail line and a Stop button. Stop does not halt anything itself; it only
 * sets a flag that callers read through StopButtonClicked. A close is accepted only while
 * UnloadingAllForms() is true or closing has been enabled. Any other close is refused and
 * recorded, and when Stop is disabled the refusal also flashes the warning in the detail line.
 * During the flash, detail text from callers is parked in m_panel2Text and put back when the flash
 * ends.
 */
#include "ui/frmProgress.h"

#include "core/Clock.h"
#include "ui/WindowHelpers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Shown in the detail line on the even flash steps and when a refused close starts the flash.
const QString frmProgress::kCannotInterrupt = QStringLiteral("OPERATION CANNOT BE INTERRUPTED!");

namespace {
// Copies the label's own font and only turns on bold, so the headings keep the style's family and
// size.
QLabel* boldCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The flashing message: shown, blank, shown, blank, shown, one second each.
constexpr int kFlashSteps = 5;
} // namespace

// A tool window with a title and a close button only; CustomizeWindowHint drops the other
// title-bar buttons.
frmProgress::frmProgress(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress Indicator"));

    lblPanel1 = new QLabel(this);
    lblPanel1->setObjectName(QStringLiteral("lblPanel1"));
    lblPanel1->setWordWrap(true);
    // Without automatic background filling, the white Window colour set below would not be painted
    // behind the text.
    lblPanel1->setAutoFillBackground(true);
    lblPanel1->setFrameShape(QFrame::StyledPanel);
    lblPanel1->setMargin(4);
    QPalette white = lblPanel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    lblPanel1->setPalette(white);
    lblPanel1->setMinimumSize(360, 40);

    pbProgressBar = new QProgressBar(this);
    pbProgressBar->setObjectName(QStringLiteral("pbProgressBar"));
    pbProgressBar->setTextVisible(false);

    lblPanel2 = new QLabel(this);
    lblPanel2->setObjectName(QStringLiteral("lblPanel2"));
    lblPanel2->setWordWrap(true);
    lblPanel2->setMinimumSize(360, 32);

    cmdStop = new QPushButton(QStringLiteral("&Stop"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setToolTip(QStringLiteral("Stop current operation"));
    // As the default button, Stop is pressed by Enter.
    cmdStop->setDefault(true);
    connect(cmdStop, &QPushButton::clicked, this, &frmProgress::cmdStop_Click);

    tmrFlash = new QTimer(this);
    tmrFlash->setObjectName(QStringLiteral("tmrFlash"));
    // Each tick is one flash step, so the whole flash takes five seconds.
    tmrFlash->setInterval(1000);
    connect(tmrFlash, &QTimer::timeout, this, &frmProgress::tmrFlash_Timer);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStop);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(boldCaption(QStringLiteral("Current Operation"), this));
    layout->addWidget(lblPanel1);
    layout->addSpacing(6);
    layout->addWidget(boldCaption(QStringLiteral("Overall Progress"), this));
    layout->addWidget(pbProgressBar);
    layout->addWidget(lblPanel2);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The progress helper is first tied to this dialog; Initialise later ties it to the calling
    // form, keeping the same bar.
    m_progress.Initialise(this, pbProgressBar);
    m_progress.setLastProgressUpdateTime(Clock::now());
}

void frmProgress::Initialise(QWidget* callingForm) {
    m_progress.Initialise(callingForm, pbProgressBar);
}

QString frmProgress::StatusPanel1Text() const {
    return lblPanel1->text();
}

void frmProgress::setStatusPanel1Text(const QString& text) {
    lblPanel1->setText(text);
}

QString frmProgress::StatusPanel2Text() const {
    // While the flash runs, the label holds the warning or a blank, so the real detail text is in
    // m_panel2Text.
    return tmrFlash->isActive() ? m_panel2Text : lblPanel2->text();
}

void frmProgress::setStatusPanel2Text(const QString& text) {
    // While the warning flashes, the new detail line waits until it ends.
    if (tmrFlash->isActive())
        m_panel2Text = text;
    else
        lblPanel2->setText(text);
}

bool frmProgress::ProgressStopEnable() const {
    return cmdStop->isEnabled();
}

void frmProgress::setProgressStopEnable(bool enable) {
    cmdStop->setEnabled(enable);
}

void frmProgress::closeEvent(QCloseEvent* event) {
    if (UnloadingAllForms() || m_closeEnable) {
        tmrFlash->stop();
        event->accept();
        return;
    }
    // The refusal is recorded for callers in UnloadEventCancelled; nothing here sets it back to
    // false.
    event->ignore();
    m_unloadEventCancelled = true;
    // Only an operation that cannot be stopped flashes. An ongoing flash is not restarted, so the
    // saved detail text is never overwritten with the warning.
    if (!cmdStop->isEnabled() && !tmrFlash->isActive()) {
        m_panel2Text = lblPanel2->text();
        m_flashStep = 0;
        lblPanel2->setText(kCannotInterrupt);
        tmrFlash->start();
    }
}

// Escape is consumed either way. It acts as Stop while Stop is enabled, and it never reaches
// QDialog's own handling, which would reject the dialog.
void frmProgress::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (cmdStop->isEnabled())
            cmdStop->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the first show only, so a later show keeps wherever the window was moved.
    if (!m_centred) {
        m_centred = true;
        CentreForm(this, false);
    }
}

void frmProgress::cmdStop_Click() {
    m_stopButtonClicked = true;
}

// The flash starts at step 0 with the warning shown. The ticks then give 1 blank, 2 warning, 3
// blank, 4 warning, and at 5 the timer stops and the parked detail text returns.
void frmProgress::tmrFlash_Timer() {
    ++m_flashStep;
    if (m_flashStep >= kFlashSteps) {
        tmrFlash->stop();
        lblPanel2->setText(m_panel2Text);
        return;
    }
    lblPanel2->setText(m_flashStep % 2 == 0 ? kCannotInterrupt : QString());
}
