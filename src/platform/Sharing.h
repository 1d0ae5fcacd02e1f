#pragma once

#include <QString>

namespace korvante::platform {

// An installation made by the administrator is used by the pharmacy's ordinary accounts: on Linux the files
// the program and its engine open are handed to one group, which those accounts join. On Windows every account
// may already use what the administrator installs, and none of this applies.

// The group: the database engine's own, which its lock files already belong to.
QString sharedGroup();

// Whether the group exists on this computer (it comes with the engine's packages).
bool sharedGroupExists();

// Whether this process runs as the administrator (root), the only one that can hand files to a group.
bool runningAsAdministrator();

// Gives `nativePath` (and, with `recursive`, everything under it except symbolic links) to the shared group
// with read and write for the group; folders keep the group for what is made in them later. Returns an
// empty text, or the reason it could not.
QString shareWithGroup(const QString& nativePath, bool recursive);

// The folder where the embedded engine keeps its lock files (FIREBIRD_LOCK, or /tmp/firebird), made and shared
// like the rest, and kept so across restarts through systemd-tmpfiles where the system has it. Returns an
// empty text, or the reason it could not; `folder` receives the folder.
QString shareEngineLockFolder(QString* folder = nullptr);

} // namespace korvante::platform
