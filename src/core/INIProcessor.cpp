#include "core/INIProcessor.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace modINIProcessor {

namespace {

INIResult failure(int error, const QString& description) {
    return {error, description, QString()};
}

// UTF-8 when the bytes are valid UTF-8, else the old Windows files' Latin-1.
QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

INIResult ReadINIFile(INIMatrix& matrix, const QString& path) {
    matrix.Clear();
    QFile file(path);
    if (!file.exists())
        return failure(kFileNotFound,
                       QStringLiteral("File not found: '%1'").arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        return failure(kFileAccessError,
                       QStringLiteral("Cannot read '%1': %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    QString text = decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    INIResult result;
    int section = -1;
    int lineNumber = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            if (matrix.Sections().size() >= INIMatrix::kMaxSections) {
                result.Warning =
                    QStringLiteral("Warning: out of space in INI matrix for sections in file '") +
                    QDir::toNativeSeparators(path) + QStringLiteral("'. Further entries skipped.");
                break;
            }
            section = matrix.AppendSection(trimmed.mid(1, trimmed.size() - 2));
            continue;
        }
        if (section < 0) {
            matrix.Clear();
            return failure(kEntryBeforeSection,
                           QStringLiteral("Line %1 comes before the first section: '%2'")
                               .arg(lineNumber)
                               .arg(line));
        }
        matrix.AddEntry(section, line);
    }
    return result;
}

INIResult WriteINIFile(const INIMatrix& matrix, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(kFileAccessError,
                       QStringLiteral("Cannot write '%1': %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes;
    bool first = true;
    for (const INIMatrix::Section& section : matrix.Sections()) {
        if (!first)
            bytes += "\r\r\n";
        first = false;
        bytes += '[' + section.name.toUtf8() + "]\r\n";
        for (const QString& entry : section.entries)
            bytes += entry.toUtf8() + "\r\n";
    }
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failure(kFileAccessError,
                       QStringLiteral("Cannot write '%1': %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    return {};
}

} // namespace modINIProcessor
