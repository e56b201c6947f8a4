#include "mail/MailConfig.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/Recordset.h"

MailConfig MailConfig::Read(Database& config) {
    Recordset rs = config.OpenRecordset(QStringLiteral("Config"), RecordsetType::Snapshot);
    MailConfig result;
    if (rs.IsEOF())
        return result;
    const auto text = [&rs](const char* name) {
        const QString field = QString::fromLatin1(name);
        return rs.HasField(field) ? rs.Fields(field).Value().toString() : QString();
    };
    const auto value = [&rs](const char* name) {
        const QString field = QString::fromLatin1(name);
        return rs.HasField(field) ? rs.Fields(field).Value() : QVariant();
    };
    const QVariant service = value("EmailServiceType");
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
    if (!limit.isNull() && limit.toInt() > 0)
        result.TimeLimitSeconds = limit.toInt();
    result.PlainLogonAccounts = text("PlainLogonAccounts").split(u'\n', Qt::SkipEmptyParts);
    return result;
}

QString MailConfig::PlainLogonAccount(const MailSettings& settings) {
    return settings.UserName.trimmed() + u'@' + settings.ServerName.trimmed().toLower() + u':' +
           settings.PortNumber.trimmed();
}

void MailConfig::AcceptPlainLogon(Database& config, const MailSettings& settings) {
    Recordset rs = config.OpenRecordset(QStringLiteral("Config"), RecordsetType::Table);
    if (rs.IsEOF())
        throw RuntimeError(3021, QStringLiteral("No current record."), QStringLiteral("Config"));
    const QString field = QStringLiteral("PlainLogonAccounts");
    QStringList accounts = rs.Fields(field).Value().toString().split(u'\n', Qt::SkipEmptyParts);
    const QString account = PlainLogonAccount(settings);
    if (accounts.contains(account))
        return;
    accounts << account;
    rs.Edit();
    rs.Fields(field).SetValue(accounts.join(u'\n'));
    rs.Update();
}
