/*
 * Reads report template files into heading values and two mustache parts, and fills a part from
 * nested values. load reads a file through fromText. When the template names a Parts-from source
 * in the same folder, load replaces the template's html and text parts with that source's and
 * keeps its own headings. render converts the values into kainjow mustache data with toData and
 * escapes values with escapeHtml in the HTML part and not at all in the text part. For the text
 * part it also adds the l1..l80, r1..r80 and w1..w80 sections built by padder. Each render builds
 * a fresh mustache object from the stored source.
 */
#include "report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <kainjow/mustache.hpp>

#include <utility>

namespace mstch = kainjow::mustache;

namespace {
// Highest n for which the l<n>, r<n> and w<n> sections are registered: 80 widths times three kinds
// gives 240 lambdas added to the data of each text render.
constexpr int kMaxPadWidth = 80;

// Converts a QVariant into mustache data recursively. Maps become objects under their string keys
// and lists become lists. Booleans become mustache true or false so that sections can test them.
// Every other type becomes its toString text.
mstch::data toData(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        mstch::data object{mstch::data::type::object};
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.set(it.key().toStdString(), toData(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        mstch::data list{mstch::data::type::list};
        for (const QVariant& item : value.toList())
            list.push_back(toData(item));
        return list;
    }
    // Only a real Bool becomes a mustache Boolean; the "has" flags made by ReportValues::texts
    // arrive here this way.
    case QMetaType::Bool:
        return value.toBool() ? mstch::data{mstch::data::type::bool_true}
                              : mstch::data{mstch::data::type::bool_false};
    default:
        // Numbers and dates arrive as QVariant's own toString text here, so values are printed in
        // the form that ReportValues::texts gave them before rendering; Null gives an empty
        // string.
        return mstch::data{value.toString().toStdString()};
    }
}

// Words of `s` in lines of at most `width` characters; a longer word is split.
QStringList wrapped(const QString& s, int width) {
    QStringList lines;
    QString line;
    // Splitting on single blanks with SkipEmptyParts drops runs of blanks. padder has already
    // simplified the text, so tabs and newlines are blanks by then.
    for (QString word : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word longer than the width first flushes any partial line and is then emitted in
        // width-sized pieces, each on its own line. The remainder, at most width characters, joins
        // the normal flow. Example with width 5 and "ab cdefghijk l": "ab", "cdefg", "hijk", "l".
        while (word.size() > width) {
            if (!line.isEmpty())
                lines.append(std::exchange(line, QString()));
            lines.append(word.left(width));
            word.remove(0, width);
        }
        // Flushes only when a blank plus the word would overrun the width, so a line of exactly
        // width characters is kept whole.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width)
            lines.append(std::exchange(line, QString()));
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The line being built is always appended, so an empty input gives one empty line and
    // lines.last() in padder always exists.
    lines.append(line);
    return lines;
}

// Pads what a section renders to a width counted in characters, not bytes. Nothing is cut: a
// value wider than its column pushes the rest of the row on; with `wrap` a longer text wraps onto
// lines of its own and the row goes on after its last line (for a row's first column).
enum class Pad { Left, Right, Wrap };
// Each section is a lambda2, so the enclosed template text is first rendered in the current
// context and only the result is padded. simplified() trims the ends and folds inner whitespace
// and newlines to single blanks, so a multi-line value becomes one line. Justifying without
// truncation leaves a longer text whole. Example: l6 around "Bolt" gives "Bolt  " and r6 gives "
// Bolt".
mstch::data padder(int width, Pad pad) {
    return mstch::lambda2{[width, pad](const std::string& text, const mstch::renderer& render) {
        const QString s = QString::fromStdString(render(text)).simplified();
        if (pad == Pad::Right)
            return s.rightJustified(width).toStdString();
        if (pad == Pad::Left)
            return s.leftJustified(width).toStdString();
        // In the wrap case only the last line is padded, so the text after the section continues
        // at the column after it. Example: w5 around "ab cdefg" gives "ab", a newline, then
        // "cdefg".
        QStringList lines = wrapped(s, width);
        lines.last() = lines.last().leftJustified(width);
        return lines.join(QLatin1Char('\n')).toStdString();
    }};
}
} // namespace

// A file that cannot be opened, a template that fromText rejects and an unreadable Parts-from
// source each return nothing with *error set, so error must not be null.
std::optional<ReportTemplate> ReportTemplate::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The report template '%1' cannot be read: %2")
                     .arg(path, file.errorString());
        return std::nullopt;
    }
    std::optional<ReportTemplate> t = fromText(QString::fromUtf8(file.readAll()), error);
    if (!t || t->m_partsFrom.isEmpty())
        return t;
    // The Parts-from name is resolved against the folder of this template, not the working
    // directory.
    const QString source = QFileInfo(path).dir().filePath(t->m_partsFrom);
    QFile other(source);
    if (!other.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The report template '%1' cannot be read: %2")
                     .arg(source, other.errorString());
        return std::nullopt;
    }
    // The source must itself pass fromText as a complete template. Its own Parts-from is not
    // followed, and only its html and text parts are taken.
    std::optional<ReportTemplate> parts = fromText(QString::fromUtf8(other.readAll()), error);
    if (!parts)
        return std::nullopt;
    t->m_html = parts->m_html;
    t->m_text = parts->m_text;
    return t;
}

