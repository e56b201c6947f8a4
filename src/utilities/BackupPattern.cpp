#include "utilities/BackupPattern.h"

namespace {
// Matches one character against the bracket list starting after "[" at `pos`; moves `pos` past
// the closing "]". An unclosed "[" is taken as a plain character.
bool matchList(QChar c, const QString& pattern, qsizetype& pos, bool& closed) {
    qsizetype i = pos;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == QLatin1Char('!')) {
        negate = true;
        ++i;
    }
    bool found = false;
    bool first = true;
    while (i < pattern.size() && (first || pattern[i] != QLatin1Char(']'))) {
        first = false;
        const QChar low = pattern[i];
        if (i + 2 < pattern.size() && pattern[i + 1] == QLatin1Char('-') &&
            pattern[i + 2] != QLatin1Char(']')) {
            if (c >= low && c <= pattern[i + 2])
                found = true;
            i += 3;
        } else {
            if (c == low)
                found = true;
            ++i;
        }
    }
    closed = i < pattern.size();
    if (!closed)
        return false;
    pos = i + 1;
    return found != negate;
}

// One pattern position against one name character; false when they don't match. `pos` moves to
// the next pattern position.
bool matchOne(QChar c, const QString& pattern, qsizetype& pos) {
    const QChar p = pattern[pos];
    if (p == QLatin1Char('?')) {
        ++pos;
        return true;
    }
    if (p == QLatin1Char('#')) {
        ++pos;
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    if (p == QLatin1Char('[')) {
        qsizetype next = pos + 1;
        bool closed = false;
        const bool matched = matchList(c, pattern, next, closed);
        if (closed) {
            pos = next;
            return matched;
        }
    }
    ++pos;
    return c == p;
}
} // namespace

bool BackupPattern::Matches(const QString& name, const QString& pattern) {
    qsizetype n = 0;
    qsizetype p = 0;
    // The last "*" seen and the name position it was tried at, for backtracking.
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starPattern = ++p;
            starName = n;
            continue;
        }
        qsizetype next = p;
        if (p < pattern.size() && matchOne(name[n], pattern, next)) {
            p = next;
            ++n;
            continue;
        }
        if (starPattern < 0)
            return false;
        p = starPattern;
        n = ++starName;
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool BackupPattern::HasWildcards(const QString& text) {
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}
