/*
 * Exports a report to a file and sends it by the configured service: SMTP, the desktop mail client
 * or a mail link. EmailCrystalReport checks the databases, reads the mail configuration, builds
 * the subject and message, and exports the file inside RunGuarded's retry loop. It then puts the
 * file in front of the attachments and calls one sender chosen by EmailServiceType. Each sender
 * first shows the details dialog through AskEmailDetails and returns false when the user cancels.
 * The export file is removed afterwards unless the desktop client reported that it took the
 * message, and status text goes to an optional label.
 */
#include "mail/EmailCrystalReport.h"

#include "core/FileHelpers.h"
#include "database/Database.h"
#include "mail/MailConfig.h"
#include "mail/frmEmailDetails.h"
#include "mail/frmEmailErrorDetails.h"
#include "mail/frmPassword.h"
#include "mailtransport/DesktopMailClient.h"
#include "mailtransport/DesktopUrlOpener.h"
#include "mailtransport/MailLink.h"
#include "mailtransport/MailMessage.h"
#include "mailtransport/MailPassword.h"
#include "mailtransport/SmtpProgressDisplay.h"
#include "mailtransport/SmtpSendThread.h"
#include "mailtransport/SmtpSender.h"
#include "mailtransport/SystemProcessRunner.h"
#include "printing/ReportEngine.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "report/ExportFormat.h"
#include "ui/ErrorReporter.h"
#include "ui/FilePrompts.h"
#include "ui/ProgressWindowSink.h"
#include "ui/frmProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <functional>

