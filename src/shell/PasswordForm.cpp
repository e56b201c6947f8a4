/*
 * Makes and checks stored password forms. New passwords become salted Argon2id hash strings
 * through libsodium. Older eight-character forms are rebuilt from the typed password, masked per
 * user and optionally enciphered by a 16-round Feistel network, then compared as strings. Buffers
 * that held a password, mask or intermediate block are overwritten with sodium_memzero before they
 * are dropped.
 */
#include "shell/PasswordForm.h"

#include <algorithm>

#include "core/RuntimeError.h"
#include "shell/modSecurity.h"

#include <QByteArray>
#include <sodium.h>

namespace {

constexpr int kFormLength = 8;
constexpr char16_t kPadCharacter = 1;
constexpr int kFeistelRounds = 16;

// The mask constants: fixed for good, since stored forms depend on them.
constexpr quint64 kMaskMultipliers[kFormLength] = {40503, 69069, 48271, 16807,
                                                   62089, 30341, 52711, 7919};
constexpr quint64 kMaskOffsets[kFormLength] = {12345, 907, 3571, 271, 5381, 9973, 613, 8191};
constexpr quint64 kMaskModuli[kFormLength] = {251, 241, 239, 233, 229, 227, 223, 211};

void wipe(void* data, size_t size) {
    sodium_memzero(data, size);
}

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        wipe(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// Each byte is (id × multiplier + offset) mod modulus for its position. For passwordID 1, byte 0
// is (40503 + 12345) mod 251 = 138. Every modulus is below 256, so each byte fits. A negative ID
// is taken as its unsigned 32-bit value, and the 64-bit product stays below 2^49.
PasswordBlock userMask(qint32 passwordID) {
    const quint64 id = quint32(passwordID);
    PasswordBlock mask{};
    for (int i = 0; i < kFormLength; ++i)
        mask[i] = static_cast<unsigned char>((id * kMaskMultipliers[i] + kMaskOffsets[i]) %
                                             kMaskModuli[i]);
    return mask;
}

// The round function: four bytes of a BLAKE2b digest of the key, the round and the half block.
void roundFunction(const PasswordBlock& key, int round, const unsigned char* half,
                   unsigned char* out) {
    // The 13 input bytes are the key, the round number and the half block. The shortest digest
    // libsodium allows is made with no separate hashing key, and only its first 4 bytes are kept.
    unsigned char input[8 + 1 + 4];
    for (int i = 0; i < 8; ++i)
        input[i] = key[i];
    input[8] = static_cast<unsigned char>(round);
    for (int i = 0; i < 4; ++i)
        input[9 + i] = half[i];
    unsigned char digest[crypto_generichash_BYTES_MIN];
    crypto_generichash(digest, sizeof digest, input, sizeof input, nullptr, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = digest[i];
    wipe(input, sizeof input);
    wipe(digest, sizeof digest);
}

QByteArray utf8Of(const QString& text) {
    return text.toUtf8();
}

} // namespace

PasswordBlock EncipherPasswordBlock(const PasswordBlock& block, const PasswordBlock& key) {
    unsigned char left[4], right[4], f[4];
    for (int i = 0; i < 4; ++i) {
        left[i] = block[i];
        right[i] = block[4 + i];
    }
    // In each round the new left half is the old right half, and the new right half is the old
    // left half XOR f(old right half).
    for (int round = 0; round < kFeistelRounds; ++round) {
        roundFunction(key, round, right, f);
        for (int i = 0; i < 4; ++i) {
            const unsigned char next = left[i] ^ f[i];
            left[i] = right[i];
            right[i] = next;
        }
    }
    // The halves are written right before left, which undoes the swap made by the last round.
    PasswordBlock result{};
    for (int i = 0; i < 4; ++i) {
        result[i] = right[i];
        result[4 + i] = left[i];
    }
    wipe(left, sizeof left);
    wipe(right, sizeof right);
    wipe(f, sizeof f);
    return result;
}

QString MakePasswordForm(const QString& password, qint32 passwordID, bool encrypt) {
    PasswordBlock masked{};
    PasswordBlock mask = userMask(passwordID);
    for (int i = 0; i < kFormLength; ++i) {
        // Characters past the eighth are dropped, and a shorter password is padded with character
        // 1. Only the low byte of each character XOR mask is kept, so each of the eight form
        // characters lies between 0 and 255.
        const char16_t code = i < password.size() ? password.at(i).unicode() : kPadCharacter;
        masked[i] = static_cast<unsigned char>((code ^ mask[i]) & 0xFF);
    }
    PasswordBlock encrypted{};
    if (encrypt)
        encrypted = EncipherPasswordBlock(masked, PasswordKey());
    const PasswordBlock& bytes = encrypt ? encrypted : masked;
    QString form(kFormLength, QChar());
    for (int i = 0; i < kFormLength; ++i)
        form[i] = QChar(char16_t(bytes[i]));
    wipe(mask.data(), mask.size());
    wipe(masked.data(), masked.size());
    wipe(encrypted.data(), encrypted.size());
    return form;
}

QString MakePasswordHash(const QString& password) {
    // sodium_init() is negative only on failure. A repeat call after a successful one returns 1
    // and is accepted.
    if (sodium_init() < 0)
        throw RuntimeError(48, QStringLiteral("The security library could not be initialised."),
                           QStringLiteral("modSecurity"));
    QByteArray plain = utf8Of(password);
    char hash[crypto_pwhash_STRBYTES];
    // Each call draws a new salt, so hashing one password twice gives different strings. A hash
    // can only be checked with crypto_pwhash_str_verify, as PasswordMatches does.
    const int failed =
        crypto_pwhash_str(hash, plain.constData(), quint64(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    wipe(plain);
    if (failed != 0)
        throw RuntimeError(7, QStringLiteral("Out of memory while storing the password."),
                           QStringLiteral("modSecurity"));
    // The hash string is ASCII and NUL-terminated inside the buffer, so fromLatin1 stops at its
    // end.
    const QString result = QString::fromLatin1(hash);
    wipe(hash, sizeof hash);
    return result;
}

bool IsPasswordHash(const QString& storedForm) {
    // Longer than any older form, which has 8 characters.
    return storedForm.size() > 8 && storedForm.startsWith(QLatin1String("$argon2"));
}

bool PasswordMatches(const QString& typed, const QString& storedForm, qint32 passwordID,
                     int perms) {
    if (IsPasswordHash(storedForm)) {
        // Here a failed initialisation counts as no match instead of throwing.
        if (sodium_init() < 0)
            return false;
        QByteArray hash = storedForm.toLatin1();
        QByteArray plain = utf8Of(typed);
        const bool matches = crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                                      quint64(plain.size())) == 0;
        wipe(plain);
        return matches;
    }
    // Only perms 1 selects the enciphered form; 0, 2 and any other value compare against the
    // masked form.
    QString form = MakePasswordForm(typed, passwordID, perms == PasswordPerms::kEncrypted);
    const bool matches = form == storedForm;
    WipeText(form);
    return matches;
}

bool HoldsControlCharacters(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

void WipeText(QString& text) {
    if (!text.isEmpty())
        wipe(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}
