#pragma once

#include <QString>

// The delivered administrator's credentials, kept in a settings file in the program folder so a
// workshop can change them. The logon window shows them and "Use Defaults" fills them in; the
// password database made for a new program folder gives the administrator this password.
struct LogonDefaults {
    QString UserName;
    QString Password;

    bool isValid() const { return !UserName.isEmpty(); }

    // Reads the file in the program folder; nothing valid when it is missing or incomplete.
    static LogonDefaults read();
    // Writes the delivered file: user "super", password "mopt".
    static bool createDelivered(const QString& path, QString* error);
};

inline const QString kLogonDefaultsFileName = QStringLiteral("LOGON.INI");