namespace {
// The module name that ReportNonCriticalError receives for errors raised in this file.
const QString kModule = QStringLiteral("modEmailFunctions");

using StatusText = std::function<void(const QString&)>;

// What the e-mail details dialog returned; nothing when the user cancelled.
std::optional<MailMessage> AskEmailDetails(const MailSession& session, QWidget* parent,
                                           const EmailTexts& texts, const QString& attachments) {
    frmEmailDetails details(session, parent);
    // The dialog opens with To and CC blank and the default subject, message and attachment list
    // filled in.
    details.SetInterfaceData(QString(), QString(), texts.Subject, texts.Message, attachments);
    details.exec();
    int cancelFlag = 0;
    QString to, cc, subject, message, files;
    details.GetInterfaceData(cancelFlag, to, cc, subject, message, files);
    // A cancel flag of -1 means the user cancelled; anything else is taken as confirmed.
    if (cancelFlag == -1)
        return std::nullopt;
    MailMessage mail;
    mail.To = MailMessage::SplitList(to);
    mail.CC = MailMessage::SplitList(cc);
    mail.Subject = subject;
    mail.Message = message;
    mail.Attachments = MailMessage::SplitList(files);
    return mail;
}

// Asks before the first log-on of an account over an unencrypted connection and keeps a Yes.
bool PlainLogonAgreed(const MailSession& session, const MailConfig& config) {
    // A Yes is stored through AcceptPlainLogon in the config database. The config already read for
    // this send is not changed.
    const QString account = MailConfig::PlainLogonAccount(config.Settings);
    if (config.PlainLogonAccounts.contains(account))
        return true;
    const MsgAnswer answer = session.prompts().message(
        {QStringLiteral("The account '%1' logs on with your password, but neither SSL nor TLS is "
                        "ticked: the password would cross the network unencrypted, readable on "
                        "the way.\r\n\r\nSend with this account anyway? Your answer is kept "
                        "for this account.")
             .arg(account),
         kProgramCaption, MsgIcon::Warning, MsgButtons::YesNo, 2});
    if (answer != MsgAnswer::Yes) {
        // On a refusal, the user is told why, and the SMTP send stops before any password is asked
        // for.
        session.prompts().message({kPlainLogonRefusedText, kProgramCaption, MsgIcon::Information});
        return false;
    }
    MailConfig::AcceptPlainLogon(*session.ConfigDB, config.Settings);
    return true;
}

bool SMTPSendEmail(const MailSession& session, const MailConfig& config, QWidget* caller,
                   const EmailTexts& texts, const QString& attachments, const StatusText& status) {
    Prompter& prompts = session.prompts();
    // Incomplete settings stop the send before the password dialog or the details dialog appears.
    if (!config.Settings.isComplete()) {
        prompts.message({kMailSettingsMissingText, kProgramCaption, MsgIcon::Information});
        return false;
    }
    const bool plainLogon = SmtpSender::SendsPasswordInClear(config.Settings);
    if (plainLogon && !PlainLogonAgreed(session, config))
        return false;
    MailPassword localPassword;
    // With a session password, a password typed here is kept in the session for later sends;
    // otherwise it lives only for this call.
    MailPassword& password = session.Password ? *session.Password : localPassword;
    if (password.isEmpty()) {
        frmPassword dialog(prompts, caller);
        dialog.exec();
        if (dialog.Cancelled())
            return false;
        QString text = dialog.Password();
        password.set(text);
    }
    const std::optional<MailMessage> message = AskEmailDetails(session, caller, texts, attachments);
    if (!message) {
        prompts.message({QStringLiteral("Email transmission cancelled. Email not sent."),
                         kProgramCaption, MsgIcon::Information});
        return false;
    }

    // The sink and the display are destroyed at the end of this block, before the outcome message
    // and error log are shown.
    SmtpResult result;
    {
        ProgressWindowSink sink(caller, true);
        SmtpProgressDisplay display(sink);
        status(QStringLiteral("Checking email subsystem..."));
        auto sender = std::make_unique<SmtpSender>(config.Settings, password);
        sender->setConnectionLogPath(
            QDir(session.ProgramFolder).filePath(SmtpSender::kConnectionLogName));
        // A certificate file set in the mail configuration takes precedence over the session's.
        const QString caFile = !config.TrustedCertificateFile.isEmpty()
                                   ? config.TrustedCertificateFile
                                   : session.TrustedCaFile;
        if (!caFile.isEmpty())
            sender->setExtraCaFile(caFile);
        sender->setTimeLimit(config.TimeLimitSeconds);
        sender->setPlainLogonAllowed(plainLogon);
        status(QStringLiteral("Composing email..."));
        status(QStringLiteral("Sending email and waiting for completion..."));
        // The sender's ownership moves into Run, which returns only when sending has finished or
        // failed.
        result = SmtpSendThread::Run(std::move(sender), *message, &display);
    }
    prompts.message(result.message());
    if (result.showsErrorLog()) {
        frmEmailErrorDetails log(caller);
        log.SetErrorSource(kSmtpErrorSource);
        log.SetErrorLog(result.errorLog);
        log.exec();
    }
    // EmailCrystalReport ignores this value for SMTP, so the export file is removed whether or not
    // the message went.
    return result.sent();
}

bool MAPISendEmail(const MailSession& session, QWidget* caller, const EmailTexts& texts,
                   const QString& attachments, const StatusText& status) {
    const std::optional<MailMessage> message = AskEmailDetails(session, caller, texts, attachments);
    if (!message)
        return false;
    SystemProcessRunner systemRunner;
    // A runner supplied by the session replaces the system one; systemRunner lives until the end
    // of this function, so the client's reference stays valid.
    DesktopMailClient client(session.Runner ? *session.Runner : systemRunner);
    client.setStatusCallback(status);
    const DesktopMailResult result = client.send(message->To, message->CC, message->Subject,
                                                 message->Message, message->Attachments);
    if (!result.handed)
        session.prompts().message(result.message());
    return result.handed;
}

bool MailTo(const MailSession& session, QWidget* caller, const EmailTexts& texts,
            const QString& attachments, const StatusText& status) {
    const std::optional<MailMessage> message = AskEmailDetails(session, caller, texts, attachments);
    if (!message)
        return false;
    Prompter& prompts = session.prompts();
    QStringList included;
    for (const QString& path : message->Attachments) {
        // Each attachment is read as text through its short path. Retry reads it again, Ignore
        // leaves it out, and Abort adds an empty entry in its place.
        for (;;) {
            const MailLinkText text = MailLink::ReadTextFileForMailLink(GetShortPath(path));
            if (text.ok) {
                included << text.text;
                break;
            }
            const MsgAnswer answer =
                prompts.message({text.errorMessage, kProgramCaption, MsgIcon::Warning,
                                 MsgButtons::AbortRetryIgnore});
            if (answer == MsgAnswer::Retry)
                continue;
            if (answer == MsgAnswer::Abort)
                included << QString();
            break;
        }
    }
    const QString link =
        MailLink::Build(message->To, message->CC, message->Subject, message->Message, included);
    status(QStringLiteral("Submitting email for send and waiting for send completion..."));
    SystemProcessRunner systemRunner;
    DesktopUrlOpener systemOpener(session.Runner ? *session.Runner : systemRunner);
    MailLink mail(session.Opener ? *session.Opener : systemOpener);
    MessageRequest failure;
    const bool sent = mail.MailToSend(link, &failure);
    // On failure, two messages are shown: the specific failure first, then the general send-failed
    // text.
    if (!sent) {
        prompts.message(failure);
        prompts.message({MailLink::kSendFailedText, kProgramCaption, MsgIcon::Warning});
    }
    status(QStringLiteral("Ready"));
    return sent;
}

// Runs a step until it succeeds, the user ignores its failure or aborts.
enum class StepEnd { Done, Ignored, Aborted };

// Any other exception type passes through. The message joins failureText, which ends in an opening
// quote, with the path, the error number and the description, for example "...file '<path>' (53):
// File not found".
StepEnd RunGuarded(Prompter& prompts, const QString& failureText, const QString& file,
                   const std::function<void()>& step) {
    for (;;) {
        try {
            step();
            return StepEnd::Done;
        } catch (const RuntimeError& err) {
            const MsgAnswer answer = prompts.message(
                {failureText + QDir::toNativeSeparators(file) + QStringLiteral("' (") +
                     QString::number(err.number()) + QStringLiteral("): ") + err.description(),
                 kProgramCaption, MsgIcon::Warning, MsgButtons::AbortRetryIgnore});
            if (answer == MsgAnswer::Retry)
                continue;
            return answer == MsgAnswer::Ignore ? StepEnd::Ignored : StepEnd::Aborted;
        }
    }
}
} // namespace

