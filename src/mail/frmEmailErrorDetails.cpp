/*
 * Shows a read-only "Error Log" dialog: the caller sets the source of a failure and its full log,
 * then runs the dialog, and Close simply rejects it.
 */
#include "mail/frmEmailErrorDetails.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

frmEmailErrorDetails::frmEmailErrorDetails(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEmailErrorDetails"));
    setWindowTitle(QStringLiteral("Error Log"));
    lblErrorSource = new QLabel;
    lblErrorSource->setObjectName(QStringLiteral("lblErrorSource"));
    txtErrorLog = new QTextEdit;
    txtErrorLog->setObjectName(QStringLiteral("txtErrorLog"));
    txtErrorLog->setReadOnly(true);
    txtErrorLog->setAccessibleName(QStringLiteral("Error Log"));
    // No wrapping and the system's fixed-width font keep the log's columns aligned; long lines
    // scroll sideways instead.
    txtErrorLog->setLineWrapMode(QTextEdit::NoWrap);
    txtErrorLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    auto* source = new QFormLayout;
    source->addRow(QStringLiteral("Error Source"), lblErrorSource);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addWidget(txtErrorLog);
    layout->addLayout(buttons);
    resize(640, 420);
    // Close is the only button, and it ends the dialog as rejected, so the result means no more
    // than that it was closed.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmEmailErrorDetails::SetErrorSource(const QString& source) {
    lblErrorSource->setText(source);
}

void frmEmailErrorDetails::SetErrorLog(const QString& log) {
    txtErrorLog->setPlainText(log);
}
