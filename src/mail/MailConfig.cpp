#include "mail/MailConfig.h"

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
    return result;
}
