/*
 * Turns dialect SQL text into a flat token list and reads the body of #...# date literals into day
 * counts. tokenize first rejects input that is too long or that holds control characters other
 * than whitespace. It then scans left to right and picks the token kind from the first character
 * of each token. Every syntax failure throws one RuntimeError number whose message quotes the
 * whole input. parseDate serves the #date# literals here and is also called to turn text into
 * dates.
 */
#include "database/SqlTokenizer.h"

#include "core/RuntimeError.h"
#include "database/SqlError.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Source name attached to every RuntimeError thrown from this file.
const QString kSource = QStringLiteral("Tavrin database engine");

// Every tokenizer syntax error shares one error number and embeds the full SQL text, not just the
// offending part.
[[noreturn]] void fail(const QString& sql, const QString& what) {
    throw RuntimeError(SqlError::SyntaxInExpression,
                       QStringLiteral("Syntax error (%1) in query expression '%2'.").arg(what, sql),
                       kSource);
}

// Names may start with any Unicode letter or an underscore; digits are allowed only after the
// first character.
bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}
// Only ASCII digits count, so digits of other scripts (which QChar::isDigit accepts) end a number
// instead of extending it.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Years of one or two digits pivot at 30: 29 becomes 2029, 30 becomes 1930, 5 becomes 2005. Years
// of three or more digits are kept as written.
int expandYear(int year, int digits) {
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

} // namespace

std::optional<double> SqlTokenizer::parseDate(const QString& text) {
    // Groups: 1, 3 and 4 are the three date fields, 2 is the separator (the backreference forces
    // both separators to match, so 1/2-2000 fails), 5 to 7 are hour, minute and optional second,
    // and 8 is AM/PM. The expression is static so it is compiled once.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(\\d{1,4})([-/])(\\d{1,2})\\2(\\d{1,4}))?\\s*"
                       "(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    const auto m = re.match(text);
    // At least a date or a time must be present, so a blank or empty body yields nothing.
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(5) == 0))
        return std::nullopt;
    double days = 0;
    if (m.capturedLength(1) > 0) {
        int year, month, day;
        // A four-digit first field means year-first order, in which the day may have at most two
        // digits.
        if (m.capturedLength(1) == 4) { // y-m-d
            year = m.captured(1).toInt();
            month = m.captured(3).toInt();
            day = m.captured(4).toInt();
            if (m.capturedLength(4) > 2)
                return std::nullopt;
        } else { // m/d/y
            month = m.captured(1).toInt();
            day = m.captured(3).toInt();
            // In month-first order a three-digit year is refused; one, two or four digits are
            // accepted.
            if (m.capturedLength(4) == 3)
                return std::nullopt;
            year = expandYear(m.captured(4).toInt(), m.capturedLength(4));
        }
        const QDate date(year, month, day);
        // QDate refuses impossible days such as 2/30/2000. Years below 100 are refused as well,
        // which catches a year-first literal such as 0099-01-01.
        if (!date.isValid() || year < 100)
            return std::nullopt;
        // The date is counted in days from 1899-12-30, so 1900-01-01 gives 2 and 1899-12-29 gives
        // -1.
        days = double(QDate(1899, 12, 30).daysTo(date));
    }
    if (m.capturedLength(5) > 0) {
        int hour = m.captured(5).toInt();
        const int minute = m.captured(6).toInt();
        const int second = m.captured(7).toInt();
        // With AM/PM the hour must be 1 to 12. 12 AM maps to 0, 12 PM stays 12, and 1 PM becomes
        // 13.
        if (m.capturedLength(8) > 0) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            const bool pm = m.captured(8).at(0).toUpper() == u'P';
            hour = hour % 12 + (pm ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
        // The time adds a fraction of a day, so 12:00 alone gives 0.5. Before the epoch the
        // fraction is subtracted, so -1 at 6:00 gives -1.25 and keeps the day part in the integer.
        days = days < 0 ? days - fraction : days + fraction;
    }
    return days;
}

