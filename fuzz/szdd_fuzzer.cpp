// Feeds arbitrary bytes to the archive copy as an archive file: SZDD (MS-DOS COMPRESS) files are
// expanded, anything else copied. It must give the bytes written or an LZ error code, and must
// leave no partial file behind on failure.

#include "core/LocalArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("IN.MDB.LZH"));
    const QString target = folder.filePath(QStringLiteral("OUT.MDB"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QFile::remove(target);
    const int result = ArchiveCopy(source, target);
    const QStringList left = QDir(folder.path()).entryList(QDir::Files);
    if (result < 0 ? left.size() != 1 : left.size() != 2) {
        std::fprintf(stderr, "result %d left %s\n", result, qPrintable(left.join(u' ')));
        std::abort();
    }
    if (result >= 0 && QFile(target).size() != result) {
        std::fprintf(stderr, "result %d but %lld bytes written\n", result, QFile(target).size());
        std::abort();
    }
    return 0;
}
