/*
 * Loads the mail settings from the configuration store into a MailConfig, and formats and records
 * the accounts whose user accepted an unencrypted log-on.
 */
#include "mail/MailConfig.h"

#include "database/ConfigStore.h"

MailConfig MailConfig::Read(Database& config) {
    const QHash<QString, QVariant> values = ConfigStore(config).Values();
    MailConfig result;
    // An empty store gives the struct's defaults: the Smtp service and a 120-second limit.
    if (values.isEmpty())
        return result;
    const auto value = [&values](const char* name) {
        return values.value(QString::fromLatin1(name));
    };
    const auto text = [&value](const char* name) { return value(name).toString(); };
    const QVariant service = value("EmailServiceType");
    // A stored null maps to the mail link, unlike the Smtp default that an empty store keeps.
    result.EmailServiceType = service.isNull() ? MailLink : service.toInt();
    result.QuoteExportFormat = value("QuoteExportFormat");
    result.Organisation = text("Organisation");
    MailSettings& s = result.Settings;
    s.Protocol = text("Protocol");
    s.UserName = text("UserName");
    s.EmailAddress = text("EmailAddress");
    s.DisplayName = text("DisplayName");
    s.ServerName = text("ServerName");
    s.PortNumber = text("PortNumber");
    s.UseSSL = value("UseSSL").toInt() != 0;
    s.UseTLS = value("UseTLS").toInt() != 0;
    s.AuthenticationMode = text("AuthenticationMode");
    result.TrustedCertificateFile = text("TrustedCertificateFile");
    const QVariant limit = value("EmailTimeLimit");
    // A limit that is zero, negative or null keeps the 120-second default.
    if (!limit.isNull() && limit.toInt() > 0)
        result.TimeLimitSeconds = limit.toInt();
    // Each line holds one account; blank lines are dropped.
    result.PlainLogonAccounts = text("PlainLogonAccounts").split(u'\n', Qt::SkipEmptyParts);
    return result;
}

QString MailConfig::PlainLogonAccount(const MailSettings& settings) {
    return settings.UserName.trimmed() + u'@' + settings.ServerName.trimmed().toLower() + u':' +
           settings.PortNumber.trimmed();
}

void MailConfig::AcceptPlainLogon(Database& config, const MailSettings& settings) {
    ConfigStore(config).AddPlainLogonAccount(PlainLogonAccount(settings));
}