// Reads line by line. Before the first "== html ==" or "== text ==" marker, lines are headings or
// comments. After a marker, every line, blank and "#" lines included, is copied into the current
// part with a newline until another marker switches parts. A marker that comes back later appends
// to its part again.
std::optional<ReportTemplate> ReportTemplate::fromText(const QString& text, QString* error) {
    ReportTemplate t;
    QString* part = nullptr;
    bool hasData = false;
    // A final newline leaves an empty last element; dropping it keeps the last part from gaining
    // an extra blank line. The CR chopped from each line makes Windows line ends parse the same
    // way.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString marker = line.trimmed();
        if (marker == QLatin1String("== html ==")) {
            part = &t.m_html;
            continue;
        }
        if (marker == QLatin1String("== text ==")) {
            part = &t.m_text;
            continue;
        }
        if (part) {
            part->append(line).append(QLatin1Char('\n'));
            continue;
        }
        if (marker.isEmpty() || marker.startsWith(QLatin1Char('#')))
            continue;
        // A heading is split at its first colon, so a value may itself contain colons. Names are
        // matched case-sensitively, and an unknown name is accepted and ignored.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (colon < 0) {
            *error = QStringLiteral("The report template has a heading line without a name: '%1'")
                         .arg(line);
            return std::nullopt;
        }
        if (name == QLatin1String("Title")) {
            t.m_title = value;
        } else if (name == QLatin1String("Tables")) {
            // Entries are trimmed and empty ones between commas are skipped. A second Tables line
            // appends to the list.
            for (const QString& table : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                t.m_tables.append(table.trimmed());
        } else if (name == QLatin1String("Parts-from")) {
            t.m_partsFrom = value;
        } else if (name == QLatin1String("Data")) {
            // A Data value other than quote, parts or list sets hasData back to false, so the last
            // Data line read decides whether the template is accepted.
            hasData = true;
            if (value == QLatin1String("quote"))
                t.m_dataKind = DataKind::Quote;
            else if (value == QLatin1String("parts"))
                t.m_dataKind = DataKind::Parts;
            else if (value == QLatin1String("list"))
                t.m_dataKind = DataKind::List;
            else
                hasData = false;
        }
    }
    // A template with Parts-from passes without parts of its own because load supplies them
    // afterwards; fromText alone leaves such a template's parts empty.
    if (!hasData || t.m_tables.isEmpty() ||
        (t.m_html.isEmpty() && t.m_text.isEmpty() && t.m_partsFrom.isEmpty())) {
        *error = QStringLiteral("The report template needs a 'Data' line (quote, parts or list), "
                                "a 'Tables' line and an html or text part.");
        return std::nullopt;
    }
    return t;
}

bool ReportTemplate::hasPart(Part part) const {
    return !(part == Part::Html ? m_html : m_text).isEmpty();
}

// Parses the source anew on each call. A parse failure is reported before anything is rendered,
// and error must not be null.
QString ReportTemplate::render(Part part, const QVariantMap& values, QString* error) const {
    const QString& source = part == Part::Html ? m_html : m_text;
    if (source.isEmpty()) {
        *error = QStringLiteral("The report template has no %1 part.")
                     .arg(part == Part::Html ? QStringLiteral("html") : QStringLiteral("text"));
        return {};
    }
    mstch::mustache tmpl{source.toStdString()};
    if (!tmpl.is_valid()) {
        *error = QStringLiteral("The report template cannot be read: %1")
                     .arg(QString::fromStdString(tmpl.error_message()));
        return {};
    }
    // The HTML part sends every value through escapeHtml. The text part uses an identity escape,
    // so quotes and ampersands print as stored.
    if (part == Part::Html)
        tmpl.set_custom_escape([](const std::string& s) {
            return escapeHtml(QString::fromStdString(s)).toStdString();
        });
    else
        tmpl.set_custom_escape([](const std::string& s) { return s; });
    mstch::data data = toData(values);
    // The padding sections are set on the top-level data next to the values, so a top-level value
    // named like l30 is replaced by the section.
    if (part == Part::Text)
        for (int width = 1; width <= kMaxPadWidth; ++width) {
            data.set("l" + std::to_string(width), padder(width, Pad::Left));
            data.set("r" + std::to_string(width), padder(width, Pad::Right));
            data.set("w" + std::to_string(width), padder(width, Pad::Wrap));
        }
    const std::string out = tmpl.render(data);
    // Rendering can fail after a successful parse; the library reports this through is_valid, and
    // the output is then dropped.
    if (!tmpl.is_valid()) {
        *error = QStringLiteral("The report template cannot be filled: %1")
                     .arg(QString::fromStdString(tmpl.error_message()));
        return {};
    }
    return QString::fromStdString(out);
}

// Escapes the five characters that are markup in HTML text and attributes. Each line break becomes
// <br>: a CRLF counts as one break, and a lone CR or a lone LF counts as one each. Example:
// "a<b\r\nc" gives "a&lt;b<br>c".
QString ReportTemplate::escapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        case '\r':
            // Skipping the LF after a CR keeps a Windows line end from giving two <br>.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("<br>");
            break;
        case '\n':
            out += QLatin1String("<br>");
            break;
        default:
            out += c;
        }
    }
    return out;
}
