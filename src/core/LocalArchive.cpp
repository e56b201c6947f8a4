/*
 * Keeps the local archive of quote databases. It maps database names to archive names and back,
 * and copies a file into place, expanding it through libmspack when it is SZDD-compressed.
 * copyOrExpand opens the source and peeks at its header, writes a temporary file in the target's
 * folder by expandSzdd or plainCopy, then syncs it and renames it over the target. Every step
 * returns a byte count or a negative LzError code, which LzErrorName turns into the name shown to
 * the user.
 */
#include "core/LocalArchive.h"

#include "core/FileHelpers.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mspack.h>

#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {
const QString kArchiveExtension = QStringLiteral("LZH");
const QString kDatabaseExtension = QStringLiteral("MDB");

// The extension is compared without regard to case, so "x.mdb.lzh" is an archive name as well.
bool isArchiveName(const QString& name) {
    return GetExtensionName(name).compare(kArchiveExtension, Qt::CaseInsensitive) == 0;
}
const QString kDefaultDatabase = QStringLiteral("TAVRIN2.MDB");

const QByteArray kSzddMagic("SZDD\x88\xF0\x27\x33", 8);
constexpr int kSzddHeaderSize = 14;

struct SzddDecompressor {
    // The decompressor is made with libmspack's default system, and the destructor frees it on
    // every return path. If creation fails, d is left null for the caller to check.
    msszdd_decompressor* d = mspack_create_szdd_decompressor(nullptr);
    ~SzddDecompressor() {
        if (d)
            mspack_destroy_szdd_decompressor(d);
    }
};

// Expands an SZDD file into `output`; returns the bytes written or an LzError code.
qint64 expandSzdd(const QString& source, const QByteArray& header, const QString& output) {
    // Only method 'A' in byte 8 of the header is expanded.
    if (header.at(8) != 'A')
        return LzError::UnknownAlgorithm;
    // Bytes 10 to 13 hold the expanded length, least significant byte first: bytes 00 10 00 00
    // give 4096.
    const quint32 length = quint8(header.at(10)) | quint32(quint8(header.at(11))) << 8 |
                           quint32(quint8(header.at(12))) << 16 |
                           quint32(quint8(header.at(13))) << 24;
    SzddDecompressor szdd;
    if (!szdd.d)
        return LzError::GlobalAlloc;
    // The library opens both files by name, which is why the caller closes its own handles before
    // this call.
    const int rc = szdd.d->decompress(szdd.d, QFile::encodeName(source).constData(),
                                      QFile::encodeName(output).constData());
    switch (rc) {
    case MSPACK_ERR_OK:
        break;
    case MSPACK_ERR_OPEN:
        // If the output exists, the open failure is put down to the source; otherwise it is put
        // down to the output.
        return QFileInfo::exists(output) ? LzError::BadInHandle : LzError::BadOutHandle;
    case MSPACK_ERR_WRITE:
        return LzError::Write;
    case MSPACK_ERR_NOMEMORY:
        return LzError::GlobalAlloc;
    case MSPACK_ERR_SIGNATURE:
    case MSPACK_ERR_DATAFORMAT:
        return LzError::UnknownAlgorithm;
    default:
        return LzError::Read;
    }
    // A truncated file expands to less than its header promises.
    const qint64 written = QFileInfo(output).size();
    return written == qint64(length) ? written : LzError::Read;
}

// Writes the file through to the disk; false when it cannot.
bool syncToDisk(const QString& path) {
    // fsync needs a descriptor, so the file is opened again read-only; the descriptor is closed
    // whatever fsync returns.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Copies in 64 KiB blocks until a read gives 0 bytes and returns the total. A failed read gives
// Read, and a short write gives Write.
qint64 plainCopy(QFile& in, QFile& out) {
    qint64 total = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return LzError::Read;
        if (n == 0)
            return total;
        if (out.write(buffer.constData(), n) != n)
            return LzError::Write;
        total += n;
    }
}

