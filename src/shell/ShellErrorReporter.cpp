/*
 * Formats and shows the program's error messages, sharing the severe-error count and the
 * program-ending flag through AppState. nonCritical counts every report it shows, and internal
 * counts one only when the user chooses to carry on. Once the count reaches kSevereErrorLimit,
 * both hand over to critical, which shows repair steps and ends the program. startup either passes
 * a fatal start-up error to critical or lets the user choose to exit. All four stay silent while
 * the program is ending or while a critical message is up.
 */
#include "shell/ShellErrorReporter.h"

#include "core/InternalError.h"
#include "shell/AppState.h"
#include "shell/EndProgram.h"
#include "ui/Prompter.h"

namespace {
const QString kNewParagraph = QStringLiteral("\n\n");

// "module: 'name' (number): description"
QString errorPart(const QString& moduleName, const RuntimeError& err) {
    // Example: module frmQMain, number 3049 and description X give "module: 'frmQMain' (3049): X".
    return QStringLiteral("module: '%1' (%2): %3")
        .arg(moduleName, QString::number(err.number()), err.description());
}
} // namespace

bool ShellErrorReporter::limitReached() const {
    // With the limit of 4, the four counted reports are shown normally and the fifth report turns
    // critical.
    return m_app.SevereErrorCount >= kSevereErrorLimit;
}

bool ShellErrorReporter::silent() const {
    return m_app.EndingProgram || m_criticalShown;
}

void ShellErrorReporter::nonCritical(const QString& moduleName, const RuntimeError& err,
                                     const QString& handlerName, const QString& additionalInfo) {
    if (silent())
        return;
    if (limitReached()) {
        critical(moduleName, err, handlerName);
        return;
    }
    const QString handlerPart = handlerName.isEmpty()
                                    ? QStringLiteral(" ")
                                    : QStringLiteral(" by error handler '%1' ").arg(handlerName);
    // An empty additionalInfo gives just ". ", and otherwise " Additional information: X. ".
    const QString extraPart =
        additionalInfo.isEmpty()
            ? QStringLiteral(". ")
            : QStringLiteral(" Additional information: %1. ").arg(additionalInfo);
    MsgBox(QStringLiteral("A non-critical error has been trapped: ") + handlerPart +
               QStringLiteral(" in ") + errorPart(moduleName, err) + extraPart +
               QStringLiteral("Error source: ") + err.source() + QStringLiteral("."),
           MsgButtons::OK, MsgIcon::Warning);
    // Counted only after the message has been shown, never when silent or when already handed to
    // critical.
    ++m_app.SevereErrorCount;
}

void ShellErrorReporter::internal(const QString& moduleName, const QString& procedureName,
                                  const QString& details, long internalErrorCode) {
    if (silent())
        return;
    if (limitReached()) {
        // No RuntimeError is at hand, so a default-constructed one fills the critical message.
        critical(moduleName, RuntimeError(), QString());
        return;
    }
    QString text = QStringLiteral("Internal error trapped in subroutine '%1'. This is a serious "
                                  "error.")
                       .arg(procedureName);
    // A code of 0 adds nothing. Any other code adds its name and number.
    if (internalErrorCode != 0)
        text += QStringLiteral(" (%1 = %2) ")
                    .arg(InternalErrorName(internalErrorCode), QString::number(internalErrorCode));
    if (!details.isEmpty()) {
        text += QStringLiteral(": ") + details;
        // A period is added only when details lacks one, so the text never ends in two.
        if (!details.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
    }
    text += QStringLiteral(" The integrity of the database '%1' may be compromised.")
                .arg(m_app.TavrinDBName) +
            kNewParagraph +
            QStringLiteral("Shut down and restart Tavrin to attempt to prevent this problem from "
                           "recurring (recommended)?, or continue working with Tavrin?");
    // Yes ends the program at once and the error is not counted. No carries on and counts it.
    if (MsgBox(text, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes) {
        EndProgram(m_app, 1);
        return;
    }
    ++m_app.SevereErrorCount;
}

void ShellErrorReporter::critical(const QString& moduleName, const RuntimeError& err,
                                  const QString& handlerName) {
    if (silent())
        return;
    QString cause;
    // At the limit the message shows the limit minus one: with 4, it says 3 has been exceeded.
    if (limitReached())
        cause = QStringLiteral(" the maximum number of allowable severe errors (%1) has been "
                               "exceeded. This error is critical")
                    .arg(kSevereErrorLimit - 1);
    else if (!handlerName.isEmpty())
        cause = QStringLiteral(" by error handler '%1' ").arg(handlerName);
    else
        cause = QStringLiteral(" ");

    const QString text =
        QStringLiteral("A critical error has been trapped: ") + cause + QStringLiteral(". In ") +
        errorPart(moduleName, err) + QStringLiteral(". Error source: ") + err.source() +
        QStringLiteral(".") + kNewParagraph +
        QStringLiteral(" The error can possibly be corrected by executing the following "
                       "actions: ") +
        kNewParagraph +
        QStringLiteral("1. Restart Orlenta Tavrin and use the Tools | Repair menu item to repair "
                       "ALL databases: '%1', '%2', '%3' Refer to action 2 if the error persists.")
            .arg(m_app.ConfigDBName, m_app.PasswordDBName, m_app.TavrinDBName) +
        kNewParagraph +
        QStringLiteral("2. Restart Tavrin and use Tools | Database Utilities | Database Recovery "
                       "Wizard to repair your database or restore a working one from an archive "
                       "or backup.") +
        kNewParagraph +
        QStringLiteral("If neither step works, shut down Tavrin immediately. Damage and data loss "
                       "could occur if you continue to run Tavrin.");
    // The flag stays set while the message is open and while EndProgram runs, so any report raised
    // meanwhile is dropped. It is cleared again once EndProgram returns.
    m_criticalShown = true;
    MsgBox(text, MsgButtons::OK, MsgIcon::Critical);
    EndProgram(m_app, 1);
    m_criticalShown = false;
}

void ShellErrorReporter::startup(const QString& prompt, const QString& title, bool allowContinue,
                                 const RuntimeError& current) {
    if (silent())
        return;
    if (!allowContinue) {
        // A start-up error that may not be continued becomes critical, with the prompt passed as
        // the handler name.
        critical(QStringLiteral("modTavrinProcs"), current, prompt);
        return;
    }
    QString text = prompt;
    // A non-empty prompt gets a closing period if it lacks one and a blank line before the
    // question. An empty prompt leaves only the question.
    if (!prompt.isEmpty()) {
        if (!prompt.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        text += kNewParagraph;
    }
    text += QStringLiteral("Click OK to exit Orlenta Tavrin or Cancel to continue.");
    // OK ends the program. Cancel carries on, and no error is counted in either case.
    if (MsgBox(text, MsgButtons::OKCancel, MsgIcon::Critical, title, 2) == MsgAnswer::OK)
        EndProgram(m_app, 1);
}
