/*
 * Registers SQLite scalar functions named jet_* that give SQL statements the dialect's text,
 * number, date, LIKE and quote-line functions. Dates travel as a double count of days from
 * 1899-12-30, with the time of day as the fraction. fromDays and toDays convert between that count
 * and QDateTime, and dateArg also reads numbers and several text layouts. Most functions return
 * Null when a required argument is Null and report bad arguments through sqlite3_result_error.
 * LIKE patterns are compiled into tokens and cached per statement through SQLite auxdata, and the
 * text and concatenation functions read plain values in place instead of through a QString.
 */
#include "database/DialectFunctions.h"

#include "core/Clock.h"
#include "core/Currency.h"
#include "core/LineFormula.h"
#include "database/SqlTokenizer.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QDate kEpoch(1899, 12, 30);

QString textArg(sqlite3_value* v) {
    // Reads the value as UTF-16; the byte count halved is the length in QChar units. A Null value
    // gives a null pointer and so a null QString.
    const auto* p = reinterpret_cast<const char16_t*>(sqlite3_value_text16(v));
    return p ? QString::fromUtf16(p, sqlite3_value_bytes16(v) / 2) : QString();
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultText(sqlite3_context* ctx, const QString& s) {
    // SQLITE_TRANSIENT makes SQLite copy the text, because the QString's buffer is gone once the
    // caller returns; the length is given in bytes, two per QChar.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// Days since 1899-12-30 as the engine counts them: the fraction is the time of day, also for
// days before the epoch.
QDateTime fromDays(double days) {
    // The negated comparison also sends NaN to the invalid QDateTime.
    if (!(std::fabs(days) < 1e8)) // no date; its day count would not fit an integer
        return QDateTime();
    const double whole = std::trunc(days);
    // The magnitude of the fraction is the time even below the epoch: -1.25 is one day back,
    // 1899-12-29, at 06:00.
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    qint64 day = qint64(whole);
    // Rounding to whole seconds can reach 86400 (0.9999999 of a day rounds to 86400 s); this
    // becomes 00:00 of the next day count away from the epoch.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += days < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(day), QTime(0, 0).addSecs(int(seconds)));
}

double toDays(const QDateTime& dt) {
    const double day = double(kEpoch.daysTo(dt.date()));
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Mirrors fromDays: below the epoch the time is subtracted, so 1899-12-29 06:00 gives -1 -
    // 0.25 = -1.25.
    return day < 0 ? day - fraction : day + fraction;
}

std::optional<double> dateArg(sqlite3_value* v) {
    // Numbers are taken as day counts directly. Text goes to the tokenizer's date parser first,
    // then to day-first slash and dash layouts, then to ISO date-time. Anything else, including
    // blobs and Null, gives no date.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        const QString t = textArg(v).trimmed();
        if (const auto d = SqlTokenizer::parseDate(t))
            return d;
        for (const char* f : {"d/M/yyyy", "d/M/yyyy h:mm:ss", "d-M-yyyy", "yyyy-MM-ddTHH:mm:ss"}) {
            const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid())
                return toDays(dt);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString numberText(double v) {
    // Whole numbers below 1e15 print without a point or an exponent, so 3.0 gives "3"; other
    // values use 15 significant digits.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    default:
        return textArg(v);
    }
}

QString currencyText(sqlite3_value* v) {
    // A float is rounded to the nearest raw unit. After that, trailing zeros are removed and then
    // a bare point, so text such as 1.2500 becomes 1.25 and 3.0000 becomes 3.
    const qint64 raw = sqlite3_value_type(v) == SQLITE_INTEGER
                           ? sqlite3_value_int64(v)
                           : std::llround(sqlite3_value_double(v));
    QString s = Currency::fromRaw(raw).toString();
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// Full English names; the three-letter forms used by mmm and ddd are their first three letters.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                             "Friday", "Saturday", "Sunday"};

// A date/time through a user format: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss
// AM/PM am/pm A/P, "quoted" and \escaped literals; m right after h is minutes.
QString formatDate(const QDateTime& dt, const QString& fmt) {
    QString out;
    const int n = int(fmt.size());
    // Only the h branch sets afterHour. Literal, quoted, escaped and AM/PM text all continue past
    // the reset, so in "h:mm" the mm is minutes, but a date token in between clears it.
    bool afterHour = false;
    // The twelve-hour clock applies to the whole format when AM/PM or A/P appears anywhere in it.
    const bool twelveHour = fmt.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                            fmt.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    // Length of the run of one letter from i, ignoring case; for "Dddd" starting at 0 it is 4.
    auto run = [&](int i, QChar c) {
        int j = i;
        while (j < n && fmt[j].toLower() == c)
            ++j;
        return j - i;
    };
    const QDate d = dt.date();
    const QTime t = dt.time();
    for (int i = 0; i < n;) {
        const QChar c = fmt[i];
        const QChar lc = c.toLower();
        if (c == u'"') {
            // An unclosed quote takes the rest of the format as literal text.
            const int close = int(fmt.indexOf(u'"', i + 1));
            const int end = close < 0 ? n : close;
            out += fmt.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < n) {
            out += fmt[i + 1];
            i += 2;
            continue;
        }
        if (fmt.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            const QString s = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            // The case of the marker's first letter sets the output case: AM/PM gives "PM", am/pm
            // gives "pm".
            out += fmt[i].isUpper() ? s : s.toLower();
            i += 5;
            continue;
        }
        if (fmt.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const QString s = t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += fmt[i].isUpper() ? s : s.toLower();
            i += 3;
            continue;
        }
        const int len = run(i, lc);
        if (lc == u'd') {
            if (len == 1)
                out += QString::number(d.day());
            else if (len == 2)
                out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            else if (len == 3)
                out += QString::fromLatin1(kDays[d.dayOfWeek() - 1]).left(3);
            else
                out += QString::fromLatin1(kDays[d.dayOfWeek() - 1]);
            // A run longer than four uses only four letters, so "ddddd" gives the day name
            // followed by the day number.
            i += std::min(len, 4);
        } else if (lc == u'm' && afterHour && len <= 2) {
            out += len == 1 ? QString::number(t.minute())
                            : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            i += len;
        } else if (lc == u'm') {
            if (len == 1)
                out += QString::number(d.month());
            else if (len == 2)
                out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            else if (len == 3)
                out += QString::fromLatin1(kMonths[d.month() - 1]).left(3);
            else
                out += QString::fromLatin1(kMonths[d.month() - 1]);
            i += std::min(len, 4);
        } else if (lc == u'y') {
            // "yyyy" is the four-digit year, "yy" its last two digits, and a lone "y" the day of
            // the year; "yyy" therefore reads as yy followed by y.
            if (len >= 4) {
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
                i += 4;
            } else if (len >= 2) {
                out += QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
                i += 2;
            } else {
                out += QString::number(d.dayOfYear());
                i += 1;
            }
        } else if (lc == u'h') {
            int hour = t.hour();
            // In twelve-hour mode 0 and 12 both show as 12: 13:05 shows hour 1 and 00:30 shows
            // hour 12.
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += len == 1 ? QString::number(hour)
                            : QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
            i += std::min(len, 2);
            afterHour = true;
            // The continue skips the reset below, so a following m or mm is read as minutes.
            continue;
        } else if (lc == u'n' || lc == u's') {
            const int v = lc == u'n' ? t.minute() : t.second();
            out += len == 1 ? QString::number(v)
                            : QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
            i += std::min(len, 2);
        } else if (lc == u'q') {
            // Quarter from the month: November gives (11 - 1) / 3 + 1 = 4.
            out += QString::number((d.month() - 1) / 3 + 1);
            i += 1;
        } else if (lc == u'w') {
            if (len >= 2) {
                // "ww" is QDate's ISO week number. A single "w" maps Qt's Monday = 1 to Sunday = 7
                // onto Sunday = 1 to Saturday = 7.
                out += QString::number(d.weekNumber());
                i += 2;
            } else {
                out += QString::number(d.dayOfWeek() % 7 + 1);
                i += 1;
            }
        } else {
            // Other characters are copied unchanged, and continuing leaves afterHour as it was.
            out += c;
            ++i;
            continue;
        }
        afterHour = false;
    }
    return out;
}

QString generalDate(double days) {
    // At day 0 with a time, only the time is shown; a whole day count shows only the date;
    // anything else shows both. So 0.5 gives "12:00:00 PM".
    const QDateTime dt = fromDays(days);
    const bool hasTime = days != std::trunc(days);
    if (std::trunc(days) == 0 && hasTime)
        return formatDate(dt, QStringLiteral("h:nn:ss AM/PM"));
    if (!hasTime)
        return formatDate(dt, QStringLiteral("dd/mm/yyyy"));
    return formatDate(dt, QStringLiteral("dd/mm/yyyy h:nn:ss AM/PM"));
}

// A number through a user format: sections "positive;negative;zero", 0 and # digits, '.'
// decimals, ',' grouping, '%' percent; other characters and "quoted" text are literal.
QString formatNumber(double value, const QString& fmt) {
    // Splits on semicolons outside quotes; the quote marks stay in each section for the parser
    // below.
    QStringList sections;
    {
        QString cur;
        bool quoted = false;
        for (QChar c : fmt) {
            if (c == u'"')
                quoted = !quoted;
            if (c == u';' && !quoted) {
                sections.append(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        sections.append(cur);
    }
    QString section = sections[0];
    bool sign = value < 0;
    // A negative value with its own non-empty section uses that section and drops the minus sign,
    // so the section's own text supplies any sign, as with "($#,##0.00)". Zero with a non-empty
    // third section uses that one. Otherwise the first section is used and the minus goes in
    // front.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
        value = -value;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    value = std::fabs(value);
    QString prefix, suffix;
    int intZeros = 0, decZeros = 0, decHashes = 0;
    bool grouping = false, inDecimals = false, seenDigit = false, percent = false;
    // Placeholders are counted, not placed. Literals before the first digit, point or grouping
    // comma form the prefix; all later literals form the suffix; placeholders after the suffix has
    // begun are ignored. So "$#,##0.00 USD" gives prefix "$", one integer zero, grouping, two
    // decimal zeros and suffix " USD".
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        if (c == u'"') {
            const int close = int(section.indexOf(u'"', i + 1));
            const int end = close < 0 ? int(section.size()) : close;
            literal = section.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal = section[++i];
        } else if (c == u'0' || c == u'#') {
            seenDigit = true;
            if (!suffix.isEmpty())
                continue;
            // In the decimals a 0 counts as required only until the first #; a 0 after that counts
            // as a #. So ".0#0" has one required place and two optional ones.
            if (inDecimals)
                (c == u'0' && decHashes == 0 ? decZeros : decHashes)++;
            else if (c == u'0')
                ++intZeros;
            continue;
        } else if (c == u'.' && suffix.isEmpty()) {
            inDecimals = true;
            seenDigit = true;
            continue;
        } else if (c == u',' && seenDigit && suffix.isEmpty() && !inDecimals) {
            // A comma means grouping only after a digit placeholder and before the point; anywhere
            // else it is literal.
            grouping = true;
            continue;
        } else {
            if (c == u'%') {
                percent = true;
            }
            literal = c;
        }
        (seenDigit ? suffix : prefix) += literal;
    }
    if (percent)
        value *= 100;
    const int decimals = decZeros + decHashes;
    const double scale = std::pow(10.0, decimals);
    // Rounds half away from zero to the total number of places and prints exactly that many;
    // optional places then drop trailing zeros down to the required count. For example, 2.5 with
    // "0.0#" prints "2.50" and then trims to "2.5".
    const double rounded = std::round(value * scale) / scale;
    QString digits = QString::number(rounded, 'f', decimals);
    QString intPart = digits.section(u'.', 0, 0);
    QString decPart = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
    while (decPart.size() > decZeros && decPart.endsWith(u'0'))
        decPart.chop(1);
    // A zero integer part is dropped when no integer 0 is required, so 0.5 with "#.##" gives ".5".
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(u'0');
    // Commas go in every three digits from the right: 1234567 gets one at 4 and then one at 1,
    // giving 1,234,567.
    if (grouping)
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    QString body = intPart;
    // The point is kept whenever the section had one, even with no digits after it, so 5 with "#."
    // gives "5.".
    if (inDecimals && (decimals > 0 || section.contains(u'.')))
        body += u'.' + decPart;
    // A section with no placeholders prints only its literals, as with a zero section made only of
    // text.
    if (!seenDigit)
        body.clear();
    // A negative value that rounds to zero loses its minus: -0.004 with "0.00" gives "0.00".
    if (sign && rounded == 0)
        sign = false;
    // The minus goes before the prefix, so -1 with "$0.00" gives "-$1.00".
    return (sign ? QStringLiteral("-") : QString()) + prefix + body + suffix;
}

// Pattern of the dialect's LIKE: * any run, ? any character, # any digit, [abc], [a-z], [!...].
struct LikeToken {
    // ch and every range are case folded when compiled, so matching ignores case. A single
    // character in a set is stored as a range from itself to itself.
    enum Kind { Any, One, Digit, Set, Literal } kind;
    QChar ch;
    std::vector<std::pair<QChar, QChar>> ranges;
    bool negated = false;
};

std::optional<std::vector<LikeToken>> compileLike(const QString& pattern) {
    // Gives no tokens for an unclosed '[' or for a range written high to low such as [z-a]; fnLike
    // reports both as invalid patterns. Consecutive '*' collapse into one Any token.
    std::vector<LikeToken> tokens;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        LikeToken t{LikeToken::Literal, c.toCaseFolded(), {}, false};
        if (c == u'*') {
            if (!tokens.empty() && tokens.back().kind == LikeToken::Any)
                continue;
            t.kind = LikeToken::Any;
        } else if (c == u'?') {
            t.kind = LikeToken::One;
        } else if (c == u'#') {
            t.kind = LikeToken::Digit;
        } else if (c == u'[') {
            const int close = int(pattern.indexOf(u']', i + 1));
            if (close < 0)
                return std::nullopt;
            QString body = pattern.mid(i + 1, close - i - 1);
            i = close;
            // A lone "[!]" is not a negation but a set that holds '!'.
            if (body.startsWith(u'!') && body.size() > 1) {
                t.negated = true;
                body.remove(0, 1);
            }
            if (body.isEmpty()) { // "[]" matches nothing of its own
                continue;
            }
            t.kind = LikeToken::Set;
            for (int k = 0; k < body.size(); ++k) {
                // A range needs a character on both sides of the dash, so in "[a-]" the dash is a
                // plain member.
                if (k + 2 < body.size() && body[k + 1] == u'-') {
                    QChar lo = body[k].toCaseFolded(), hi = body[k + 2].toCaseFolded();
                    if (hi < lo)
                        return std::nullopt;
                    t.ranges.push_back({lo, hi});
                    k += 2;
                } else {
                    t.ranges.push_back({body[k].toCaseFolded(), body[k].toCaseFolded()});
                }
            }
        }
        tokens.push_back(t);
    }
    return tokens;
}

bool matchOne(const LikeToken& t, QChar c) {
    switch (t.kind) {
    case LikeToken::One:
        return true;
    case LikeToken::Digit:
        return c.isDigit();
    case LikeToken::Literal:
        return t.ch == c;
    case LikeToken::Set: {
        bool in = false;
        for (const auto& [lo, hi] : t.ranges)
            in = in || (c >= lo && c <= hi);
        // Comparing with negated flips the result for "[!...]" sets.
        return in != t.negated;
    }
    case LikeToken::Any:
        break;
    }
    return false;
}

// Greedy match with backtracking to the last '*': linear in the pattern times the text.
// `at(i)` gives the text's i-th character, case folded.
template <class CharAt> bool likeMatchAt(size_t size, CharAt at, const std::vector<LikeToken>& p) {
    // After a mismatch the last '*' takes one more text character and the pattern resumes just
    // after it; without an earlier '*' the match fails. For example, "a*c" against "abc": '*'
    // first takes nothing, 'b' fails against 'c', then '*' takes 'b' and 'c' matches. Once the
    // text is used up, only '*' may remain in the pattern.
    size_t ti = 0, pi = 0;
    std::optional<size_t> star;
    size_t starText = 0;
    while (ti < size) {
        if (pi < p.size() && p[pi].kind == LikeToken::Any) {
            star = pi++;
            starText = ti;
        } else if (pi < p.size() && matchOne(p[pi], at(ti))) {
            ++pi;
            ++ti;
        } else if (star) {
            pi = *star + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == LikeToken::Any)
        ++pi;
    return pi == p.size();
}

bool likeMatch(const QString& text, const std::vector<LikeToken>& p) {
    // The text is case folded once here; the tokens were folded when they were compiled.
    const QString s = text.toCaseFolded();
    return likeMatchAt(
        size_t(s.size()), [&s](size_t i) { return s[qsizetype(i)]; }, p);
}

struct CompiledLike {
    std::string pattern; // the pattern's bytes, so each row compares without converting it
    std::vector<LikeToken> tokens;
    bool matchesAnything = false; // "*": every non-Null value matches
};

// The value's text when it is plain ASCII text, read in place; nothing otherwise.
std::optional<QLatin1StringView> asciiText(sqlite3_value* v) {
    // Bytes below 0x80 are the same text in UTF-8 and Latin-1, so the bytes can be viewed as they
    // are; any byte at 0x80 or above sends the value the slower way.
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int size = sqlite3_value_bytes(v);
    for (int i = 0; i < size; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return std::nullopt;
    return QLatin1StringView(bytes, size);
}

bool likeValue(sqlite3_value* v, const CompiledLike& like) {
    // "*" skips reading the value; fnLike has already returned Null for a Null value.
    if (like.matchesAnything)
        return true;
    // ASCII text is lowered byte by byte with std::tolower instead of full case folding. Numbers
    // and non-ASCII text go through valueText and QString folding.
    if (const auto ascii = asciiText(v)) {
        const char* bytes = ascii->data();
        return likeMatchAt(
            size_t(ascii->size()),
            [bytes](size_t i) { return QChar(QLatin1Char(char(std::tolower(bytes[i])))); },
            like.tokens);
    }
    return likeMatch(valueText(v), like.tokens);
}

void fnLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // Gives Null if either side is Null, otherwise 1 or 0, or an error for a pattern that
    // compileLike refuses.
    const std::string_view patternBytes(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                        size_t(sqlite3_value_bytes(argv[1])));
    // A constant pattern is compiled once per statement, not once per row.
    auto* cached = static_cast<CompiledLike*>(sqlite3_get_auxdata(ctx, 1));
    // The cached pattern is compared by its bytes, so a different pattern on a later row is
    // compiled again.
    if (!cached || cached->pattern != patternBytes) {
        // Copied first: reading the value as UTF-16 below frees the bytes patternBytes views.
        std::string bytes(patternBytes);
        const QString pattern = valueText(argv[1]);
        const auto tokens = compileLike(pattern);
        if (!tokens)
            return resultError(ctx,
                               QStringLiteral("Invalid pattern string '%1' in LIKE.").arg(pattern));
        // A pattern of only '*', after collapsing, matches every non-Null value.
        const bool anything = tokens->size() == 1 && tokens->front().kind == LikeToken::Any;
        auto* compiled = new CompiledLike{std::move(bytes), *tokens, anything};
        // Once it is handed over, SQLite owns the compiled pattern and deletes it through the
        // lambda; SQLite runs that destructor at once when it does not keep the data, so the
        // tokens are copied rather than moved.
        sqlite3_set_auxdata(ctx, 1, compiled,
                            [](void* p) { delete static_cast<CompiledLike*>(p); });
        cached = static_cast<CompiledLike*>(sqlite3_get_auxdata(ctx, 1));
        if (!cached) // not kept (the pattern varies by row): use it this once
            return sqlite3_result_int(
                ctx, likeValue(argv[0], CompiledLike{{}, *tokens, anything}) ? 1 : 0);
    }
    sqlite3_result_int(ctx, likeValue(argv[0], *cached) ? 1 : 0);
}

QChar kindArg(sqlite3_value* v) {
    // An empty or Null kind counts as T; only the first letter matters, upper-cased, so "date"
    // gives D.
    const QString k = textArg(v);
    return k.isEmpty() ? QChar(u'T') : k.at(0).toUpper();
}

QString asText(sqlite3_value* v, QChar kind) {
    // D gives a general date when the value reads as a date, and C gives currency text for
    // numbers; other kinds, and values that do not fit the kind, fall back to valueText.
    if (kind == u'D') {
        if (const auto d = dateArg(v))
            return generalDate(*d);
    } else if (kind == u'C') {
        if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
            return currencyText(v);
    }
    return valueText(v);
}

// Room for the digits of any 64-bit integer with its sign.
constexpr size_t kIntegerChars = 24;

// The text a number or text value gives without a kind: integers and text are read straight
// from SQLite's own value, with no Qt string in between. Null for other values.
std::optional<std::string_view> plainText(sqlite3_value* v, char (&digits)[kIntegerChars]) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        return std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                size_t(sqlite3_value_bytes(v)));
    case SQLITE_INTEGER: {
        // to_chars writes no terminator, so the view carries the length; the longest 64-bit value
        // with its sign is 20 characters, within 24.
        const auto end = std::to_chars(digits, digits + kIntegerChars, sqlite3_value_int64(v)).ptr;
        return std::string_view(digits, size_t(end - digits));
    }
    default:
        return std::nullopt;
    }
}

void fnText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const auto* kind = sqlite3_value_text(argv[1]);
    // The same first-letter rule as kindArg, read from the UTF-8 bytes without making a QString.
    const char k = kind && *kind ? char(std::toupper(*kind)) : 'T';
    // For kinds other than D and C, text is returned unchanged and integers print in place; floats
    // and blobs go on to asText.
    if (k != 'D' && k != 'C') {
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            return sqlite3_result_value(ctx, argv[0]);
        char digits[kIntegerChars];
        if (const auto text = plainText(argv[0], digits))
            return sqlite3_result_text(ctx, text->data(), int(text->size()), SQLITE_TRANSIENT);
    }
    resultText(ctx, asText(argv[0], kindArg(argv[1])));
}

// Joins the texts as UTF-8 bytes: text values are copied as they are stored.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Only the first two arguments are read, matching the argument count registered below.
    constexpr int kMaxArgs = 2;
    char digits[kMaxArgs][kIntegerChars];
    std::string other[kMaxArgs];
    std::string_view parts[kMaxArgs];
    // Null parts are skipped, and the result is Null only when every part is Null, so
    // jet_concat('a', Null) gives 'a'.
    bool any = false;
    size_t size = 0;
    for (int i = 0; i < argc && i < kMaxArgs; ++i) {
        if (isNull(argv[i]))
            continue;
        any = true;
        if (const auto text = plainText(argv[i], digits[i])) {
            parts[i] = *text;
        } else {
            // Floats and blobs go through valueText; the std::string keeps the bytes alive for the
            // view.
            other[i] = valueText(argv[i]).toStdString();
            parts[i] = other[i];
        }
        size += parts[i].size();
    }
    if (!any)
        return sqlite3_result_null(ctx);
    // Allocated with sqlite3_malloc64, so SQLite can take the buffer without copying it and later
    // free it with sqlite3_free.
    auto* out = static_cast<char*>(sqlite3_malloc64(size + 1));
    if (!out)
        return sqlite3_result_error_nomem(ctx);
    char* at = out;
    for (const std::string_view part : parts) {
        // Empty parts, including skipped Null ones whose default view has no data, are not copied.
        if (!part.empty())
            std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    *at = '\0';
    sqlite3_result_text64(ctx, out, size, sqlite3_free, SQLITE_UTF8);
}

void fnFormat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    QString fmt = textArg(argv[1]);
    const QChar kind = kindArg(argv[2]);
    // Named formats are matched after trimming and ignoring case; a name that is not recognised is
    // used as a user format.
    const QString named = fmt.trimmed().toLower();
    if (kind == u'D') {
        const auto d = dateArg(argv[0]);
        // A value that does not read as a date is returned as its plain text.
        if (!d)
            return resultText(ctx, valueText(argv[0]));
        if (named.isEmpty() || named == QLatin1String("general date"))
            return resultText(ctx, generalDate(*d));
        if (named == QLatin1String("long date"))
            fmt = QStringLiteral("dddd, d mmmm yyyy");
        else if (named == QLatin1String("medium date"))
            fmt = QStringLiteral("dd-mmm-yy");
        else if (named == QLatin1String("short date"))
            fmt = QStringLiteral("dd/mm/yyyy");
        else if (named == QLatin1String("long time"))
            fmt = QStringLiteral("h:nn:ss AM/PM");
        else if (named == QLatin1String("medium time"))
            fmt = QStringLiteral("hh:nn AM/PM");
        else if (named == QLatin1String("short time"))
            fmt = QStringLiteral("hh:nn");
        return resultText(ctx, formatDate(fromDays(*d), fmt));
    }
    if (kind == u'C' || kind == u'N') {
        double v = sqlite3_value_double(argv[0]);
        // For C the raw value is turned into currency units before formatting: raw 12345 becomes
        // 1.2345.
        if (kind == u'C')
            v /= 10000.0;
        if (named.isEmpty() || named == QLatin1String("general number"))
            return resultText(ctx, kind == u'C' ? currencyText(argv[0]) : numberText(v));
        if (named == QLatin1String("currency"))
            fmt = QStringLiteral("$#,##0.00;($#,##0.00)");
        else if (named == QLatin1String("fixed"))
            fmt = QStringLiteral("0.00");
        else if (named == QLatin1String("standard"))
            fmt = QStringLiteral("#,##0.00");
        else if (named == QLatin1String("percent"))
            fmt = QStringLiteral("0.00%");
        return resultText(ctx, formatNumber(v, fmt));
    }
    const QString text = valueText(argv[0]);
    // For text, '>' upper-cases and '<' lower-cases the whole value; the rest of the format is not
    // applied.
    if (fmt.startsWith(u'>'))
        return resultText(ctx, text.toUpper());
    if (fmt.startsWith(u'<'))
        return resultText(ctx, text.toLower());
    resultText(ctx, text);
}

