/*
 * Builds initial codes and capitalised names from user text, each cut to its first 255 characters,
 * and lists the vehicle body types. Both text functions share one set of word separators.
 */
#include "core/TextRules.h"

namespace {

constexpr int kMaxNameLength = 255;

bool isWordSeparator(QChar c) {
    switch (c.unicode()) {
    case ' ':
    case ',':
    case '-':
    case ':':
    case ';':
    case '/':
    case '\\':
        return true;
    default:
        return false;
    }
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

} // namespace

// "Front Bumper Bar (Rear)" with maxLength 5 gives "FBB": the bracketed word is skipped, and
// separators inside brackets start no word. A single-word name such as "Bonnet" yields one initial
// and so falls back to "Bonne"; a negative maxLength gives "". The qMax keeps that fallback from
// taking a negative length.
QString MakeAbbreviation(const QString& name, int maxLength) {
    const QString cut = name.left(kMaxNameLength);
    QString code;
    int depth = 0;
    bool wordStart = true;
    for (qsizetype i = 0; i < cut.size() && code.size() < maxLength; ++i) {
        const QChar c = cut[i];
        if (isWordSeparator(c)) {
            if (depth == 0)
                wordStart = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // A stray closing bracket must not hide the rest of the name.
            if (depth > 0)
                --depth;
        } else if (wordStart && depth == 0) {
            code += c;
            wordStart = false;
        }
    }
    if (code.size() == 1)
        return cut.left(qMax(maxLength, 0));
    return code;
}

// Characters outside a word that are not letters are dropped, so "  3 door" gives "Door". Only a
// word's first letter changes case; the rest stays as typed.
QString CapitaliseWords(const QString& text) {
    const QString cut = text.left(kMaxNameLength);
    QString result;
    bool inWord = false;
    for (const QChar c : cut) {
        if (!inWord) {
            if (isAsciiLetter(c)) {
                result += c.toUpper();
                inWord = true;
            }
        } else {
            result += c;
            if (isWordSeparator(c))
                inWord = false;
        }
    }
    return result;
}

QStringList BodyTypeNames() {
    return {QStringLiteral("Convertible"), QStringLiteral("Coupe"), QStringLiteral("Hatchback"),
            QStringLiteral("Sedan"),       QStringLiteral("Truck"), QStringLiteral("Utility"),
            QStringLiteral("Wagon")};
}
