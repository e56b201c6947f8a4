/*
 * Builds a mailed document's extension, subject and message from the export format, service and
 * workshop name in the mail configuration and from the quote's number, owner and vehicle.
 */
#include "mail/EmailTexts.h"

#include "mail/MailConfig.h"
#include "report/ExportFormat.h"

EmailTexts BuildEmailTexts(const MailConfig& config, const QString& reportKind,
                           const MailedQuote& quote) {
    const ExportFormat format = ExportFormat::fromSetting(config.QuoteExportFormat);
    // Every service other than the desktop client and SMTP counts as the mail link, whose message
    // says the document is included below.
    const bool linked = config.EmailServiceType != MailConfig::DesktopClient &&
                        config.EmailServiceType != MailConfig::Smtp;
    const QString newLine = QStringLiteral("\r\n");
    EmailTexts texts;
    texts.Extension = format.extension;
    texts.Message =
        reportKind + quote.QuoteNumber +
        (linked ? QStringLiteral(": included below in ") : QStringLiteral(": attached in ")) +
        format.mailName + QStringLiteral(" format") + newLine + QStringLiteral("Client: ") +
        quote.Owner + newLine + QStringLiteral("Vehicle: ") + quote.Vehicle;
    texts.Subject = reportKind + quote.QuoteNumber + texts.Extension;
    if (!config.Organisation.isEmpty())
        texts.Subject = config.Organisation + QStringLiteral(": ") + texts.Subject;
    return texts;
}
