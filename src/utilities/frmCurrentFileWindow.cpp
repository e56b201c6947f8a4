/*
 * Shows a small dialog naming the file a long search is working on, with a Cancel button. A caller
 * working on the GUI thread passes each path to DisplayFilePath, which also lets a pending Cancel
 * click be handled, and learns of a cancel through IsCancelled. Both Cancel and Escape reach the
 * overridden reject.
 */
#include "utilities/frmCurrentFileWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmCurrentFileWindow::frmCurrentFileWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmCurrentFileWindow"));
    setWindowTitle(QStringLiteral("Building file list..."));
    lblCurrentFile = new QLabel(this);
    lblCurrentFile->setObjectName(QStringLiteral("lblCurrentFile"));
    lblCurrentFile->setMinimumWidth(420);
    lblCurrentFile->setTextFormat(Qt::PlainText);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancel operation"));
    connect(cmdCancel, &QPushButton::clicked, this, &frmCurrentFileWindow::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCurrentFile);
    layout->addWidget(cmdCancel, 0, Qt::AlignRight);
}

void frmCurrentFileWindow::DisplayFilePath(const QString& path) {
    lblCurrentFile->setText(path);
    lblCurrentFile->repaint();
    // The label is repainted first and then queued events run, so the new path shows and a Cancel
    // click is handled before control returns to the caller.
    QCoreApplication::processEvents();
}

void frmCurrentFileWindow::reject() {
    // reject only records the request and hides the dialog; the caller reads the flag through
    // IsCancelled.
    m_cancelled = true;
    hide();
}
