#pragma once

#include <QString>

namespace korvante::platform {

// The lock file of an installation, in its program folder (Windows form, ending in "\"). Every running program
// of the installation holds it shared; the installation tool takes it exclusively before it replaces anything,
// so that it never deletes a database under a running program. The file itself is never written or removed.
QString installationLockPath(const QString& programFolder);

class InstallationLock
{
public:
    enum class State {
        Held,   // the lock is ours until this object goes
        Busy,   // another holder stands in the way
        Failed, // the lock file could not be opened or made
    };

    // For a running program: any number of programs hold it at once. Busy while the installation tool holds it,
    // after waiting up to `patienceMs` for a passing check of the tool. Only reads an existing file (the tool
    // makes it), so a read-only program folder does not matter; Failed where there is none.
    static InstallationLock holdShared(const QString& windowsPath, int patienceMs = 1000);

    // For the installation tool: makes the file when missing and does not wait; Busy while any program runs.
    static InstallationLock tryExclusive(const QString& windowsPath);

    InstallationLock() = default;
    InstallationLock(InstallationLock&& other) noexcept;
    InstallationLock& operator=(InstallationLock&& other) noexcept;
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;
    ~InstallationLock();

    State state() const { return state_; }
    bool isHeld() const { return state_ == State::Held; }

    // Gives the lock up now.
    void release();

private:
    static InstallationLock tryOnce(const QString& windowsPath, bool exclusive);

    State state_ = State::Failed;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
#endif
};

} // namespace korvante::platform