qint64 intArg(sqlite3_value* v) {
    const double d = sqlite3_value_double(v);
    // Non-finite and out-of-range values become 0 instead of overflowing the conversion. With
    // halves to even, 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(d) || std::fabs(d) > 9e18)
        return 0;
    return qint64(std::nearbyint(d)); // the engine rounds halves to even
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const qint64 n = intArg(argv[1]);
    if (n < 0)
        return resultError(ctx,
                           QStringLiteral("Invalid procedure call: Left with a length below 0."));
    // The length is capped at 2^30 before the qsizetype conversion; a length past the end returns
    // the whole text.
    resultText(ctx, textArg(argv[0]).left(qsizetype(std::min<qint64>(n, 1 << 30))));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const qint64 n = intArg(argv[1]);
    if (n < 0)
        return resultError(ctx,
                           QStringLiteral("Invalid procedure call: Right with a length below 0."));
    // Same rules as Left, taken from the end of the text.
    resultText(ctx, textArg(argv[0]).right(qsizetype(std::min<qint64>(n, 1 << 30))));
}

void fnMid(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const qint64 start = intArg(argv[1]);
    // The start is 1-based. A start past the end gives empty text rather than an error, and a Null
    // length means up to the end.
    if (start < 1)
        return resultError(ctx, QStringLiteral("Invalid procedure call: Mid starts before 1."));
    const QString s = textArg(argv[0]);
    if (start > s.size())
        return resultText(ctx, QString());
    qint64 len = s.size();
    if (!isNull(argv[2])) {
        len = intArg(argv[2]);
        if (len < 0)
            return resultError(
                ctx, QStringLiteral("Invalid procedure call: Mid with a length below 0."));
    }
    resultText(ctx, s.mid(qsizetype(start - 1), qsizetype(std::min<qint64>(len, s.size()))));
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Length in UTF-16 units of the value read as text, so the number 123 gives 3.
    sqlite3_result_int64(ctx, textArg(argv[0]).size());
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, textArg(argv[0]).toUpper());
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, textArg(argv[0]).toLower());
}

void fnInStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    // The arguments are start, text and sought text. The search ignores case and gives a 1-based
    // position, or 0 when nothing is found. A start more than one past the end gives 0 without
    // searching.
    const qint64 start = intArg(argv[0]);
    if (start < 1)
        return resultError(ctx, QStringLiteral("Invalid procedure call: InStr starts before 1."));
    const QString s = textArg(argv[1]);
    if (start > s.size() + 1)
        return sqlite3_result_int(ctx, 0);
    const qsizetype at = s.indexOf(textArg(argv[2]), qsizetype(start - 1), Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

void fnStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const double v = sqlite3_value_double(argv[0]);
    // A space takes the place of the minus for zero and positive numbers: 5 gives " 5" and -5
    // gives "-5".
    resultText(ctx, (v >= 0 ? QStringLiteral(" ") : QString()) + numberText(v));
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const qint64 n = intArg(argv[0]);
    // Counts outside 0 to 65535 are refused with the count in the message.
    if (n < 0 || n > 65535)
        return resultError(ctx, QStringLiteral("Invalid procedure call: Space(%1).").arg(n));
    resultText(ctx, QString(qsizetype(n), u' '));
}

void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A value that is not a date gives Null. The part is matched exactly and case-sensitively, and
    // an unknown or Null part gives 0. "w" counts Sunday as 1 through Saturday as 7.
    const auto d = dateArg(argv[1]);
    if (!d)
        return sqlite3_result_null(ctx);
    const QDateTime dt = fromDays(*d);
    const QString part = textArg(argv[0]);
    int v = 0;
    if (part == QLatin1String("yyyy"))
        v = dt.date().year();
    else if (part == QLatin1String("m"))
        v = dt.date().month();
    else if (part == QLatin1String("d"))
        v = dt.date().day();
    else if (part == QLatin1String("h"))
        v = dt.time().hour();
    else if (part == QLatin1String("n"))
        v = dt.time().minute();
    else if (part == QLatin1String("s"))
        v = dt.time().second();
    else if (part == QLatin1String("w"))
        v = dt.date().dayOfWeek() % 7 + 1;
    sqlite3_result_int(ctx, v);
}

void fnCInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Rounds halves to even through intArg, and gives 0 when the value is out of range.
    sqlite3_result_int64(ctx, intArg(argv[0]));
}

void fnSgn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const double v = sqlite3_value_double(argv[0]);
    sqlite3_result_int(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    QString s = textArg(argv[0]);
    s.remove(u' ');
    int end = 0;
    if (end < s.size() && (s[end] == u'-' || s[end] == u'+'))
        ++end;
    while (end < s.size() && (s[end].isDigit() || s[end] == u'.'))
        ++end;
    bool ok = false;
    const double v = s.left(end).toDouble(&ok);
    sqlite3_result_double(ctx, ok ? v : 0.0);
}

void fnInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Int rounds down and Fix toward zero: -2.5 gives -3 with Int and -2 with Fix.
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

void fnFix(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, std::trunc(sqlite3_value_double(argv[0])));
}

// Round to the given decimals (negative: tens, hundreds...), halves to even as the engine does.
void fnRound(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // Places are clamped to -18 to 15 so the scale stays a finite power of ten. For example, 1234
    // with -2 gives nearbyint(12.34) / 0.01 = 1200.
    const qint64 digits = std::clamp<qint64>(intArg(argv[1]), -18, 15);
    const double scale = std::pow(10.0, double(digits));
    const double v = std::nearbyint(sqlite3_value_double(argv[0]) * scale) / scale;
    // Integer input gives an integer result when it fits; any other input gives a double.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && std::fabs(v) < 9e18)
        sqlite3_result_int64(ctx, qint64(v));
    else
        sqlite3_result_double(ctx, v);
}

