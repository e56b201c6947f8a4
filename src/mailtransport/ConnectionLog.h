#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// The SMTP session as the connection log file and the error log show it, one line per command,
// reply or remark. The authentication exchange is hidden before anything is kept or written:
// an AUTH command keeps only its mechanism, and every client line after it is hidden until the
// server answers with something other than a challenge (334).
class ConnectionLog {
public:
    // Starts the log file at `path`, replacing an older one. False when it cannot be written;
    // the session is still kept in memory.
    bool open(const QString& path);
    void close();

    // What the client sent (one or more lines); returns the lines as logged.
    QStringList sent(const QByteArray& data);
    // What the server replied (one or more lines); returns the lines as logged.
    QStringList received(const QByteArray& data);
    // A remark of the transfer library.
    void remark(const QByteArray& text);
    // Message content went out; only its size is logged.
    void sentContent(qint64 bytes);

    // The kept lines (at most the last 500), one per line.
    QString transcript() const;
    // The server's last reply line.
    const QString& lastReply() const { return m_lastReply; }

    static const QString kHidden;

private:
    void add(const QString& line);

    QFile m_file;
    QStringList m_lines;
    QString m_lastReply;
    bool m_inAuthentication = false;
};
