/*
 * Holds the password in one owned NUL-terminated buffer. set() copies the UTF-8 bytes in and
 * zeroes both the caller's text and the temporary copy. clear() zeroes and frees the buffer, and
 * the destructor runs it.
 */
#include "mailtransport/MailPassword.h"

#include <cstring>
#include <sodium.h>

MailPassword::~MailPassword() {
    clear();
}

void MailPassword::set(QString& text) {
    clear();
    QByteArray utf8 = text.toUtf8();
    m_size = utf8.size();
    m_bytes = std::make_unique<char[]>(size_t(m_size) + 1);
    std::memcpy(m_bytes.get(), utf8.constData(), size_t(m_size));
    m_bytes[m_size] = '\0';
    Wipe(utf8);
    Wipe(text);
    text.clear();
}

void MailPassword::clear() {
    if (m_bytes)
        sodium_memzero(m_bytes.get(), size_t(m_size) + 1);
    m_bytes.reset();
    m_size = 0;
}

void MailPassword::Wipe(QString& text) {
    // Shared data is left alone, because data() would detach first and so wipe only a fresh copy.
    if (text.isEmpty() || !text.isDetached())
        return;
    sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
}

void MailPassword::Wipe(QByteArray& bytes) {
    if (bytes.isEmpty() || !bytes.isDetached())
        return;
    sodium_memzero(bytes.data(), size_t(bytes.size()));
}