void fnPow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const double v = std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
    // Infinite or NaN results, such as 0 to a negative power or a negative base to a fractional
    // power, are reported as errors.
    if (!std::isfinite(v))
        return resultError(ctx, QStringLiteral("Overflow or invalid power."));
    sqlite3_result_double(ctx, v);
}

// The line formula over (charge in ten-thousandths, units, markup, freight), rounded to `places`,
// in ten-thousandths: LineSubtotal to four decimals, LineAmount to the cent, as the quote window
// shows and totals a line.
template <LineFormula::Places places>
void fnLineSubtotal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    for (int i = 0; i < 4; ++i)
        if (isNull(argv[i]))
            return sqlite3_result_null(ctx);
    // The singles were stored widened; narrowing gives them back exactly.
    const auto subtotal = LineFormula::subtotal(
        Currency::fromRaw(sqlite3_value_int64(argv[0])), float(sqlite3_value_double(argv[1])),
        float(sqlite3_value_double(argv[2])), float(sqlite3_value_double(argv[3])), places);
    // LineFormula gives no value when the amount overflows; that becomes an error here.
    if (!subtotal)
        return resultError(ctx, QStringLiteral("Overflow."));
    sqlite3_result_int64(ctx, subtotal->raw());
}

// LineMarkup(charge in ten-thousandths, units, markup): the markup in a line's amount to the
// cent, as the quote window totals it, in ten-thousandths.
void fnLineMarkup(sqlite3_context* ctx, int, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (isNull(argv[i]))
            return sqlite3_result_null(ctx);
    const auto markup = LineFormula::markup(
        Currency::fromRaw(sqlite3_value_int64(argv[0])), float(sqlite3_value_double(argv[1])),
        float(sqlite3_value_double(argv[2])), LineFormula::Places::Cents);
    if (!markup)
        return resultError(ctx, QStringLiteral("Overflow."));
    sqlite3_result_int64(ctx, markup->raw());
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    const QDateTime now = Clock::now();
    // Milliseconds are dropped, so the day count carries whole seconds only.
    sqlite3_result_double(
        ctx, toDays(QDateTime(now.date(),
                              QTime(0, 0).addSecs(now.time().msecsSinceStartOfDay() / 1000))));
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**) {
    // A whole day count, with no time fraction.
    sqlite3_result_double(ctx, double(kEpoch.daysTo(Clock::today())));
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**) {
    // The time as a fraction of one day from whole seconds: 18:00:00 gives 0.75.
    sqlite3_result_double(ctx, (Clock::now().time().msecsSinceStartOfDay() / 1000) / 86400.0);
}

void fnCDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Null gives Null, but a value that is not a date is a type-mismatch error, not Null as in
    // DatePart.
    const auto d = dateArg(argv[0]);
    if (!d)
        return resultError(
            ctx, QStringLiteral("Type mismatch: '%1' is not a date.").arg(valueText(argv[0])));
    sqlite3_result_double(ctx, *d);
}

void fnDateSerial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    qint64 year = intArg(argv[0]);
    // Two-digit years: 0 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    const qint64 month = intArg(argv[1]);
    const qint64 day = intArg(argv[2]);
    // The bounds keep the int conversions and QDate arithmetic in range.
    if (year < 100 || year > 9999 || std::llabs(month) > 120000 || std::llabs(day) > 3660000)
        return resultError(ctx, QStringLiteral("Invalid procedure call: DateSerial out of range."));
    // Month and day may fall outside their ranges and roll over, because they are added to 1
    // January. DateSerial(2024, 3, 0) is 1 March plus -1 day, which is 29 February 2024.
    const QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    sqlite3_result_double(ctx, double(kEpoch.daysTo(date)));
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The arguments are interval, count and date. A missing date or a Null interval or count gives
    // Null.
    const auto d = dateArg(argv[2]);
    if (!d || isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const QString interval = textArg(argv[0]).toLower();
    const qint64 n = intArg(argv[1]);
    // Counts above ten million are refused, which keeps n * 3 and the int conversions in range.
    if (std::llabs(n) > 10000000)
        return resultError(ctx, QStringLiteral("Invalid procedure call: DateAdd out of range."));
    QDateTime dt = fromDays(*d);
    // "d", "y" and "w" all add days, "ww" adds weeks and "q" adds three months each. addMonths
    // keeps the day inside the target month, so 31 January plus one "m" gives the last day of
    // February.
    if (interval == QLatin1String("yyyy"))
        dt = dt.addYears(int(n));
    else if (interval == QLatin1String("q"))
        dt = dt.addMonths(int(n * 3));
    else if (interval == QLatin1String("m"))
        dt = dt.addMonths(int(n));
    else if (interval == QLatin1String("d") || interval == QLatin1String("y") ||
             interval == QLatin1String("w"))
        dt = dt.addDays(n);
    else if (interval == QLatin1String("ww"))
        dt = dt.addDays(n * 7);
    else if (interval == QLatin1String("h"))
        dt = dt.addSecs(n * 3600);
    else if (interval == QLatin1String("n"))
        dt = dt.addSecs(n * 60);
    else if (interval == QLatin1String("s"))
        dt = dt.addSecs(n);
    else
        return resultError(ctx, QStringLiteral("Invalid DateAdd interval '%1'.").arg(interval));
    sqlite3_result_double(ctx, toDays(dt));
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Note the argument order: interval, then the earlier date, then the later date; the result is
    // positive when the second date is later.
    const auto a = dateArg(argv[1]);
    const auto b = dateArg(argv[2]);
    if (!a || !b || isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString interval = textArg(argv[0]).toLower();
    const QDateTime x = fromDays(*a), y = fromDays(*b);
    qint64 v;
    // "yyyy", "q" and "m" count calendar boundaries crossed, so 31 December to 1 January is 1
    // "yyyy". Days, weeks and time units are whole elapsed amounts, truncated toward zero.
    if (interval == QLatin1String("yyyy"))
        v = y.date().year() - x.date().year();
    else if (interval == QLatin1String("q"))
        v = (y.date().year() * 4 + (y.date().month() - 1) / 3) -
            (x.date().year() * 4 + (x.date().month() - 1) / 3);
    else if (interval == QLatin1String("m"))
        v = (y.date().year() * 12 + y.date().month()) - (x.date().year() * 12 + x.date().month());
    else if (interval == QLatin1String("d") || interval == QLatin1String("y"))
        v = x.date().daysTo(y.date());
    else if (interval == QLatin1String("ww") || interval == QLatin1String("w"))
        v = x.date().daysTo(y.date()) / 7;
    else if (interval == QLatin1String("h"))
        v = x.secsTo(y) / 3600;
    else if (interval == QLatin1String("n"))
        v = x.secsTo(y) / 60;
    else if (interval == QLatin1String("s"))
        v = x.secsTo(y);
    else
        return resultError(ctx, QStringLiteral("Invalid DateDiff interval '%1'.").arg(interval));
    sqlite3_result_int64(ctx, v);
}

} // namespace

