/*
 * Runs a scripted SMTP server as a Python child process for mail transport tests, and makes TLS
 * certificates for it with the openssl tool. SmtpTestServer turns its Options into command-line
 * flags and starts the script with its own temporary folder. It learns the listening port from the
 * first line the script prints, then reads accepted messages back from numbered files in that
 * folder. TestCertificates writes a CA, a server certificate signed by it and an unrelated
 * self-signed certificate into its own temporary folder, and hands out their paths for Options.
 */
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A real mail server on 127.0.0.1 (aiosmtpd, run by Debian's own Python): started on a free
// port, waited for, and killed when the object goes. Messages it accepted are read back
// decoded by Python's own mail parser.
class SmtpTestServer {
public:
    enum class Mode { Plain, StartTls, Implicit };
    // A server that misbehaves: greets for ever, or drops the connection after the final ".".
    enum class Behaviour { Normal, Trickle, DropAfterData };

    // Each field left at its default adds no flag to the command line, so a default Options starts
    // a plain server with no login, refusals or misbehaviour.
    struct Options {
        Mode mode = Mode::Plain;
        QString certificate; // PEM chain and key for the TLS modes
        QString key;
        QString user; // requires AUTH LOGIN when set
        QString password;
        QStringList refuse;   // recipients refused at RCPT
        bool discard = false; // accept messages but keep nothing
        Behaviour behaviour = Behaviour::Normal;
    };

    // One stored message: summary comes from n.json, raw from n.eml, and attachments from n.att0,
    // n.att1 and on, in that order.
    struct Received {
        QJsonObject summary; // envelope, decoded headers, body, attachment names
        QByteArray raw;
        QList<QByteArray> attachments;
    };

    // m_folder is already built when the body runs, so its path can go into the arguments. On any
    // startup failure the constructor just returns and leaves m_port at 0, which callers test
    // through port().
    explicit SmtpTestServer(const Options& options) {
        QStringList arguments{QStringLiteral(TAVRIN_SMTP_SERVER_SCRIPT), QStringLiteral("--folder"),
                              m_folder.path(), QStringLiteral("--lifetime"), QStringLiteral("120")};
        if (options.mode != Mode::Plain) {
            arguments << QStringLiteral("--mode")
                      << (options.mode == Mode::StartTls ? QStringLiteral("starttls")
                                                         : QStringLiteral("implicit"))
                      << QStringLiteral("--cert") << options.certificate << QStringLiteral("--key")
                      << options.key;
        }
        // The password only goes with a user; with an empty user neither flag is passed, even if a
        // password is set.
        if (!options.user.isEmpty())
            arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password")
                      << options.password;
        if (options.discard)
            arguments << QStringLiteral("--discard");
        if (options.behaviour != Behaviour::Normal)
            arguments << QStringLiteral("--behaviour")
                      << (options.behaviour == Behaviour::Trickle
                              ? QStringLiteral("trickle")
                              : QStringLiteral("drop-after-data"));
        for (const QString& address : options.refuse)
            arguments << QStringLiteral("--refuse") << address;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!m_process.waitForStarted(5000))
            return;
        QByteArray output;
        // Reads until a newline arrives, 10 s pass or the process exits, whichever comes first;
        // the first line may come over several reads.
        QDeadlineTimer deadline(10000);
        while (!output.contains('\n') && !deadline.hasExpired() &&
               m_process.state() == QProcess::Running) {
            // The wait is clamped to at least 1 ms, so a deadline that is almost spent still gets
            // a real wait rather than a zero one.
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            output += m_process.readAllStandardOutput();
        }
        // Only a first line of the form PORT 40123 counts: mid(5) leaves 40123 and a newline, and
        // trimmed() gives 40123. Any other output keeps the port at 0.
        if (output.startsWith("PORT "))
            m_port = output.mid(5).trimmed().toInt();
    }

    // Stdin is closed first and the server gets 3 s to end on its own before it is killed.
    // m_process is destroyed before m_folder, so the folder is removed only after the server has
    // stopped.
    ~SmtpTestServer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // 0 when the server did not start.
    int port() const { return m_port; }
    // Drains the error channel, so each call returns only text written since the previous call;
    // this is why it is not const.
    QString failure() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // How many whole messages the DropAfterData server took before dropping the connection.
    int droppedMessages() const {
        // Counts 1.dropped, 2.dropped and so on, stopping at the first number with no file.
        int n = 0;
        while (QFile::exists(path(n + 1, ".dropped")))
            ++n;
        return n;
    }

    QList<Received> messages() const {
        QList<Received> result;
        // Numbering starts at 1 and the scan stops at the first missing .json, so a message after
        // a gap is not returned.
        for (int n = 1; QFile::exists(path(n, ".json")); ++n) {
            Received message;
            // A .json that does not parse gives an empty summary, and a missing .eml gives empty
            // raw bytes through read().
            message.summary = QJsonDocument::fromJson(read(path(n, ".json"))).object();
            message.raw = read(path(n, ".eml"));
            for (int i = 0; QFile::exists(path(n, ".att" + QString::number(i))); ++i)
                message.attachments << read(path(n, ".att" + QString::number(i)));
            result << message;
        }
        return result;
    }

private:
    QString path(int n, const QString& suffix) const {
        return m_folder.filePath(QString::number(n) + suffix);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

// A certificate authority and a server certificate for 127.0.0.1 and localhost signed by it,
// and a self-signed certificate nobody trusts, made with the openssl tool.
class TestCertificates {
public:
    // The && chain stops at the first failing step, and m_ok records whether every step succeeded.
    // The server certificate is signed by the CA key and takes its names from server.ext. The
    // untrusted one signs itself with the same names, so only trust in ca.pem tells them apart.
    TestCertificates() {
        m_ok = run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", file("ca.key"), "-out", file("ca.pem"), "-days", "2",
                    "-subj", "/CN=Tavrin Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
               run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", file("server.key"), "-out", file("server.csr"), "-subj",
                    "/CN=localhost"}) &&
               write("server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                   "extendedKeyUsage=serverAuth\n") &&
               run({"x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey",
                    file("ca.key"), "-CAcreateserial", "-out", file("server.pem"), "-days", "2",
                    "-extfile", file("server.ext")}) &&
               run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", file("untrusted.key"), "-out", file("untrusted.pem"),
                    "-days", "2", "-subj", "/CN=localhost", "-addext",
                    "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    }

    bool ok() const { return m_ok; }
    QString caFile() const { return file("ca.pem"); }
    QString serverCertificate() const { return file("server.pem"); }
    QString serverKey() const { return file("server.key"); }
    QString untrustedCertificate() const { return file("untrusted.pem"); }
    QString untrustedKey() const { return file("untrusted.key"); }

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }
    bool write(const QString& name, const QByteArray& text) const {
        QFile out(file(name));
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    }
    static bool run(const QStringList& arguments) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        // Failing to finish within 30 s, crashing or a non-zero exit code all count as failure.
        return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
               openssl.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
};
