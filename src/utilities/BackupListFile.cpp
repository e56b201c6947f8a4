/*
 * Reads and writes the backup manager's list files, one entry per line as the path, "; ", the
 * flag, a blank and CR LF. Write turns each entry into its text with Line and saves through
 * QSaveFile, so the old file stays in place until every line is written. Read splits the text at
 * any line ending and parses each line, asking the caller's callback after a bad flag whether to
 * go on. Summary turns the error count of a read into the message the user sees. Failures come
 * back as text, never as exceptions.
 */
#include "utilities/BackupListFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

// For example {"C:\data\a.mdb", 1} gives "C:\data\a.mdb; 1 \r\n". Read trims the blanks around the
// flag, so the blank before CR LF reads back without error.
QString BackupListFile::Line(const BackupListEntry& entry) {
    return entry.path + QStringLiteral("; ") + QString::number(entry.flag) +
           QStringLiteral(" \r\n");
}

QString BackupListFile::Write(const QString& path, const QList<BackupListEntry>& entries) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const BackupListEntry& entry : entries)
            file.write(Line(entry).toUtf8());
        // commit moves the finished temporary file over `path`. If open, any write or the commit
        // fails, the message below carries the QSaveFile's error string and the old file is left
        // as it was.
        if (file.commit())
            return QString();
    }
    return QStringLiteral("Error opening or writing file '") + QDir::toNativeSeparators(path) +
           QStringLiteral("': ") + file.errorString() + QLatin1Char('.');
}

BackupListFile::ReadResult BackupListFile::Read(const QString& path, int defaultFlag,
                                                const ContinueAfterError& continueAfterError) {
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.OpenError = QStringLiteral("Error opening or reading file '") +
                           QDir::toNativeSeparators(path) + QStringLiteral("': ") +
                           file.errorString() + QLatin1Char('.');
        return result;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // "\r\n" is tried first, so a CR LF pair makes one break and not an extra empty line. Files
    // with bare LF or CR endings also load. The empty piece after the final line ending is skipped
    // just below.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // Only the first ";" splits the line. "a;b; 1" gives the entry "a" and the flag text "b;
        // 1", which fails as a number. The entry is not trimmed: "a.mdb ;1" keeps the blank after
        // "a.mdb".
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        QString entry = semicolon < 0 ? line : line.left(semicolon);
        // Backslashes become "/" first and then the platform's separator, so a list written with
        // either separator loads with native ones.
        entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
        entry = QDir::toNativeSeparators(entry);
        int flag = defaultFlag;
        if (semicolon >= 0) {
            const QString flagText = line.mid(semicolon + 1).trimmed();
            bool ok = false;
            // The flag must fit a 16-bit number. "a.mdb;" (empty flag text), "1.5" and "70000" all
            // fail and count as errors.
            flag = flagText.toShort(&ok);
            if (!ok) {
                // The count goes up before the message is built, so the message includes this
                // line, e.g. "1 error(s) so far" for the first bad line.
                ++result.errors;
                const QString message =
                    QStringLiteral("Error processing entry '") + line +
                    QStringLiteral("' from file '") + QDir::toNativeSeparators(path) +
                    QStringLiteral("': Type mismatch: the flag '") + flagText +
                    QStringLiteral("' is not a number.\n\n") + QString::number(result.errors) +
                    QStringLiteral(" error(s) so far. Continue processing despite error(s)?");
                // With no callback, the first bad line ends the read. Either way the entries
                // already appended stay in the result. `continue` drops only the bad line.
                if (!continueAfterError || !continueAfterError(message))
                    break;
                continue;
            }
        }
        result.entries.append({entry, flag});
    }
    return result;
}

// An open failure leaves `errors` at 0, so it gives no summary here; the caller shows OpenError
// instead. With no errors, `information` is left untouched. For example, 2 bad lines and 3 good
// ones give "partially successful. 2 error(s) occurred. 3 entries successfully loaded." as
// information; bad lines with no good ones give a warning.
QString BackupListFile::Summary(const QString& path, const ReadResult& result, bool* information) {
    if (result.errors == 0)
        return QString();
    const QString file = QDir::toNativeSeparators(path);
    if (result.entries.isEmpty()) {
        if (information)
            *information = false;
        return QStringLiteral("Load from '") + file + QStringLiteral("' was unsuccessful. ") +
               QString::number(result.errors) +
               QStringLiteral(" errors occurred with no entries successfully loaded.");
    }
    if (information)
        *information = true;
    return QStringLiteral("Load from '") + file + QStringLiteral("' was partially successful. ") +
           QString::number(result.errors) + QStringLiteral(" error(s) occurred. ") +
           QString::number(result.entries.size()) + QStringLiteral(" entries successfully loaded.");
}
