#pragma once

#include <QString>

namespace korvante::driver {

// The native file the client library is loaded from for a library name of the connection settings:
// "gds32.dll" in any case is the platform's Firebird client; a path ending in GDS32.DLL is the platform's
// client file in that folder, mapped to a native folder.
QString clientLibraryFile(const QString& libraryName);

// The database string as the client library takes it: with a host it is sent as it stands; an empty host
// (":C:\...") is replaced by the mapped native path, opened by the embedded engine.
QString clientDatabaseString(const QString& database);

// Several processes may share one database file only when the embedded engine runs SuperClassic. An
// installation keeps a configuration root of its own for that: a folder with a firebird.conf
// ("ServerMode = SuperClassic") and links to the system's plugins, intl, lib, UDF and firebird.msg.
// writeFirebirdRoot makes (or refreshes) such a folder.
void writeFirebirdRoot(const QString& nativeFolder);

// Before the client library is first loaded, the FIREBIRD environment variable is pointed at
// "<executable folder>/firebird" when that folder holds a firebird.conf and FIREBIRD is not set already.
// useFirebirdRoot does the same for an explicit folder (tools and tests); it has no effect once the library
// is loaded or when FIREBIRD is set.
void useFirebirdRoot(const QString& nativeFolder);

} // namespace korvante::driver
