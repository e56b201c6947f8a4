/*
 * Runs a throwaway PostgreSQL server for the tests, one per process through instance(). The
 * constructor finds the newest installed server programs and makes a temporary folder. When
 * running as root, it hands that folder to the user nobody and runs every tool through setpriv. It
 * then runs initdb, adds a password rule to pg_hba.conf, starts the server and creates a role that
 * signs in with a password. Any failed step stops the constructor with a message in m_error and
 * leaves m_running false. The address functions point clients at the server's socket folder, and
 * the destructor stops the server when the process exits.
 */
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The socket goes in the temporary folder and TCP is switched off, so the fixed port clashes with
// no server outside it.
constexpr int kPort = 5432; // the socket is in a private folder: no other server shares it
const char* const kUser = "tavrin";
const char* const kPasswordUser = "tavrin_pw";
const char* const kPassword = "workshop-secret";

// The server programs of the newest PostgreSQL installed.
QString serverBinDir() {
    // Folder names are sorted as numbers, newest first: with 15 and 16 installed, 16 is tried
    // first. The first one with an initdb wins, and an empty result is reported by the
    // constructor.
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString bin = lib.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return QString();
}
} // namespace

PostgresServer& PostgresServer::instance() {
    // A function-local static is built on first use and destroyed at program exit.
    static PostgresServer server;
    return server;
}

PostgresServer::PostgresServer() : m_dir(QDir::tempPath() + QStringLiteral("/tavrin-pg-XXXXXX")) {
    m_bin = serverBinDir();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("No PostgreSQL server programs under /usr/lib/postgresql "
                                 "(scripts/setup.sh installs the postgresql package).");
        return;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("Cannot make a temporary folder for the server.");
        return;
    }
    m_data = m_dir.filePath(QStringLiteral("data"));
    // PostgreSQL refuses to run as root, so every tool then runs as nobody, which must own the
    // folder.
    m_asNobody = geteuid() == 0;
    if (m_asNobody) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody ||
            chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid)) {
            m_error = QStringLiteral("Cannot hand the server's folder to the user nobody.");
            return;
        }
    }
    // Trust authentication lets the default user connect without a password; --no-sync and C
    // locale keep setup quick.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QString::fromLatin1(kUser),
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             120000))
        return;
    {
        // The password user signs in with its password; everyone else is trusted.
        QFile hba(m_data + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("Cannot read the server's pg_hba.conf.");
            return;
        }
        const QByteArray rules = hba.readAll();
        hba.close();
        // The new rule is written before the existing ones because pg_hba.conf uses the first
        // matching line.
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            hba.write(QByteArray("local all ") + kPasswordUser + " scram-sha-256\n" + rules) < 0) {
            m_error = QStringLiteral("Cannot write the server's pg_hba.conf.");
            return;
        }
    }
    if (!start())
        return;
    // The role is created over the socket as the trusted default user; it needs a running server,
    // hence after start().
    if (!run(QStringLiteral("psql"),
             {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(kPort),
              QStringLiteral("-U"), QString::fromLatin1(kUser), QStringLiteral("-d"),
              QStringLiteral("postgres"), QStringLiteral("-c"),
              QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB PASSWORD '%2'")
                  .arg(QString::fromLatin1(kPasswordUser), QString::fromLatin1(kPassword))},
             30000))
        return;
    // Set only after every step succeeds; the destructor stops the server only then.
    m_running = true;
}

bool PostgresServer::start() {
    // Durability settings are off for speed, since the data is thrown away.
    const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off "
                                           "-c full_page_writes=off -c synchronous_commit=off")
                                .arg(m_dir.path())
                                .arg(kPort);
    // -w waits up to 60 seconds for the server to be ready. On failure the server log is appended
    // to the message run already set.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), m_data, QStringLiteral("-l"),
              m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
              QStringLiteral("start")},
             90000)) {
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        if (log.open(QIODevice::ReadOnly))
            m_error += QLatin1Char('\n') + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    return true;
}

bool PostgresServer::stopImmediately() {
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("immediate"),
                QStringLiteral("-w"), QStringLiteral("stop")},
               60000);
}

QString PostgresServer::passwordUser() {
    return QString::fromLatin1(kPasswordUser);
}

QString PostgresServer::passwordOfPasswordUser() {
    return QString::fromLatin1(kPassword);
}

PostgresServer::~PostgresServer() {
    // This runs during static destruction, after the application object is gone, so a plain
    // std::system call replaces QProcess. A failure is only printed.
    if (!m_running)
        return;
    // At exit, after the application object is gone: a plain child process.
    const QString command =
        QStringLiteral("%1'%2/pg_ctl' -D '%3' -m immediate -w stop >/dev/null 2>&1")
            .arg(m_asNobody ? QStringLiteral("setpriv --reuid=nobody --regid=nogroup "
                                             "--clear-groups -- ")
                            : QString(),
                 m_bin, m_data);
    if (std::system(QFile::encodeName(command).constData()) != 0)
        std::fprintf(stderr, "The test server in %s did not stop.\n",
                     QFile::encodeName(m_dir.path()).constData());
}

// Output is merged so that a failure message includes everything the tool printed. Success needs a
// start within 10 seconds, a finish within timeoutMs, a normal exit and code 0. A tool still
// running after a timeout is killed.
bool PostgresServer::run(const QString& tool, const QStringList& arguments, int timeoutMs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir.path());
    const QString program = m_bin + QLatin1Char('/') + tool;
    if (m_asNobody)
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                    arguments);
    else
        p.start(program, arguments);
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(timeoutMs);
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    m_error = QStringLiteral("%1 failed (%2): %3")
                  .arg(tool, p.errorString(), QString::fromLocal8Bit(p.readAll()));
    if (!finished)
        p.kill();
    return false;
}

// Each call gives a new database name from the process id and a counter: process 4321's second
// call names tavrin_test_4321_2. An empty user means the default trusted user.
QString PostgresServer::newDatabaseAddress(const QString& user) {
    return QStringLiteral("postgresql:///tavrin_test_%1_%2?host=%3&port=%4&user=%5")
        .arg(QCoreApplication::applicationPid())
        .arg(++m_databases)
        .arg(m_dir.path())
        .arg(kPort)
        .arg(user.isEmpty() ? QString::fromLatin1(kUser) : user);
}

// Addresses the built-in postgres database as the default user.
QString PostgresServer::adminAddress() const {
    return QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=%3")
        .arg(m_dir.path())
        .arg(kPort)
        .arg(QString::fromLatin1(kUser));
}
