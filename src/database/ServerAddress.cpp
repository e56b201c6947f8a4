#include "database/ServerAddress.h"

#include <QUrl>
#include <QUrlQuery>

namespace {
QString encoded(const QString& part) {
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

bool isSocketFolder(const QString& host) {
    return host.startsWith(QLatin1Char('/'));
}
} // namespace

QStringList ServerAddress::sslModes() {
    return {QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
            QStringLiteral("verify-full")};
}

QString ServerAddress::defaultSslMode(const QString& host) {
    const QString h = host.trimmed().toLower();
    const bool here = h.isEmpty() || isSocketFolder(h) || h == QLatin1String("localhost") ||
                      h == QLatin1String("127.0.0.1") || h == QLatin1String("::1");
    return here ? QStringLiteral("prefer") : QStringLiteral("require");
}

std::optional<ServerAddress> ServerAddress::parse(const QString& text) {
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) &&
        !t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QUrlQuery query(url);
    auto item = [&](const char* key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    ServerAddress a;
    a.host = url.host(QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("host")))
        a.host = item("host");
    // A port item such as "abc" reads as 0 and makes parse fail below.
    a.port = url.port(kDefaultPort);
    if (query.hasQueryItem(QStringLiteral("port")))
        a.port = item("port").toInt();
    a.user = url.userName(QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("user")))
        a.user = item("user");
    // The path "/quotes" gives the database "quotes".
    a.database = url.path(QUrl::FullyDecoded).mid(1);
    if (query.hasQueryItem(QStringLiteral("dbname")))
        a.database = item("dbname");
    a.sslMode = item("sslmode");
    if (a.database.isEmpty() || a.port <= 0 || a.port > 65535)
        return std::nullopt;
    return a;
}

QString ServerAddress::toString() const {
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        s += encoded(user) + QLatin1Char('@');
    QStringList query;
    if (isSocketFolder(host)) {
        query << QStringLiteral("host=") + encoded(host);
    } else if (host.contains(QLatin1Char(':'))) {
        // An IPv6 literal goes in brackets unencoded, because percent-encoding would turn its
        // colons into %3A.
        s += QLatin1Char('[') + host + QLatin1Char(']');
    } else {
        s += encoded(host);
    }
    if (isSocketFolder(host))
        query << QStringLiteral("port=") + QString::number(port);
    else
        s += QLatin1Char(':') + QString::number(port);
    s += QLatin1Char('/') + encoded(database);
    if (!sslMode.isEmpty())
        query << QStringLiteral("sslmode=") + encoded(sslMode);
    if (!query.isEmpty())
        s += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return s;
}

QString ServerAddress::withPassword(const QString& password) const {
    const QString s = toString();
    if (password.isEmpty())
        return s;
    // The password joins an existing query with '&' or starts one with '?'.
    return s + (s.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("password=") + encoded(password);
}
