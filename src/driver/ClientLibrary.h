#pragma once

#include <QString>

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
class IStatus;
} // namespace Firebird

namespace korvante::driver {

// A Firebird client library loaded once per file and kept for the life of the process: unloading it while
// its engine threads run is not safe.
class ClientLibrary
{
public:
    // Loads the library for a library name of the connection settings (see clientLibraryFile); throws
    // DatabaseError naming the library when it cannot be loaded or is not a Firebird 3 client. For local files
    // (the embedded engine) the first load gives the engine the installation's own configuration root.
    static ClientLibrary& load(const QString& libraryName, bool forLocalFiles);

    Firebird::IMaster* master() const { return master_; }
    Firebird::IProvider* provider() const { return provider_; }
    Firebird::IUtil* util() const { return util_; }

    // The server's own text for a failed call, and its SQL code (0 when unknown).
    QString formatStatus(const Firebird::IStatus* status) const;
    int sqlCode(const Firebird::IStatus* status) const;

private:
    Firebird::IMaster* master_ = nullptr;
    Firebird::IProvider* provider_ = nullptr;
    Firebird::IUtil* util_ = nullptr;
    void* sqlCode_ = nullptr; // isc_sqlcode, when the library has it
};

// The client library and its embedded engine take SIGINT and SIGTERM for a shutdown of their own and then
// carry on, so a program that used them would no longer end when asked to. While one of these lives, what
// the library installs is undone at its end: the program keeps the dispositions it had.
class KeepTerminationSignals
{
public:
    KeepTerminationSignals();
    ~KeepTerminationSignals();
    KeepTerminationSignals(const KeepTerminationSignals&) = delete;
    KeepTerminationSignals& operator=(const KeepTerminationSignals&) = delete;

private:
    void* saved_ = nullptr;
};

} // namespace korvante::driver
