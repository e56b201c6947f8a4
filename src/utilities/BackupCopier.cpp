/*
 * Copies backup and restore files so that no target is ever left half written. copyBytes fills a
 * fresh owner-only file, using a kernel copy first and plain reads and writes as fallback.
 * CopyWhole writes beside the target and renames over it. withDecisions wraps each step so that a
 * RuntimeError goes to onError, which retries it, skips it or ends the run. BackupFiles copies a
 * list file by file, while RestoreFiles stages every match through FileSetReplacement, settles
 * each target and then commits them all together.
 */
#include "utilities/BackupCopier.h"

#include "core/FileHelpers.h"
#include "core/ProgressSink.h"
#include "core/RuntimeError.h"
#include "database/Connection.h"
#include "database/FileSetReplacement.h"
#include "database/Maintenance.h"
#include "utilities/BackupFileSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kSource = QStringLiteral("BackupCopier");

// errno is read before any other call can change it. ENOENT gives number 53, ENOSPC gives 61 and
// any other error gives 70, and the message names the action, the native path and the system's
// text.
RuntimeError systemError(const QString& what, const QString& path) {
    const int err = errno;
    return RuntimeError(
        err == ENOENT   ? 53
        : err == ENOSPC ? 61
                        : 70,
        QStringLiteral("%1 '%2': %3")
            .arg(what, QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(err))),
        kSource);
}

// Copies the bytes of `source` into a new file `partial`, written through to the disk.
void copyBytes(const QString& source, const QString& partial, bool sync) {
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw systemError(QStringLiteral("cannot read"), source);
    // Backups and restored files are their owner's alone, whatever the source's mode.
    const int out = ::open(QFile::encodeName(partial).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // O_EXCL makes the open fail when `partial` already exists, so no existing file is
    // overwritten, and on that failure nothing is unlinked because the file is not this call's.
    if (out < 0) {
        const RuntimeError err = systemError(QStringLiteral("cannot write"), partial);
        ::close(in);
        throw err;
    }
    // Each later failure goes through fail, which captures errno before closing both descriptors
    // and deletes the half-written partial; callers throw what it returns.
    const auto fail = [&](const QString& what, const QString& path) {
        const RuntimeError err = systemError(what, path);
        ::close(in);
        ::close(out);
        ::unlink(QFile::encodeName(partial).constData());
        return err;
    };
    // The kernel copies without passing the bytes through the program; a file system that
    // cannot do so gets a plain read and write.
    bool kernelCopy = true;
    for (;;) {
        ssize_t done = 0;
        if (kernelCopy) {
            // At most 64 MiB go per call, and with null offsets both descriptors' file positions
            // advance, so the read fallback carries on exactly where the kernel copy stopped.
            done = ::copy_file_range(in, nullptr, out, nullptr, 64 << 20, 0);
            if (done < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                // These errors mean the kernel cannot copy between these two files (EXDEV:
                // different file systems), not that the data is bad, so the loop switches to read
                // and write for good.
                kernelCopy = false;
                continue;
            }
        } else {
            static thread_local char buffer[1 << 20];
            done = ::read(in, buffer, sizeof buffer);
            // write may take fewer bytes than asked, so it loops until the whole chunk is written;
            // a read of 0 or -1 skips the loop.
            for (ssize_t written = 0; done > 0 && written < done;) {
                const ssize_t w = ::write(out, buffer + written, size_t(done - written));
                if (w < 0)
                    throw fail(QStringLiteral("cannot write"), partial);
                written += w;
            }
        }
        // An interrupted call (EINTR) is repeated; any other failure of read or copy_file_range
        // throws and removes the partial.
        if (done < 0) {
            if (errno == EINTR)
                continue;
            throw fail(QStringLiteral("cannot copy"), source);
        }
        if (done == 0)
            break;
    }
    if (sync && ::fsync(out) != 0)
        throw fail(QStringLiteral("cannot write"), partial);
    ::close(in);
    // close can report a write error deferred until then, so its failure counts too and deletes
    // the partial.
    if (::close(out) != 0) {
        const RuntimeError err = systemError(QStringLiteral("cannot write"), partial);
        ::unlink(QFile::encodeName(partial).constData());
        throw err;
    }
}

bool isDatabase(const QString& path) {
    return GetExtensionName(path).compare(QStringLiteral("MDB"), Qt::CaseInsensitive) == 0;
}

// "/a/b" and "/a/b/" both give "/a/b/", so a file name can be appended directly.
QString withSeparator(const QString& folder) {
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

// Runs one step with the Abort, Retry and Ignore decisions; false on Abort.
bool withDecisions(const BackupCopier::Callbacks& callbacks, const std::function<void()>& step,
                   const std::function<QString(const RuntimeError&)>& message) {
    // Retry reruns the whole step from the start. A missing onError counts as Abort, and Ignore
    // returns true, so the caller treats the skipped step as done. Only RuntimeError is caught;
    // anything else leaves this function.
    for (;;) {
        try {
            step();
            return true;
        } catch (const RuntimeError& err) {
            const BackupCopier::Decision decision =
                callbacks.onError ? callbacks.onError(message(err)) : BackupCopier::Decision::Abort;
            if (decision == BackupCopier::Decision::Retry)
                continue;
            return decision == BackupCopier::Decision::Ignore;
        }
    }
}

bool stopped(const BackupCopier::Callbacks& callbacks) {
    return callbacks.progress && callbacks.progress->stopRequested();
}

void showLine(const BackupCopier::Callbacks& callbacks, const QString& text1,
              const QString& text2) {
    if (callbacks.status)
        callbacks.status(text1);
    if (callbacks.progress)
        callbacks.progress->setDetail(text2);
    // Pending events run here, so the window shows the new line and a stop request can register
    // before the next stopped check.
    QCoreApplication::processEvents();
}
} // namespace

void BackupCopier::CopyWhole(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        throw RuntimeError(
            53, QStringLiteral("File not found: '%1'").arg(QDir::toNativeSeparators(source)),
            kSource);
    // The temporary file sits in the target's folder, so the final rename stays on one file system
    // and replaces the target in one step.
    const QString partial = GetTempFileName(GetFolderPart(target));
    if (isDatabase(source) && Connection::isOpenHere(source)) {
        // A database the program has open (the quote database at Exit) is copied through the
        // engine as it stands now.
        CopyOpenDatabase(source, partial);
    } else {
        if (isDatabase(source))
            SettleDatabaseFile(source);
        copyBytes(source, partial, true);
    }
    // If the rename fails, the temporary copy is deleted and the target keeps its old bytes.
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        const RuntimeError err = systemError(QStringLiteral("cannot replace"), target);
        ::unlink(QFile::encodeName(partial).constData());
        throw err;
    }
}

