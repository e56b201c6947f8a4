#pragma once

#include <QString>
#include <functional>

// Whether a database file lies on a network file system, where SQLite's write-ahead journal and
// locks do not hold between computers.
namespace NetworkFileSystem {

// The network file system holding `path` or its folder ("nfs", "cifs", "smb2", "sshfs" ...);
// empty when it is local.
QString of(const QString& path);

// Tests decide what of() answers; an empty function restores the real check.
void setCheckForTesting(std::function<QString(const QString&)> check);

} // namespace NetworkFileSystem
