/*
 * Finds clients, vehicles, quotes and insurers that match typed text, up to m_perGroup of each,
 * and describes each one in a single line. Find splits the text into words. FindKeys turns the
 * words into record keys, with ILIKE on a server connection and otherwise the trigram index plus
 * LIKE for short words. Describe reads display fields for those keys and keeps their order. A
 * typed whole number also puts the quote with that number first.
 */
#include "database/RecordSearch.h"

#include "database/Connection.h"
#include "database/Database.h"
#include "database/SearchIndex.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The trigram index finds words of three characters or more; shorter ones are compared
// row by row.
constexpr int kIndexedLength = 3;

// The words to look for: a typed phone number is one word of its digits.
QStringList wordsOf(const QString& typed) {
    const QString t = typed.simplified();
    if (t.isEmpty())
        return {};
    // Only digits, spaces and ( ) + . / - qualify: "(02) 123-45" becomes the one word "0212345",
    // so a number is found however it was spaced.
    static const QRegularExpression phone(QStringLiteral("^[0-9 ()+./-]+$"));
    if (phone.match(t).hasMatch()) {
        QString digits;
        for (const QChar ch : t)
            if (ch.isDigit())
                digits.append(ch);
        // Text made only of these signs, such as "--", has no digits and falls through to ordinary
        // words.
        if (!digits.isEmpty())
            return {digits};
    }
    // simplified() has left single spaces, so the split yields no empty words.
    return t.split(QLatin1Char(' '));
}

QString likePattern(const QString& word) {
    QString escaped = word;
    // The backslash is escaped first, so the escapes added for % and _ are not doubled; the
    // pattern matches the word anywhere in the text.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString phrase(const QString& word) {
    QString quoted = word;
    // Doubling the quotes makes the word one quoted phrase for MATCH, so operator words or signs
    // inside it are matched as text.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString marks(qsizetype count) {
    QStringList m;
    for (qsizetype i = 0; i < count; ++i)
        m.append(QStringLiteral("?"));
    return m.join(QStringLiteral(", "));
}

QString person(const QString& last, const QString& first) {
    // When one part is missing, the other stands alone without the comma.
    if (last.isEmpty() || first.isEmpty())
        return last + first;
    return last + QStringLiteral(", ") + first;
}

// Parts that are not empty, joined.
QString joinedLine(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept.append(p.trimmed());
    return kept.join(QStringLiteral(" \u2014 "));
}

} // namespace

QString RecordSearch::GroupCaption(SearchMatch::Kind kind) {
    switch (kind) {
    case SearchMatch::Kind::Client:
        return QStringLiteral("Clients");
    case SearchMatch::Kind::Vehicle:
        return QStringLiteral("Vehicles");
    case SearchMatch::Kind::Quote:
        return QStringLiteral("Quotes");
    case SearchMatch::Kind::Insurer:
        return QStringLiteral("Insurers");
    }
    return QString();
}

QList<SearchMatch> RecordSearch::Find(const QString& typed) const {
    const QStringList words = wordsOf(typed);
    // An empty search, or a limit of zero or less, finds nothing.
    if (words.isEmpty() || m_perGroup <= 0)
        return {};
    QList<SearchMatch> found;
    for (const SearchMatch::Kind kind : {SearchMatch::Kind::Client, SearchMatch::Kind::Vehicle,
                                         SearchMatch::Kind::Quote, SearchMatch::Kind::Insurer}) {
        QList<qint64> keys = FindKeys(kind, words);
        if (kind == SearchMatch::Kind::Quote) {
            // A whole number of up to nine digits is also tried as a quote number; when such a
            // quote exists it is moved to the front, appearing once, and the list is cut back to
            // m_perGroup.
            static const QRegularExpression number(QStringLiteral("^\\d{1,9}$"));
            const QString t = typed.trimmed();
            if (number.match(t).hasMatch()) {
                const qint64 id = t.toLongLong();
                Statement exact = m_db.connection()->prepare(
                    QStringLiteral("SELECT \"QuoteID\" FROM \"Quote\" WHERE \"QuoteID\" = ?"));
                exact.bindAll({id});
                if (exact.step()) {
                    keys.removeAll(id);
                    keys.prepend(id);
                    keys = keys.mid(0, m_perGroup);
                }
            }
        }
        // Groups are appended in a fixed order: clients, vehicles, quotes, insurers.
        found += Describe(kind, keys);
    }
    return found;
}

