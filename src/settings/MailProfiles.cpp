/*
 * Moves one named profile between an INIMatrix and MailSettings, and copies the delivered example
 * profiles file. Load and Save walk the keys in the same order and do not stop at a bad value.
 * Each problem becomes a ProfileMessage, and the caller shows the list in order.
 */
#include "settings/MailProfiles.h"

#include "core/INIMatrix.h"

#include <QFile>
#include <QLocale>

namespace {

// Both message helpers keep the struct's defaults: a warning icon and the program caption.
ProfileMessage missing(const QString& key) {
    return {QStringLiteral("Warning: '") + key + QStringLiteral("' field is missing.")};
}

ProfileMessage lineBreak(const QString& key) {
    return {QStringLiteral("Warning: '") + key +
            QStringLiteral("' holds a line break and was not saved.")};
}

bool isNumber(const QString& value) {
    bool ok = false;
    QLocale().toDouble(value.trimmed(), &ok);
    if (!ok)
        value.trimmed().toDouble(&ok);
    return ok;
}

bool isAuthenticationMode(const QString& value) {
    return value == QLatin1String("NONE") || value == QLatin1String("LOGON") ||
           value == QLatin1String("NTLM");
}

} // namespace

namespace MailProfiles {

QList<ProfileMessage> Load(const INIMatrix& matrix, const QString& name, MailSettings& settings) {
    if (name.isEmpty())
        return {{QStringLiteral("Please select a profile to load."), MsgIcon::Information}};
    QList<ProfileMessage> messages;
    const auto text = [&](const QString& key, QString& field) {
        const QString value = matrix.GetValue(name, key);
        if (value.isEmpty())
            messages.append(missing(key));
        else
            field = value;
    };
    // A value that is not a number adds two messages, the first with a caption of its own. Only a
    // number reaches assign, and it arrives trimmed.
    const auto number = [&](const QString& key, auto assign) {
        const QString value = matrix.GetValue(name, key);
        if (value.isEmpty()) {
            messages.append(missing(key));
        } else if (!isNumber(value)) {
            messages.append(
                {QStringLiteral("'") + value + QStringLiteral("' is not a valid number."),
                 MsgIcon::Warning, QStringLiteral("Tavrin")});
            messages.append({QStringLiteral("Warning: '") + key +
                             QStringLiteral("' must be a numeric string.")});
        } else {
            assign(value.trimmed());
        }
    };
    text(QStringLiteral("Protocol"), settings.Protocol);
    text(QStringLiteral("UserName"), settings.UserName);
    text(QStringLiteral("EmailAddress"), settings.EmailAddress);
    text(QStringLiteral("DisplayName"), settings.DisplayName);
    text(QStringLiteral("ServerAddress"), settings.ServerName);
    number(QStringLiteral("PortNumber"), [&](const QString& v) { settings.PortNumber = v; });
    number(QStringLiteral("UseSSL"),
           [&](const QString& v) { settings.UseSSL = v.toDouble() != 0; });
    number(QStringLiteral("UseTLS"),
           [&](const QString& v) { settings.UseTLS = v.toDouble() != 0; });
    const QString mode = matrix.GetValue(name, QStringLiteral("AuthenticationMode"));
    // The mode must match one of the three names exactly, in upper case. An empty value fails too
    // and gets the same warning.
    if (isAuthenticationMode(mode))
        settings.AuthenticationMode = mode;
    else
        messages.append({QStringLiteral("Warning: 'AuthenticationMode' field is missing or "
                                        "invalid.")});
    return messages;
}

QList<ProfileMessage> Save(INIMatrix& matrix, const QString& name, const MailSettings& settings) {
    if (name.isEmpty())
        return {
            {QStringLiteral("Please enter a name for the profile to save."), MsgIcon::Information}};
    // Checked before AddSection so that a refused name adds no section.
    if (!INIMatrix::IsWritable(name))
        return {{QStringLiteral("A profile name cannot hold a line break."), MsgIcon::Warning}};
    matrix.AddSection(name);
    QList<ProfileMessage> messages;
    // A skipped key keeps whatever value the section already held, since nothing is written for
    // it.
    const auto put = [&](const QString& key, const QString& value) {
        if (value.isEmpty())
            messages.append(missing(key));
        else if (!INIMatrix::IsWritable(value))
            messages.append(lineBreak(key));
        else
            matrix.SetValue(name, key, value);
    };
    put(QStringLiteral("Protocol"), settings.Protocol);
    put(QStringLiteral("UserName"), settings.UserName);
    put(QStringLiteral("EmailAddress"), settings.EmailAddress);
    put(QStringLiteral("DisplayName"), settings.DisplayName);
    put(QStringLiteral("ServerAddress"), settings.ServerName);
    put(QStringLiteral("PortNumber"), settings.PortNumber);
    // The flags are always written as "1" or "0", so they never add a warning.
    put(QStringLiteral("UseSSL"), settings.UseSSL ? QStringLiteral("1") : QStringLiteral("0"));
    put(QStringLiteral("UseTLS"), settings.UseTLS ? QStringLiteral("1") : QStringLiteral("0"));
    if (settings.AuthenticationMode.isEmpty()) {
        messages.append(missing(QStringLiteral("AuthenticationMode")));
    } else if (!INIMatrix::IsWritable(settings.AuthenticationMode)) {
        messages.append(lineBreak(QStringLiteral("AuthenticationMode")));
    } else {
        // The saved message is added only when the mode is written, even if earlier keys were
        // skipped.
        matrix.SetValue(name, QStringLiteral("AuthenticationMode"), settings.AuthenticationMode);
        messages.append({QStringLiteral("Profile '") + name + QStringLiteral("' saved."),
                         MsgIcon::Information});
    }
    return messages;
}

ProgramFolder::DeliveredFile DeliveredFile() {
    // Copies the bundled resource ":/mail/" plus the file name to path. Success needs both files
    // open and every byte written; otherwise the target's error text is returned.
    return {kMailProfilesFileName, [](const QString& path, QString* error) {
                QFile source(QStringLiteral(":/mail/") + kMailProfilesFileName);
                QFile target(path);
                if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly) &&
                    target.write(source.readAll()) == source.size())
                    return true;
                *error = target.errorString();
                return false;
            }};
}

} // namespace MailProfiles
