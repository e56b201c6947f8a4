/*
 * Reads an INI file into an INIMatrix and writes it back. Reading splits the bytes into lines that
 * keep their own line ends, decodes each line on its own and feeds section and entry lines to the
 * matrix. Writing to an existing file re-reads and splits it, lets LineEditor replay the matrix's
 * recorded changes on those raw lines, then joins the byte order mark, texts and ends again, so
 * untouched lines keep their exact bytes. A missing file instead gets the whole matrix from
 * wholeFile, and both paths save through QSaveFile.
 */
#include "core/INIProcessor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <optional>

namespace modINIProcessor {

namespace {

INIResult failure(int error, const QString& description) {
    return {error, description, QString()};
}

INIResult writeFailure(const QString& path, const QString& reason) {
    return failure(
        kFileAccessError,
        QStringLiteral("Cannot write '%1': %2").arg(QDir::toNativeSeparators(path), reason));
}

// One line of the file as bytes: its text and its line end ("\r\n", "\n", "\r" or none).
struct RawLine {
    QByteArray text;
    QByteArray end;
};

// The file split into lines, its byte order mark apart.
struct RawFile {
    QByteArray bom;
    QList<RawLine> lines;
};

RawFile split(const QByteArray& bytes) {
    RawFile file;
    qsizetype start = 0;
    // The three-byte UTF-8 mark is held apart so that no line starts with it, and a write can put
    // it back unchanged.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        file.bom = bytes.left(3);
        start = 3;
    }
    qsizetype i = start;
    while (i < bytes.size()) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        // CR followed by LF is one two-byte end, and a lone CR or LF is a one-byte end:
        // "a\r\nb\rc" gives "a" ending "\r\n", "b" ending "\r", then "c" with no end.
        const qsizetype endSize =
            c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? 2 : 1;
        file.lines.append({bytes.mid(start, i - start), bytes.mid(i, endSize)});
        i += endSize;
        start = i;
    }
    // Text after the last line end becomes a final line with an empty end; a file that ends in a
    // line end gets no extra empty line.
    if (start < bytes.size())
        file.lines.append({bytes.mid(start), QByteArray()});
    return file;
}

// The bytes as UTF-8 (a byte order mark kept as a character), nothing when they are not.
std::optional<QString> fromUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

bool isUtf8(const QByteArray& bytes) {
    return fromUtf8(bytes).has_value();
}

// Bytes below 0x80 read the same in UTF-8 and in Latin-1.
bool isAscii(const QByteArray& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Each line is UTF-8 when its bytes are, else the old Windows files' Latin-1: one line in
// Latin-1 does not change how the others read.
QString decode(const QByteArray& line) {
    if (auto text = fromUtf8(line))
        return *text;
    return QString::fromLatin1(line);
}

// The section name of a line, or nothing when it is no section line.
std::optional<QString> sectionName(const QString& line) {
    // Spaces around the brackets are ignored, but spaces inside them are kept: "  [ Mail ] " gives
    // " Mail ".
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2);
    return std::nullopt;
}

// Applies a matrix's changes to the lines of a file, leaving every other line as it is.
class LineEditor {
public:
    // Two things are fixed for the whole file before any change is applied. New lines take the
    // line end of the first line that has one, or CR LF when no line has one. New text is written
    // as Latin-1 only when some line is not valid UTF-8 and no line holds non-ASCII UTF-8.
    explicit LineEditor(RawFile& file) : m_lines(file.lines) {
        bool invalid = false;
        bool utf8 = false;
        for (const RawLine& line : m_lines) {
            if (m_end.isEmpty())
                m_end = line.end;
            if (!isUtf8(line.text))
                invalid = true;
            else if (!isAscii(line.text))
                utf8 = true;
        }
        if (m_end.isEmpty())
            m_end = "\r\n";
        m_latin1 = invalid && !utf8;
    }

    void apply(const INIMatrix::Change& change) {
        // A missing section is appended at the end of the file, even for a value change; for a
        // section-only change (empty key) nothing more is done.
        qsizetype section = findSection(change.section);
        if (section < 0)
            section = appendSection(change.section);
        if (change.key.isEmpty())
            return;
        const QString entry = change.key + QLatin1Char('=') + change.value;
        const QString prefix = change.key + QLatin1Char('=');
        qsizetype last = section;
        // The scan stops at the next section line. Blank lines do not move `last`, so a new entry
        // goes right after the section's last non-blank line, ahead of any blank lines before the
        // next section.
        for (qsizetype i = section + 1; i < m_lines.size(); ++i) {
            const QString text = decode(m_lines.at(i).text);
            if (text.trimmed().isEmpty())
                continue;
            if (sectionName(text))
                break;
            // Lines are compared untrimmed, as the matrix keeps them, and only the first match is
            // replaced, the same one FindKey finds.
            if (text.startsWith(prefix)) {
                m_lines[i].text = encode(entry);
                return;
            }
            last = i;
        }
        insert(last + 1, encode(entry));
    }

private:
    qsizetype findSection(const QString& name) const {
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (sectionName(decode(m_lines.at(i).text)) == name)
                return i;
        return -1;
    }

