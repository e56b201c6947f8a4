#pragma once

#include <QString>
#include <array>

// The security library: its self-test and initialisation (libsodium underneath) and the 8-byte
// password key that encrypts stored passwords. The key is made once per installation with the
// library's random generator and kept in a file beside the password database, readable only by
// its owner.

using PasswordKeyBytes = std::array<unsigned char, 8>;

// The name of the key file in the program folder.
inline const QString kPasswordKeyFileName = QStringLiteral("PASSWD.KEY");

// Runs the self-test on a buffer of random length and initialises the library. On failure it
// shows the library's error (caption "mS::Init") and returns false.
bool InitialiseSecurityLibrary();

// Reads the installation's key into `key`, creating the key file first when there is none.
// Throws RuntimeError when the file cannot be read or written or is damaged.
void BuildPasswordKey(PasswordKeyBytes& key);
// Copies the key byte for byte into the module's key.
void SetPasswordKey(const PasswordKeyBytes& key);
// The key set by SetPasswordKey, for the password block cipher; all zero before.
const PasswordKeyBytes& PasswordKey();
// Wipes the module's key.
void ClearPasswordKey();

// The library calls the self-test relies on.
namespace security {
// Fills the first n bytes of the buffer with the self-test pattern.
void sec_test(unsigned char* buffer, int n);
// Initialises the library; throws RuntimeError when it cannot.
void sec_init();
// The self-test pattern's byte at a position.
constexpr unsigned char SelfTestByte(int position) {
    return static_cast<unsigned char>((position * 151 + 0x3C) ^ (position >> 3));
}
} // namespace security
