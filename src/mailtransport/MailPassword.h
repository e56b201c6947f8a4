#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// The e-mail password, held only in memory. Its bytes live in one buffer of their own that is
// wiped when the password is cleared, replaced or destroyed; it is never copied.
class MailPassword {
public:
    MailPassword() = default;
    ~MailPassword();
    MailPassword(const MailPassword&) = delete;
    MailPassword& operator=(const MailPassword&) = delete;

    // Takes the password's text and wipes `text` (and the UTF-8 copy made on the way).
    void set(QString& text);
    void clear();
    bool isEmpty() const { return m_size == 0; }

    // NUL-terminated UTF-8, valid until the next set() or clear().
    const char* utf8() const { return m_bytes ? m_bytes.get() : ""; }

    // Overwrites a text's characters with zeros (when it holds the only copy of them).
    static void Wipe(QString& text);
    static void Wipe(QByteArray& bytes);

private:
    std::unique_ptr<char[]> m_bytes;
    qsizetype m_size = 0;
};
