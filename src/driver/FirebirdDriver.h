#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
// writeFirebirdRoot makes (or refreshes) such a folder; it never replaces an entry it did not make.
void writeFirebirdRoot(const QString& nativeFolder);

// What writeFirebirdRoot puts into the folder: the links to the system's engine files, by name, and the first
// line of its own firebird.conf, by which it knows the file as its own.
const QStringList& firebirdRootLinks();
const QByteArray& firebirdRootHeader();

// When the client library is first loaded to open a local file, the FIREBIRD environment variable is pointed
// at "<executable folder>/firebird", whatever it held: that root is made or repaired when incomplete, and the
// attach is refused with a message naming it when it cannot be. For a server the environment is left as it is.
// useFirebirdRoot chooses another folder (tools and tests); it has no effect once the library is loaded.
void useFirebirdRoot(const QString& nativeFolder);

} // namespace korvante::driver