// Stop is checked before each file and once more at the end, so a stop during the last copy still
// gives false. The target is named by the source's file name alone, so same-named sources from
// different folders end as one file, with the later replacing the earlier. With three files the
// status runs "Backing up file 1 of 3." to "3 of 3.", and an ignored file still advances the
// progress.
bool BackupCopier::BackupFiles(const QStringList& files, const QString& destination,
                               const Callbacks& callbacks) {
    const int total = int(files.size());
    for (int n = 0; n < total; ++n) {
        if (stopped(callbacks))
            return false;
        const QString& source = files[n];
        showLine(callbacks, QStringLiteral("Backing up file %1 of %2.").arg(n + 1).arg(total),
                 source + QStringLiteral(" ----> ") + destination);
        const QString target = withSeparator(destination) + GetFileName(source);
        if (!withDecisions(
                callbacks, [&] { CopyWhole(source, target); },
                [&](const RuntimeError& err) {
                    return QStringLiteral("Error copying file '") + source +
                           QStringLiteral("' to '") + target + QStringLiteral("' (") +
                           QString::number(err.number()) + QStringLiteral("): ") +
                           err.description();
                }))
            return false;
        if (callbacks.progress)
            callbacks.progress->advance();
    }
    return !stopped(callbacks);
}

bool BackupCopier::RestoreFiles(const QString& archiveFolder, const QString& restoreFolder,
                                const QStringList& lines, const QString& journal,
                                const Callbacks& callbacks) {
    const QString into = withSeparator(restoreFolder);
    // Staged copies not yet swapped in are deleted when this ends early.
    FileSetReplacement set(journal);
    const int total = int(lines.size());
    for (int n = 0; n < total; ++n) {
        if (stopped(callbacks))
            return false;
        const QString& line = lines[n];
        showLine(callbacks, QStringLiteral("Restoring file %1 of %2.").arg(n + 1).arg(total),
                 line + QStringLiteral(" ----> ") + into);
        // Separators become "/" and only the name part is kept, so the search looks directly in
        // archiveFolder (hidden files included, no sub-folders) whatever folder the line names.
        const QString name = GetFileName(QDir::fromNativeSeparators(line));
        const auto stage = [&] {
            const BackupFileSearch::Result found =
                BackupFileSearch::FindMatchingFiles(archiveFolder, name, true, true, false);
            if (found.files.isEmpty())
                throw RuntimeError(53,
                                   found.Error.isEmpty()
                                       ? QStringLiteral("File not found: '%1'")
                                             .arg(withSeparator(archiveFolder) + name)
                                       : found.Error,
                                   kSource);
            // Each match is copied to the staged path that set.Stage gives for its namesake in the
            // restore folder; nothing there is replaced yet.
            for (const QString& source : found.files)
                copyBytes(source, set.Stage(into + GetFileName(source)), true);
        };
        if (!withDecisions(callbacks, stage, [&](const RuntimeError& err) {
                return QStringLiteral("Error copying file '") + withSeparator(archiveFolder) +
                       name + QStringLiteral("' to '") + into + QStringLiteral("' (") +
                       QString::number(err.number()) + QStringLiteral("): ") + err.description();
            }))
            return false;
        if (callbacks.progress)
            callbacks.progress->advance();
    }
    if (stopped(callbacks))
        return false;

    const auto restoreError = [](const QString& target) {
        return [target](const RuntimeError& err) {
            return QStringLiteral("Error restoring file '") + target + QStringLiteral("' (") +
                   QString::number(err.number()) + QStringLiteral("): ") + err.description();
        };
    };
    // Whatever refuses (a database in use) refuses before any file is replaced.
    for (const QString& target : set.Targets()) {
        // skipped holds whether the last attempt failed. A Retry that succeeds clears it, while an
        // Ignore returns with it set, so that target is taken out of the set.
        bool skipped = false;
        if (!withDecisions(
                callbacks,
                [&] {
                    try {
                        if (QFileInfo::exists(target))
                            SettleDatabaseFile(target);
                    } catch (const RuntimeError&) {
                        skipped = true;
                        throw;
                    }
                    skipped = false;
                },
                restoreError(target)))
            return false;
        if (skipped)
            set.Unstage(target);
    }
    // Ignore cannot make a failed swap a success: what is left is finished at the next start.
    bool committed = false;
    // Retry calls Commit again; Abort and Ignore both leave committed false, so the restore
    // reports failure.
    withDecisions(
        callbacks,
        [&] {
            set.Commit();
            committed = true;
        },
        restoreError(QDir::toNativeSeparators(QDir::cleanPath(restoreFolder))));
    return committed;
}
