#pragma once

#include "core/ProgramFolder.h"
#include "mailtransport/MailSettings.h"
#include "ui/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

class INIMatrix;

inline const QString kMailProfilesFileName = QStringLiteral("Email Providers Settings.ini");

// A message that loading or saving a profile has for the user, in the order shown.
struct ProfileMessage {
    QString text;
    MsgIcon icon = MsgIcon::Warning;
    QString caption = kProgramCaption;
};

// The named SMTP account profiles of the e-mail providers file: one section per profile, with
// the keys of kProfileKeys. Nothing here asks the user; the messages are returned.
namespace MailProfiles {

// The keys of a profile in the order they are read and written.
inline const QStringList kProfileKeys = {QStringLiteral("Protocol"),
                                         QStringLiteral("UserName"),
                                         QStringLiteral("EmailAddress"),
                                         QStringLiteral("DisplayName"),
                                         QStringLiteral("ServerAddress"),
                                         QStringLiteral("PortNumber"),
                                         QStringLiteral("UseSSL"),
                                         QStringLiteral("UseTLS"),
                                         QStringLiteral("AuthenticationMode")};

// Takes the profile's values into `settings`. A missing or empty value, a port or SSL/TLS value
// that is not a number and an unknown authentication mode each leave their field as it was and
// add their warnings. An empty name only asks for a profile.
QList<ProfileMessage> Load(const INIMatrix& matrix, const QString& name, MailSettings& settings);

// Writes the settings into the profile, adding the section when new. Empty fields are not
// written and add a warning; the last message says whether the profile was saved or lacks an
// authentication mode (AuthenticationMode empty: none chosen). A value holding a line break is
// not written either and adds a warning. An empty name, or one with a line break, saves nothing.
QList<ProfileMessage> Save(INIMatrix& matrix, const QString& name, const MailSettings& settings);

// The example profiles file a new program folder receives.
ProgramFolder::DeliveredFile DeliveredFile();

} // namespace MailProfiles