// The copy itself; returns the bytes written or an LzError code.
qint64 copyOrExpand(const QString& source, const QString& target) {
    QFile in(source);
    // A directory is refused in the same way as a source that will not open.
    if (QFileInfo(source).isDir() || !in.open(QIODevice::ReadOnly))
        return LzError::BadInHandle;
    // peek leaves the read position at byte 0, so the plain copy still starts at the beginning. A
    // source shorter than 14 bytes gives a short header and is copied unchanged.
    const QByteArray header = in.peek(kSzddHeaderSize);

    // NewOnly fails if the temporary name exists already. Putting the file in the target's own
    // folder keeps the final rename within one folder.
    const QString partial = GetTempFileName(GetFolderPart(target));
    QFile out(partial);
    // A copy of a database: its owner's alone.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return LzError::BadOutHandle;

    qint64 result;
    if (header.size() == kSzddHeaderSize && header.startsWith(kSzddMagic)) {
        // Both handles are closed first so the library can write the temporary file by name.
        out.close();
        in.close();
        result = expandSzdd(source, header, partial);
    } else {
        result = plainCopy(in, out);
        if (result >= 0 && !out.flush())
            result = LzError::Write;
        out.close();
    }
    // The temporary file is written through to the disk before it takes the target's name.
    if (result >= 0 && !syncToDisk(partial))
        result = LzError::Write;
    if (result >= 0) {
        // QFile::rename does not replace an existing file, so the old target is removed first. If
        // removing it fails, the target stays and the temporary file is dropped.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            result = LzError::BadOutHandle;
        else if (!QFile::rename(partial, target))
            result = LzError::Write;
    }
    // On any failure the temporary file is deleted, so no partial copy stays behind.
    if (result < 0)
        QFile::remove(partial);
    return result;
}
} // namespace

QString LzErrorName(int code) {
    switch (code) {
    case LzError::BadInHandle:
        return QStringLiteral("LZERROR_BADINHANDLE");
    case LzError::BadOutHandle:
        return QStringLiteral("LZERROR_BADOUTHANDLE");
    case LzError::Read:
        return QStringLiteral("LZERROR_READ");
    case LzError::Write:
        return QStringLiteral("LZERROR_WRITE");
    case LzError::GlobalAlloc:
        return QStringLiteral("LZERROR_GlobalLOC");
    case LzError::GlobalLock:
        return QStringLiteral("LZERROR_GLOBLOCK");
    case LzError::BadValue:
        return QStringLiteral("LZERROR_BADVALUE");
    case LzError::UnknownAlgorithm:
        return QStringLiteral("LZERROR_UNKNOWNALG");
    case LzError::Unknown:
        return QStringLiteral("LZERROR_UNKNOWN");
    default:
        break;
    }
    // Any other negative code gets a generic text, and zero or a positive count gets a message
    // naming LZ_SUCCESS.
    if (code < 0)
        return QStringLiteral("Unknown LZ error code");
    return QStringLiteral("internal error trapped but LZ error code '") +
           QStringLiteral("LZ_SUCCESS") + QStringLiteral("' indicates no error (?)");
}

QString ArchiveFolder() {
    return ProgramFolder::filePath(QStringLiteral("Archive"));
}

QString ArchiveFileName(const QString& database) {
    const QString folder = ArchiveFolder() + QDir::separator();
    // An empty name stands for the default database.
    if (database.isEmpty())
        return folder + kDefaultDatabase + QLatin1Char('.') + kArchiveExtension;
    // Only the file name is kept, so any folder in the database's path is dropped from the
    // archive's name.
    const QString name = GetFileName(database);
    return isArchiveName(name) ? folder + name
                               : folder + name + QLatin1Char('.') + kArchiveExtension;
}

QString ArchiveDatabaseName(const QString& name) {
    if (name.isEmpty())
        return ProgramFolder::filePath(kDefaultDatabase);
    if (isArchiveName(name))
        return ProgramFolder::filePath(GetBaseName(name));
    const QString file = GetFileName(name);
    // The extension is checked on the file name alone, so a dot in a folder name does not count.
    if (GetExtensionName(file).isEmpty())
        return ProgramFolder::filePath(file + QLatin1Char('.') + kDatabaseExtension);
    return ProgramFolder::filePath(file);
}

int ArchiveCopy(const QString& source, const QString& target) {
    const qint64 result = copyOrExpand(source, target);
    // The count of a copy past 2 GB does not fit; it is still a success.
    return int(qMin<qint64>(result, std::numeric_limits<int>::max()));
}