    qsizetype appendSection(const QString& name) {
        // A blank line separates the new section from existing text; an empty file gets no leading
        // blank line.
        if (!m_lines.isEmpty())
            insert(m_lines.size(), QByteArray());
        insert(m_lines.size(), encode(QLatin1Char('[') + name + QLatin1Char(']')));
        return m_lines.size() - 1;
    }

    void insert(qsizetype at, const QByteArray& text) {
        // The line before may be the file's last one, with no end; it gets one so that the new
        // line does not join it.
        if (at > 0 && m_lines.at(at - 1).end.isEmpty())
            m_lines[at - 1].end = m_end;
        m_lines.insert(at, {text, m_end});
    }

    // In the file's own encoding; UTF-8 where Latin-1 cannot hold the text or its bytes would
    // read back as UTF-8.
    QByteArray encode(const QString& text) const {
        // Decode tries UTF-8 first, so the Latin-1 bytes must not read back as UTF-8. "Ã©" in
        // Latin-1 is C3 A9, which is valid UTF-8 for "é", so that text is written as UTF-8
        // instead.
        if (m_latin1) {
            bool fits = true;
            for (const QChar c : text)
                fits = fits && c.unicode() <= 0xFF;
            if (fits) {
                const QByteArray latin1 = text.toLatin1();
                if (isAscii(latin1) || !isUtf8(latin1))
                    return latin1;
            }
        }
        return text.toUtf8();
    }

    // Refers to the caller's RawFile lines, which the editor changes in place; WriteINIFile takes
    // its output from that same RawFile.
    QList<RawLine>& m_lines;
    QByteArray m_end;
    bool m_latin1 = false;
};

QByteArray wholeFile(const INIMatrix& matrix) {
    QByteArray bytes;
    bool first = true;
    for (const INIMatrix::Section& section : matrix.Sections()) {
        // The CR CR LF between sections reads back through split as two empty lines, ending "\r"
        // and "\r\n", and ReadINIFile skips both.
        if (!first)
            bytes += "\r\r\n";
        first = false;
        // Names and entries are written as UTF-8, with no byte order mark.
        bytes += '[' + section.name.toUtf8() + "]\r\n";
        for (const QString& entry : section.entries)
            bytes += entry.toUtf8() + "\r\n";
    }
    return bytes;
}

} // namespace

INIResult ReadINIFile(INIMatrix& matrix, const QString& path) {
    matrix.Clear();
    QFile file(path);
    // The matrix was cleared first, so a missing (53) or unreadable (75) file leaves it empty.
    if (!file.exists())
        return failure(kFileNotFound,
                       QStringLiteral("File not found: '%1'").arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        return failure(kFileAccessError,
                       QStringLiteral("Cannot read '%1': %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    const RawFile raw = split(file.readAll());

    INIResult result;
    // Stays -1 until the first section line; any entry seen before then fails the whole read.
    int section = -1;
    int lineNumber = 0;
    for (const RawLine& rawLine : raw.lines) {
        ++lineNumber;
        const QString line = decode(rawLine.text);
        // Blank and whitespace-only lines are not kept in the matrix; on disk they survive,
        // because writing edits the raw lines.
        if (line.trimmed().isEmpty())
            continue;
        if (const auto name = sectionName(line)) {
            // Checked here because AppendSection's -1 would otherwise make the next entry fail as
            // coming before the first section.
            if (matrix.Sections().size() >= INIMatrix::kMaxSections) {
                result.Warning =
                    QStringLiteral("Warning: out of space in INI matrix for sections in file '") +
                    QDir::toNativeSeparators(path) + QStringLiteral("'. Further entries skipped.");
                break;
            }
            section = matrix.AppendSection(*name);
            continue;
        }
        if (section < 0) {
            // Drops the sections already read, so that a failed read leaves the matrix empty.
            matrix.Clear();
            return failure(kEntryBeforeSection,
                           QStringLiteral("Line %1 comes before the first section: '%2'")
                               .arg(lineNumber)
                               .arg(line));
        }
        // AddEntry's false for a full section is ignored, so entries past 126 are dropped without
        // a warning.
        matrix.AddEntry(section, line);
    }
    return result;
}

INIResult WriteINIFile(const INIMatrix& matrix, const QString& path) {
    QByteArray bytes;
    if (QFileInfo(path).isFile()) {
        // With no recorded changes, an existing file is not rewritten at all.
        if (matrix.Changes().isEmpty())
            return {};
        QFile current(path);
        if (!current.open(QIODevice::ReadOnly))
            return writeFailure(path, current.errorString());
        // The file as it is now, not as it was when read, is the base the changes are applied to.
        RawFile raw = split(current.readAll());
        LineEditor editor(raw);
        // Changes are replayed in the order they were made; a later SetValue of the same key
        // overwrites the line written by an earlier one.
        for (const INIMatrix::Change& change : matrix.Changes())
            editor.apply(change);
        bytes = raw.bom;
        for (const RawLine& line : raw.lines)
            bytes += line.text + line.end;
    } else {
        bytes = wholeFile(matrix);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(path, file.errorString());
    // A short write also counts as a failure, and commit runs only when the whole buffer was
    // written.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return writeFailure(path, file.errorString());
    return {};
}

} // namespace modINIProcessor
