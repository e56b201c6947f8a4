// Feeds arbitrary bytes to the INI reader as a settings file, then writes it back twice: the
// whole matrix to a new file, and a few changes into the file itself. Reading either again must
// give exactly what the matrix holds: nothing read within the limits is lost or altered.

#include "core/INIProcessor.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

void expectSame(const INIMatrix& expected, const QString& path, const char* what) {
    INIMatrix read;
    const INIResult result = modINIProcessor::ReadINIFile(read, path);
    check(result.ok(), what);
    const auto& a = expected.Sections();
    const auto& b = read.Sections();
    check(a.size() == b.size(), what);
    for (qsizetype i = 0; i < a.size(); ++i)
        check(a.at(i).name == b.at(i).name && a.at(i).entries == b.at(i).entries, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("in.ini"));
    const QString copy = folder.filePath(QStringLiteral("copy.ini"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    INIMatrix matrix;
    if (!modINIProcessor::ReadINIFile(matrix, source).ok())
        return 0;

    QFile::remove(copy);
    check(modINIProcessor::WriteINIFile(matrix, copy).ok(), "whole write failed");
    expectSame(matrix, copy, "whole write read back differently");

    // Change the first key of the first sections, add one to each and a new section.
    const QStringList names = matrix.GetSectionNames();
    for (qsizetype i = 0; i < names.size() && i < 3; ++i) {
        const QStringList entries = matrix.GetSectionEntries(names.at(i));
        if (!entries.isEmpty()) {
            const QString key = entries.first().section(QLatin1Char('='), 0, 0);
            matrix.SetValue(names.at(i), key, QStringLiteral("changed ä ") + QString::number(i));
        }
        matrix.SetValue(names.at(i), QStringLiteral("Added"), QStringLiteral("é"));
        check(!matrix.SetValue(names.at(i), QStringLiteral("Bad"), QStringLiteral("a\r\nb=c")),
              "a line break was taken");
    }
    if (matrix.AddSection(QStringLiteral("Fuzz section")))
        matrix.SetValue(QStringLiteral("Fuzz section"), QStringLiteral("Key"), QStringLiteral("v"));
    check(modINIProcessor::WriteINIFile(matrix, source).ok(), "write back failed");
    expectSame(matrix, source, "write back read back differently");
    return 0;
}