void registerDialectFunctions(sqlite3* db) {
    // Registrations apply only to the connection given. SQLite enforces each argument count, so
    // the functions can index argv up to that count without checking argc.
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    static const Fn functions[] = {
        {"jet_like", 2, fnLike, true},
        {"jet_text", 2, fnText, true},
        {"jet_concat", 2, fnConcat, true},
        {"jet_format", 3, fnFormat, true},
        {"jet_left", 2, fnLeft, true},
        {"jet_right", 2, fnRight, true},
        {"jet_mid", 3, fnMid, true},
        {"jet_len", 1, fnLen, true},
        {"jet_ucase", 1, fnUCase, true},
        {"jet_lcase", 1, fnLCase, true},
        {"jet_instr", 3, fnInStr, true},
        {"jet_str", 1, fnStr, true},
        {"jet_space", 1, fnSpace, true},
        {"jet_datepart", 2, fnDatePart, true},
        {"jet_cint", 1, fnCInt, true},
        {"jet_sgn", 1, fnSgn, true},
        {"jet_val", 1, fnVal, true},
        {"jet_int", 1, fnInt, true},
        {"jet_fix", 1, fnFix, true},
        {"jet_round", 2, fnRound, true},
        {"jet_pow", 2, fnPow, true},
        {"jet_now", 0, fnNow, false},
        {"jet_date", 0, fnDate, false},
        {"jet_time", 0, fnTime, false},
        {"jet_cdate", 1, fnCDate, true},
        {"jet_dateserial", 3, fnDateSerial, true},
        {"jet_dateadd", 3, fnDateAdd, true},
        {"jet_datediff", 3, fnDateDiff, true},
        {"jet_linesubtotal", 4, fnLineSubtotal<LineFormula::Places::Four>, true},
        {"jet_lineamount", 4, fnLineSubtotal<LineFormula::Places::Cents>, true},
        {"jet_linemarkup", 3, fnLineMarkup, true},
    };
    // All but jet_now, jet_date and jet_time are flagged deterministic. SQLite may use those where
    // it allows only deterministic functions, such as index expressions, and may evaluate a
    // constant call once.
    for (const Fn& f : functions)
        sqlite3_create_function_v2(db, f.name, f.args,
                                   SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   nullptr, f.fn, nullptr, nullptr, nullptr);
}
