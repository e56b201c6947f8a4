/*
 * Handles the security library's start-up check and the installation's 8-byte password key.
 * InitialiseSecurityLibrary runs a self-test and then initialises libsodium. BuildPasswordKey
 * reads the key from the key file in the program folder, or, when there is no file, makes a key
 * from random bytes and writes it. SetPasswordKey copies a key into a process-wide store that
 * PasswordKey reads and ClearPasswordKey wipes. Buffers that held the key as text are wiped with
 * sodium_memzero after use.
 */
#include "shell/modSecurity.h"

#include "core/ProgramFolder.h"
#include "core/RuntimeError.h"
#include "ui/Prompter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVector>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSecuritySource = QStringLiteral("modSecurity");
const QByteArray kKeyLinePrefix = QByteArrayLiteral("PasswordKey=");

// The key is a function-local static, zero-initialised on first use, so the store exists before
// any key has been set.
PasswordKeyBytes& moduleKey() {
    static PasswordKeyBytes key{};
    return key;
}

// Every key file failure becomes RuntimeError number 75 from this module, with the path in native
// form placed into the message's %1.
RuntimeError keyFileError(const QString& what, const QString& path) {
    return RuntimeError(75, what.arg(QDir::toNativeSeparators(path)), kSecuritySource);
}

// The key file holds one line "PasswordKey=" followed by 16 hexadecimal digits.
bool parseKeyFile(const QByteArray& contents, PasswordKeyBytes& key) {
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith(kKeyLinePrefix))
            continue;
        const QByteArray hex = line.mid(kKeyLinePrefix.size());
        // Only the first line with the prefix is considered; other lines, such as a section
        // header, are skipped. That line must hold exactly 16 hex digits for the 8-byte key, and
        // any other length counts as damage.
        if (hex.size() != 16)
            return false;
        size_t length = 0;
        // sodium_hex2bin must read all the digits and fill all 8 bytes, so a character that is not
        // a hex digit makes the parse fail.
        if (sodium_hex2bin(key.data(), key.size(), hex.constData(), size_t(hex.size()), nullptr,
                           &length, nullptr) != 0 ||
            length != key.size())
            return false;
        return true;
    }
    return false;
}

void readKeyFile(const QString& path, PasswordKeyBytes& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw keyFileError(QStringLiteral("Unable to read the password key file '%1'."), path);
    QByteArray contents = file.readAll();
    const bool parsed = parseKeyFile(contents, key);
    // The file text holds the key in hex, so it is wiped whether or not parsing succeeded.
    sodium_memzero(contents.data(), size_t(contents.size()));
    if (!parsed)
        throw keyFileError(QStringLiteral("The password key file '%1' is damaged."), path);
    // Keep the file private even when someone loosened its permissions.
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
}

// Writes a new key under a temporary name with owner-only permissions, then renames it, so a
// failure never leaves a half-written key file.
void writeKeyFile(const QString& path, const PasswordKeyBytes& key) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray partial = target + ".partial";
    ::unlink(partial.constData());
    // O_EXCL with mode 0600 creates a new file that only its owner can read and write.
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw keyFileError(QStringLiteral("Unable to create the password key file '%1'."), path);
    // 17 bytes hold the 16 hex digits of the 8-byte key plus the terminating zero that
    // sodium_bin2hex writes.
    char hex[17];
    sodium_bin2hex(hex, sizeof hex, key.data(), key.size());
    QByteArray contents = QByteArrayLiteral("[Security]\n") + kKeyLinePrefix + QByteArray(hex, 16) +
                          QByteArrayLiteral("\n");
    sodium_memzero(hex, sizeof hex);
    // A short write counts as failure, and fsync puts the contents on disk before the rename makes
    // them the key file.
    const bool written =
        ::write(fd, contents.constData(), size_t(contents.size())) == ssize_t(contents.size()) &&
        ::fsync(fd) == 0;
    sodium_memzero(contents.data(), size_t(contents.size()));
    const bool closed = ::close(fd) == 0;
    // On any failure the partial file is removed, so only a complete key file ever sits under the
    // real name.
    if (!written || !closed || ::rename(partial.constData(), target.constData()) != 0) {
        ::unlink(partial.constData());
        throw keyFileError(QStringLiteral("Unable to write the password key file '%1'."), path);
    }
}

} // namespace

namespace security {

void sec_test(unsigned char* buffer, int n) {
    for (int i = 0; i < n; ++i)
        buffer[i] = SelfTestByte(i);
}

void sec_init() {
    if (sodium_init() < 0)
        throw RuntimeError(48, QStringLiteral("The security library could not be initialised."),
                           kSecuritySource);
}

} // namespace security

bool InitialiseSecurityLibrary() {
    try {
        // generateDouble returns a value in [0, 1), so n runs from 1 to 255; for 0.5 it is
        // int(127.5) + 1 = 128.
        const int n = int(255 * QRandomGenerator::global()->generateDouble()) + 1;
        QVector<unsigned char> expected(n);
        for (int i = 0; i < n; ++i)
            expected[i] = security::SelfTestByte(i);
        QVector<unsigned char> tested(n, 0);
        // The buffer starts zeroed, and sec_test must reproduce the pattern computed directly
        // above; a mismatch returns false without any message.
        security::sec_test(tested.data(), n);
        if (std::memcmp(expected.constData(), tested.constData(), size_t(n)) != 0)
            return false;
        // Only a RuntimeError, such as the one sec_init throws, shows a message box with its
        // number and text.
        security::sec_init();
        return true;
    } catch (const RuntimeError& err) {
        MsgBox(QStringLiteral("Error (%1): %2").arg(err.number()).arg(err.description()),
               MsgButtons::OK, MsgIcon::Warning, QStringLiteral("mS::Init"));
        return false;
    }
}

void BuildPasswordKey(PasswordKeyBytes& key) {
    const QString path = ProgramFolder::filePath(kPasswordKeyFileName);
    // An existing key file is always reused; a new random key is made only when the file is
    // missing.
    if (QFileInfo::exists(path)) {
        readKeyFile(path, key);
        return;
    }
    randombytes_buf(key.data(), key.size());
    writeKeyFile(path, key);
}

void SetPasswordKey(const PasswordKeyBytes& key) {
    // The store keeps its own copy, so the caller's array can be wiped afterwards.
    for (size_t i = 0; i < key.size(); ++i)
        moduleKey()[i] = key[i];
}

const PasswordKeyBytes& PasswordKey() {
    return moduleKey();
}

void ClearPasswordKey() {
    sodium_memzero(moduleKey().data(), moduleKey().size());
}
