/*
 * Checks and builds patterns for the LIKE dialect described in the header; only bracket sets can
 * make the engine refuse a pattern.
 */
#include "database/LikePattern.h"

namespace LikePattern {

QString Problem(const QString& pattern) {
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'[')
            continue;
        const qsizetype close = pattern.indexOf(u']', i + 1);
        if (close < 0)
            return QStringLiteral("the '[' has no closing ']'");
        QString body = pattern.mid(i + 1, close - i - 1);
        if (body.startsWith(u'!') && body.size() > 1)
            body.remove(0, 1);
        // A range is a character, '-', then a character, compared case-folded: in "[z-a]", k=0
        // finds 'a' below 'z' and reports "z-a". After a range, k skips past it.
        for (qsizetype k = 0; k + 2 < body.size(); ++k) {
            if (body[k + 1] != u'-')
                continue;
            if (body[k + 2].toCaseFolded() < body[k].toCaseFolded())
                return QStringLiteral("the range '%1' runs backwards").arg(body.mid(k, 3));
            k += 2;
        }
        // Scanning resumes after the ']', so a '[' inside a set, as in "[[]", opens no new set.
        i = close;
    }
    return QString();
}

QString Literal(const QString& value) {
    QString pattern;
    pattern.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[') {
            pattern += u'[';
            pattern += c;
            pattern += u']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

} // namespace LikePattern
