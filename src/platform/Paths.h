#pragma once

#include <QString>

namespace korvante::platform {

// The program builds every path in Windows form ("C:\korvante\Dados\KORVANTE.BD", "\\HOST\share\x") and
// maps it to a native path only at the moment the file system is touched.
//
// POSIX mapping: backslashes become slashes; drive "X:\" is the folder named by KORVANTE_DRIVE_X (by default
// $HOME/.korvante/drive_x, so $HOME/.korvante/drive_c for C:); "\\HOST\rest" is $KORVANTE_UNC_ROOT/HOST/rest (default
// /net); a path without drive is the same path with slashes. A name missing under its exact spelling is matched
// case-insensitively against what exists, as Windows finds files. On Windows the path is returned unchanged.
QString nativePath(const QString& windowsPath);
// The same, also telling whether what the path names exists (a link even when its target is missing).
QString nativePath(const QString& windowsPath, bool* found);

// The reverse of nativePath for an absolute native path: "C:\..." under a mapped drive, "\\HOST\..." under the
// UNC root, otherwise the native path with backslashes.
QString windowsPath(const QString& nativePath);

// The folder of the running executable in Windows form, ending in "\".
QString programFolder();

// The native folder of the running executable, without a trailing separator.
QString executableFolder();

// Overrides the executable's native path (tests and tools that act for the installed program).
void setExecutablePathForTesting(const QString& nativeExecutablePath);

} // namespace korvante::platform
