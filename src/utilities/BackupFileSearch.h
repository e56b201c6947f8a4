#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Expands one backup list entry with wildcards into the files it names.
class BackupFileSearch {
public:
    struct Result {
        QStringList files;
        bool cancelled = false;
        // A folder could not be listed (Error holds why); the file list is then empty.
        QString Error;
    };

    // Called with each file taken; returns false to cancel the search.
    using Visitor = std::function<bool(const QString& path)>;

    // Lists `folder` and takes every file whose name matches `pattern` (BackupPattern), in name
    // order; with `recurse` it searches each sub-folder in turn, hidden or not. A hidden file is
    // one whose name starts with "." and is taken only with `includeHidden`; this platform has
    // no system files, so `includeSystem` changes nothing. Folders reached through a symbolic link
    // are not searched, so a link cannot lead the search in a circle. A cancelled search, or a
    // folder that cannot be listed, gives an empty result.
    static Result FindMatchingFiles(const QString& folder, const QString& pattern,
                                    bool includeHidden, bool includeSystem, bool recurse,
                                    const Visitor& visit = {});
};