QList<qint64> RecordSearch::FindKeys(SearchMatch::Kind kind, const QStringList& words) const {
    const int k = int(kind);
    Connection& c = *m_db.connection();
    QStringList conditions;
    QVariantList values;
    if (c.isServer()) {
        // Every word somewhere in the record's text, in any case.
        const QString text = SearchIndex::Words(k, QStringLiteral("r"), true);
        for (const QString& word : words) {
            // For a vehicle, a word may match its own text or the make and model of its type, so
            // the word's pattern is bound twice, once for each ILIKE.
            if (kind == SearchMatch::Kind::Vehicle) {
                // The make and model are those of the vehicle's type.
                conditions.append(
                    QStringLiteral("((%1) ILIKE ? OR r.\"VehicleTypeID\" IN (SELECT "
                                   "t.\"VehicleTypeID\" FROM \"VehicleType\" t "
                                   "WHERE (%2) ILIKE ?))")
                        .arg(text, SearchIndex::TypeWords(QStringLiteral("t"), true)));
                values.append(likePattern(word));
            } else {
                conditions.append(QStringLiteral("(%1) ILIKE ?").arg(text));
            }
            values.append(likePattern(word));
        }
        // Every word must match (AND); keys come in ascending order, at most m_perGroup of them.
        Statement s = c.prepare(QStringLiteral("SELECT r.\"%1\" FROM \"%2\" r WHERE %3 ORDER BY "
                                               "r.\"%1\" LIMIT %4")
                                    .arg(SearchIndex::Key(k), SearchIndex::Table(k),
                                         conditions.join(QStringLiteral(" AND ")))
                                    .arg(m_perGroup));
        s.bindAll(values);
        QList<qint64> keys;
        while (s.step())
            keys.append(s.read(0, FieldType::Long).toLongLong());
        return keys;
    }
    const QString index = SearchIndex::Index(k);
    QStringList indexed;
    for (const QString& word : words) {
        // Words of three or more characters go into one MATCH query as quoted phrases joined by
        // spaces, so all of them must appear; shorter words get a LIKE on the words column. "ab
        // smith" gives MATCH '"smith"' AND words LIKE '%ab%'.
        if (word.size() >= kIndexedLength) {
            indexed.append(phrase(word));
        } else {
            conditions.append(QStringLiteral("words LIKE ? ESCAPE '\\'"));
            values.append(likePattern(word));
        }
    }
    if (!indexed.isEmpty()) {
        // The MATCH condition and its value are both put first, keeping placeholders and values in
        // the same order.
        conditions.prepend(QStringLiteral("%1 MATCH ?").arg(index));
        values.prepend(indexed.join(QLatin1Char(' ')));
    }
    Statement s = c.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT %3")
                                .arg(index, conditions.join(QStringLiteral(" AND ")))
                                .arg(m_perGroup));
    s.bindAll(values);
    QList<qint64> keys;
    while (s.step())
        keys.append(s.integer(0));
    return keys;
}

QList<SearchMatch> RecordSearch::Describe(SearchMatch::Kind kind, const QList<qint64>& keys) const {
    if (keys.isEmpty())
        return {};
    // Plain SQL with quoted names: the same text serves either engine.
    QString sql;
    switch (kind) {
    case SearchMatch::Kind::Client:
        sql = QStringLiteral("SELECT \"ClientID\", \"ContactLastName\", \"ContactFirstName\", "
                             "\"PhoneNumber\" FROM \"Client\" WHERE \"ClientID\" IN (%1)");
        break;
    case SearchMatch::Kind::Vehicle:
        sql = QStringLiteral("SELECT v.\"VehicleID\", v.\"Plate\", t.\"Make\", t.\"Model\", "
                             "v.\"Chassis\" FROM \"Vehicle\" v LEFT JOIN \"VehicleType\" t ON "
                             "v.\"VehicleTypeID\" = t.\"VehicleTypeID\" WHERE v.\"VehicleID\" IN "
                             "(%1)");
        break;
    case SearchMatch::Kind::Quote:
        sql = QStringLiteral("SELECT q.\"QuoteID\", c.\"ContactLastName\", "
                             "c.\"ContactFirstName\", v.\"Plate\", q.\"ClaimNo\", "
                             "q.\"Assessor\" FROM \"Quote\" q LEFT JOIN \"Vehicle\" v ON "
                             "q.\"VehicleID\" = v.\"VehicleID\" LEFT JOIN \"Client\" c ON "
                             "v.\"ClientID\" = c.\"ClientID\" WHERE q.\"QuoteID\" IN (%1)");
        break;
    case SearchMatch::Kind::Insurer:
        sql = QStringLiteral("SELECT \"InsurerID\", \"Name\" FROM \"Insurer\" WHERE "
                             "\"InsurerID\" IN (%1)");
        break;
    }
    QVariantList values;
    for (const qint64 key : keys)
        values.append(key);
    // One placeholder per key: three keys give IN (?, ?, ?).
    Statement rows = m_db.connection()->prepare(sql.arg(marks(keys.size())));
    rows.bindAll(values);
    auto text = [&rows](int column) { return rows.read(column, FieldType::Text).toString(); };
    QHash<qint64, QString> texts;
    while (rows.step()) {
        QString line;
        switch (kind) {
        case SearchMatch::Kind::Client:
            line = joinedLine({person(text(1), text(2)), text(3)});
            break;
        case SearchMatch::Kind::Vehicle:
            // The plate, then make and model, then chassis; the parts are trimmed, so a missing
            // make leaves just the model.
            line = joinedLine({text(1), text(2) + QLatin1Char(' ') + text(3), text(4)});
            break;
        case SearchMatch::Kind::Quote:
            line = joinedLine(
                {QStringLiteral("Quote ") + text(0), person(text(1), text(2)), text(3),
                 text(4).isEmpty() ? QString() : QStringLiteral("Claim ") + text(4), text(5)});
            break;
        case SearchMatch::Kind::Insurer:
            line = text(1);
            break;
        }
        texts.insert(rows.read(0, FieldType::Long).toLongLong(), line);
    }
    QList<SearchMatch> matches;
    // Rows come back in any order; walking `keys` restores the order that FindKeys and Find chose,
    // and a key with no row is dropped.
    for (const qint64 key : keys)
        if (texts.contains(key))
            matches.append({kind, key, texts.value(key)});
    return matches;
}
