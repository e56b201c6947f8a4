/*
 * Implements each Prompter request with a Qt dialog or desktop service, and parents every dialog
 * to the active window. message() turns the request's buttons and icon into QMessageBox terms
 * through the helpers below, then maps the pressed button back to a MsgAnswer. The file and folder
 * methods pass straight through to QFileDialog, whose empty result means cancelled.
 */
#include "ui/QtPrompter.h"

#include "ui/DesktopPrograms.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QList>
#include <QMessageBox>
#include <QUrl>

namespace {

QList<QMessageBox::StandardButton> buttonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return {QMessageBox::Ok};
    case MsgButtons::OKCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MsgButtons::AbortRetryIgnore:
        return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MsgButtons::YesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MsgButtons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case MsgButtons::RetryCancel:
        return {QMessageBox::Retry, QMessageBox::Cancel};
    }
    // Reached only for a value outside the enum's cases, which then gets a lone OK button.
    return {QMessageBox::Ok};
}

QMessageBox::Icon iconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

MsgAnswer answerOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::OK;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    // Cancel, and any button not listed here, reads as Cancel.
    default:
        return MsgAnswer::Cancel;
    }
}

} // namespace

MsgAnswer QtPrompter::message(const MessageRequest& request) {
    QMessageBox box(iconOf(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const QList<QMessageBox::StandardButton> buttons = buttonsOf(request.buttons);
    for (QMessageBox::StandardButton button : buttons)
        box.addButton(button);
    // defaultButton counts from 1 and is clamped to the buttons present: for YesNoCancel, 5
    // becomes 3 (Cancel) and 0 becomes 1 (Yes).
    const int index = qBound(1, request.defaultButton, int(buttons.size())) - 1;
    box.setDefaultButton(buttons[index]);
    // Esc presses Cancel when there is one, or the lone button of an OK box; for YesNo and
    // AbortRetryIgnore no escape button is set.
    if (buttons.contains(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1)
        box.setEscapeButton(buttons.first());
    return answerOf(box.exec());
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& caption,
                                         const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    // The ok flag tells a cancelled dialog apart from confirmed empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtPrompter::openFileName(const QString& caption, const QString& folder,
                                 const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtPrompter::saveFileName(const QString& caption, const QString& folder,
                                 const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtPrompter::folderName(const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
}

bool QtPrompter::openDocument(const QString& pathOrUrl) {
    // An existing local file is opened only when the desktop has a program for it, and the &&
    // stops any open attempt otherwise; any other string is read as a URL by QUrl::fromUserInput.
    if (QFileInfo::exists(pathOrUrl))
        return DesktopHasProgramFor(pathOrUrl) &&
               QDesktopServices::openUrl(QUrl::fromLocalFile(pathOrUrl));
    return QDesktopServices::openUrl(QUrl::fromUserInput(pathOrUrl));
}
