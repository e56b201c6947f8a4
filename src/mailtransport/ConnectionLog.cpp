/*
 * Records the SMTP session line by line. Each chunk of client or server data is split into lines,
 * the authentication exchange is masked, and each line gets a prefix: "> " for sent, "< " for
 * received, "* " for remarks. Lines are kept in memory up to 500 and, while a file is open,
 * written to it with a timestamp. sent() starts hiding at an AUTH command, and received() stops it
 * at the first reply that does not start with 334.
 */
#include "mailtransport/ConnectionLog.h"

#include <QDateTime>

namespace {

// Splits on LF, drops one trailing CR from each piece and skips empty pieces, so "250 OK\r\n"
// gives one line and no blank one.
QStringList lines(const QByteArray& data) {
    QStringList result;
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        if (!trimmed.isEmpty())
            result << QString::fromUtf8(trimmed);
    }
    return result;
}

} // namespace

const QString ConnectionLog::kHidden = QStringLiteral("[authentication data hidden]");

bool ConnectionLog::open(const QString& path) {
    close();
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void ConnectionLog::close() {
    if (m_file.isOpen())
        m_file.close();
}

QStringList ConnectionLog::sent(const QByteArray& data) {
    QStringList logged;
    for (const QString& line : lines(data)) {
        QString shown;
        if (m_inAuthentication) {
            shown = kHidden;
        } else if (line.startsWith(QStringLiteral("AUTH "), Qt::CaseInsensitive)) {
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            // Only the mechanism is kept: "AUTH PLAIN abc" is logged as "AUTH PLAIN" followed by
            // the hidden marker, while a bare "AUTH LOGIN" gets no marker.
            shown = QStringLiteral("AUTH ") + words.value(1);
            if (words.size() > 2)
                shown += u' ' + kHidden;
            m_inAuthentication = true;
        } else {
            shown = line;
        }
        add(QStringLiteral("> ") + shown);
        logged << shown;
    }
    return logged;
}

QStringList ConnectionLog::received(const QByteArray& data) {
    const QStringList replies = lines(data);
    for (const QString& line : replies) {
        // A 334 reply is another challenge, so hiding stays on. Any other reply ends the exchange
        // before that reply is logged.
        if (m_inAuthentication && !line.startsWith(QStringLiteral("334")))
            m_inAuthentication = false;
        m_lastReply = line;
        add(QStringLiteral("< ") + line);
    }
    return replies;
}

void ConnectionLog::remark(const QByteArray& text) {
    for (const QString& line : lines(text))
        add(QStringLiteral("* ") + line);
}

void ConnectionLog::sentContent(qint64 bytes) {
    add(QStringLiteral("> [%1 bytes of message content]").arg(bytes));
}

QString ConnectionLog::transcript() const {
    return m_lines.join(u'\n');
}

void ConnectionLog::add(const QString& line) {
    m_lines << line;
    // Drops the oldest line so at most 500 stay in memory; the file still receives every line.
    if (m_lines.size() > 500)
        m_lines.removeFirst();
    if (m_file.isOpen()) {
        m_file.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' +
                     line.toUtf8() + '\n');
        // Flushed after each line so the file holds the session up to the moment of a failure.
        m_file.flush();
    }
}
