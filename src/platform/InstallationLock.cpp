/*
 * Takes an advisory lock on the installation's lock file, shared for running programs and
 * exclusive for the installation tool. holdShared retries tryOnce every 20 ms while the answer is
 * Busy and patience lasts; tryExclusive tries once. tryOnce locks without blocking, through
 * LockFileEx on Windows and flock elsewhere. The object owns the handle or descriptor: a move
 * hands it over and leaves the source Failed, and release or destruction unlocks and closes it.
 */
#include "platform/InstallationLock.h"

#include "platform/Paths.h"

#include <QDeadlineTimer>
#include <QThread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace korvante::platform {

// A backslash is added only when missing, so "C:\korvante" and "C:\korvante\" give the same path;
// an empty folder yields the bare file name.
QString installationLockPath(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'\\'))
        folder += u'\\';
    return folder + QStringLiteral("KORVANTE.LCK");
}

InstallationLock InstallationLock::holdShared(const QString& windowsPath, int patienceMs)
{
    // The deadline starts before the first try, so with 1000 ms the last retry begins about 1020
    // ms later at most; Held and Failed return at once.
    const QDeadlineTimer deadline(patienceMs);
    for (;;) {
        InstallationLock lock = tryOnce(windowsPath, false);
        if (lock.state() != State::Busy || deadline.hasExpired())
            return lock;
        QThread::msleep(20);
    }
}

InstallationLock InstallationLock::tryExclusive(const QString& windowsPath)
{
    return tryOnce(windowsPath, true);
}

#ifdef _WIN32

InstallationLock InstallationLock::tryOnce(const QString& windowsPath, bool exclusive)
{
    InstallationLock lock;
    const std::wstring path = nativePath(windowsPath).toStdWString();
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle = exclusive ? CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                                    : CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lock;
    // One byte, locked whether or not the file reaches it; nobody reads or writes the file.
    OVERLAPPED overlapped = {};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(handle, flags, 0, 1, 0, &overlapped)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        // The error is read before CloseHandle can replace it; only a conflicting holder counts as
        // Busy, anything else as Failed.
        lock.state_ = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? State::Busy : State::Failed;
        return lock;
    }
    lock.handle_ = handle;
    lock.state_ = State::Held;
    return lock;
}

void InstallationLock::release()
{
    if (handle_) {
        OVERLAPPED overlapped = {};
        UnlockFileEx(handle_, 0, 1, 0, &overlapped);
        CloseHandle(handle_);
        handle_ = nullptr;
    }
    // Leaves the object Failed, so a released lock never reports Held; a second call finds a null
    // handle and changes nothing.
    state_ = State::Failed;
}

InstallationLock::InstallationLock(InstallationLock&& other) noexcept
    : state_(std::exchange(other.state_, State::Failed)), handle_(std::exchange(other.handle_, nullptr))
{
}

InstallationLock& InstallationLock::operator=(InstallationLock&& other) noexcept
{
    if (this != &other) {
        // The lock held now is given up first, or its handle would be lost.
        release();
        state_ = std::exchange(other.state_, State::Failed);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

#else

InstallationLock InstallationLock::tryOnce(const QString& windowsPath, bool exclusive)
{
    InstallationLock lock;
    const QByteArray path = nativePath(windowsPath).toLocal8Bit();
    // flock belongs to the open file, not to the process: two holders in one process meet as two processes
    // do, and the descriptor is not handed down to programs started from here.
    const int descriptor = exclusive ? ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)
                                     : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return lock;
    int result;
    // A signal can interrupt flock with EINTR; the call is repeated instead of reporting Failed.
    do
        result = ::flock(descriptor, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is read before close can change it; the descriptor is closed either way, so a Busy
        // or Failed lock owns nothing.
        lock.state_ = errno == EWOULDBLOCK ? State::Busy : State::Failed;
        ::close(descriptor);
        return lock;
    }
    lock.descriptor_ = descriptor;
    lock.state_ = State::Held;
    return lock;
}

void InstallationLock::release()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_); // gives the flock up
        descriptor_ = -1;
    }
    state_ = State::Failed;
}

InstallationLock::InstallationLock(InstallationLock&& other) noexcept
    : state_(std::exchange(other.state_, State::Failed)), descriptor_(std::exchange(other.descriptor_, -1))
{
}

InstallationLock& InstallationLock::operator=(InstallationLock&& other) noexcept
{
    if (this != &other) {
        release();
        state_ = std::exchange(other.state_, State::Failed);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

#endif

InstallationLock::~InstallationLock()
{
    release();
}

} // namespace korvante::platform
