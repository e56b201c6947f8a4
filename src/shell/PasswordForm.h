#pragma once

#include <QString>
#include <array>

// The stored forms of a password. A hash is known by its own prefix; for the older forms `Perms`
// tells whether the masked form was also encrypted (older files may hold 2 with a masked form).
namespace PasswordPerms {
// A form written by older releases: masked only (any value other than the two below).
inline constexpr int kMasked = 0;
// A form written by older releases: masked, then block-encrypted with the installation key.
inline constexpr int kEncrypted = 1;
// A salted one-way hash; every password this program sets is stored so.
inline constexpr int kHashed = 2;
} // namespace PasswordPerms

// The longest password the password boxes take.
inline constexpr int kLongestPassword = 64;

// The 8 characters of an older stored form: the password padded with character 1 to 8
// characters (only the first 8 count), each XORed with the user's mask derived from
// `passwordID` and, with `encrypt`, enciphered with the installation's password key.
QString MakePasswordForm(const QString& password, qint32 passwordID, bool encrypt);

// The form a password set now is stored in: an Argon2id hash string of the whole password.
// Throws RuntimeError when the hash cannot be made.
QString MakePasswordHash(const QString& password);

// True when the stored form is a password hash (by the hash's own prefix), whatever Perms says.
bool IsPasswordHash(const QString& storedForm);

// True when `typed` is the password whose stored form is `storedForm`: a hash is checked as a
// hash, any other form as the older form `perms` names (1 encrypted, anything else masked only).
bool PasswordMatches(const QString& typed, const QString& storedForm, qint32 passwordID, int perms);

// True when the text holds a control character (tab, line break, NUL and the like): user names
// and passwords never do, since they cannot be typed into the logon box.
bool HoldsControlCharacters(const QString& text);

// Overwrites the characters of a string that held a password and empties it.
void WipeText(QString& text);

// The 8-byte block cipher of the older encrypted forms: a Feistel network keyed with the
// installation's password key.
using PasswordBlock = std::array<unsigned char, 8>;
PasswordBlock EncipherPasswordBlock(const PasswordBlock& block, const PasswordBlock& key);