QList<SqlToken> SqlTokenizer::tokenize(const QString& sql) {
    // The length is checked before any scanning, so an oversized input fails fast with the
    // too-complex number instead of a syntax error.
    if (sql.size() > kMaxInputLength)
        throw RuntimeError(SqlError::TooComplex,
                           QStringLiteral("Query is too long (%1 characters; at most %2).")
                               .arg(sql.size())
                               .arg(kMaxInputLength),
                           kSource);
    // Control characters other than tab, newline, CR, FF and VT are refused anywhere in the input,
    // including inside quotes, and the reported position is one-based.
    for (int k = 0; k < sql.size(); ++k) {
        const char16_t c = sql[k].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f' && c != u'\v')
            fail(sql, QStringLiteral("invalid character at position %1").arg(k + 1));
    }
    QList<SqlToken> tokens;
    const int n = int(sql.size());
    int i = 0;
    while (true) {
        while (i < n && (sql[i].isSpace()))
            ++i;
        SqlToken t;
        t.position = i;
        // Exactly one End token is appended, at the input's end, so the returned list is never
        // empty.
        if (i >= n) {
            tokens.append(t);
            return tokens;
        }
        const QChar c = sql[i];
        if (isNameStart(c)) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            t.type = SqlToken::Type::Name;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == u'[') {
            // A bracketed name runs to the first ']' with no escape. A blank name or one that
            // contains '[' is refused, and the token text excludes the brackets.
            const int close = int(sql.indexOf(u']', i + 1));
            if (close < 0)
                fail(sql, QStringLiteral("missing ']'"));
            t.type = SqlToken::Type::Bracketed;
            t.text = sql.mid(i + 1, close - i - 1);
            if (t.text.trimmed().isEmpty() || t.text.contains(u'['))
                fail(sql, QStringLiteral("invalid bracketed name"));
            i = close + 1;
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(sql[i + 1]))) {
            int j = i;
            while (j < n && isDigit(sql[j]))
                ++j;
            if (j < n && sql[j] == u'.') {
                ++j;
                while (j < n && isDigit(sql[j]))
                    ++j;
            }
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                int k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < n && isDigit(sql[k])) {
                    while (k < n && isDigit(sql[k]))
                        ++k;
                    j = k;
                }
            }
            if (j < n && isNameStart(sql[j]))
                fail(sql, QStringLiteral("invalid number"));
            t.type = SqlToken::Type::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += sql[j++];
            }
            if (!closed)
                fail(sql, QStringLiteral("missing closing quote"));
            t.type = SqlToken::Type::String;
            t.text = value;
            i = j;
        } else if (c == u'#') {
            // The raw body between the hashes stays in the token text, and its parsed day count
            // goes into the date field.
            const int close = int(sql.indexOf(u'#', i + 1));
            if (close < 0)
                fail(sql, QStringLiteral("missing '#' after date"));
            const QString body = sql.mid(i + 1, close - i - 1);
            const auto days = parseDate(body);
            if (!days)
                fail(sql, QStringLiteral("invalid date '#%1#'").arg(body));
            t.type = SqlToken::Type::Date;
            t.text = body;
            t.date = *days;
            i = close + 1;
        } else {
            // Two-character operators are tried first so that "<=" is not split into "<" and "=".
            // "!=" is recognised only to report it by name.
            static const char* const twoChar[] = {"<>", "<=", ">=", "!="};
            t.type = SqlToken::Type::Symbol;
            for (const char* s : twoChar) {
                if (sql.mid(i, 2) == QLatin1String(s)) {
                    t.text = QString::fromLatin1(s);
                    break;
                }
            }
            if (t.text == QLatin1String("!="))
                fail(sql, QStringLiteral("unknown operator '!='"));
            if (t.text.isEmpty()) {
                if (!QStringLiteral("=<>+-*/\\&(),.;^!?").contains(c))
                    fail(sql, QStringLiteral("unexpected character '%1'").arg(c));
                t.text = c;
            }
            // The position advances by the symbol's length, 1 or 2.
            i += int(t.text.size());
        }
        tokens.append(t);
    }
}