int EmailCrystalReport(const MailSession& session, EmailReportRequest& request) {
    // Stays Failed for every early stop and for any error thrown before the export runs.
    int result = PrintOutcome::Failed;
    Prompter& prompts = session.prompts();
    if (!request.CallingForm) {
        prompts.message(
            {QStringLiteral("There is no active report to perform Email operations on."),
             kProgramCaption, MsgIcon::Information});
        return result;
    }
    // The lambda keeps its own copy of the panel pointer, and a null panel ignores the text.
    const StatusText status = [panel = request.StatusPanel](const QString& text) {
        if (panel)
            panel->setText(text);
    };
    QString exportFile;
    bool keepExport = false;
    try {
        // Thrown errors reach the catch below, which reports them; the result stays Failed.
        if (!session.QuoteDB || !session.ConfigDB)
            throw RuntimeError(3420, QStringLiteral("Object invalid or no longer set."));
        const MailConfig config = MailConfig::Read(*session.ConfigDB);
        const EmailTexts texts = BuildEmailTexts(config, request.ReportKind, request.Quote);
        const ExportFormat format = ExportFormat::fromSetting(config.QuoteExportFormat);
        // The name is the kind, then the quote number, then the extension in the program folder,
        // for example "Invoice" + "1234" + the format's extension.
        exportFile =
            QDir(session.ProgramFolder)
                .filePath(request.ReportKind + request.Quote.QuoteNumber + texts.Extension);

        const StepEnd exported = RunGuarded(
            prompts, QStringLiteral("Error occurred creating or writing report output file '"),
            exportFile, [&] {
                // A file left by an earlier run is deleted first. If the deletion fails, error 75
                // is thrown, so the user can retry after closing it.
                if (FileExists(exportFile) && !DeleteFile(exportFile))
                    throw RuntimeError(75, QStringLiteral("Path/File access error"));
                ReportEngine engine;
                engine.AddOpenDatabase(*session.QuoteDB);
                engine.AddOpenDatabase(*session.ConfigDB);
                // A retry repeats the whole step, including the deletion, and each run overwrites
                // result.
                result = PrintCrystalReport(request.CallingForm, engine, request.ReportFileName,
                                            ReportEngine::ToFile, request.SelectionFormula,
                                            request.DataFiles, format.code, exportFile,
                                            request.StatusPanel);
                // A run reported as Completed that left no file is treated as a failure, so the
                // user is offered Retry.
                if (result == PrintOutcome::Completed && !QFileInfo(exportFile).isFile())
                    throw RuntimeError(53, QStringLiteral("File not found"));
            });

        if (exported != StepEnd::Aborted && result == PrintOutcome::Completed) {
            // The caller's request is changed: attachments "a.txt" become "<export>;a.txt".
            request.Attachments = request.Attachments.isEmpty()
                                      ? exportFile
                                      : exportFile + QLatin1Char(';') + request.Attachments;
            RunGuarded(
                prompts, QStringLiteral("Error occurred sending (by email) report output file '"),
                exportFile, [&] {
                    // Only the desktop client's result is kept; its attachment must survive for
                    // that client to read. SMTP and mail-link results are dropped, so the file is
                    // deleted below, and a Retry reruns the whole send, dialogs included.
                    switch (config.EmailServiceType) {
                    case MailConfig::DesktopClient:
                        keepExport = MAPISendEmail(session, request.CallingForm, texts,
                                                   request.Attachments, status);
                        break;
                    case MailConfig::Smtp:
                        SMTPSendEmail(session, config, request.CallingForm, texts,
                                      request.Attachments, status);
                        break;
                    default:
                        MailTo(session, request.CallingForm, texts, request.Attachments, status);
                        break;
                    }
                });
        }
    } catch (const RuntimeError& err) {
        // Errors outside the guarded steps are reported and not rethrown, so cleanup below still
        // runs.
        ReportNonCriticalError(kModule, err, QStringLiteral("EmailCrystalReport:ErrorHandler"));
    }
    // Runs on success and failure alike, skipping only a file handed to the desktop client.
    if (!exportFile.isEmpty() && !keepExport)
        DeleteFile(exportFile);
    status(QStringLiteral("Ready"));
    return result;
}

MailedQuote MailedQuoteOf(const frmQuote& quote) {
    return {quote.QuoteNumberText(), quote.OwnerText(), quote.VehicleText()};
}

int EmailJobDocument(const MailSession& session, const mdiQuoteEd* editor, QWidget* callingForm,
                     const QString& reportFileName, const QString& selectionFormula,
                     const QString& reportKind, const QList<DataFileRange>& dataFiles,
                     QLabel* statusPanel) {
    EmailReportRequest request;
    request.CallingForm = callingForm;
    request.ReportFileName = reportFileName;
    request.SelectionFormula = selectionFormula;
    request.ReportKind = reportKind;
    request.DataFiles = dataFiles;
    request.StatusPanel = statusPanel;
    // With no editor or no active quote, Quote stays empty, and the subject and message carry
    // blank number, owner and vehicle.
    if (editor)
        if (const frmQuote* quote = editor->ActiveQuote())
            request.Quote = MailedQuoteOf(*quote);
    return EmailCrystalReport(session, request);
}
