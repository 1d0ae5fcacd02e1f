/*
 * Provides the process-level services the program needs from the operating system: the logged-on
 * user's name, the Windows screen-saver flag, memory figures for the process, and a process-wide
 * clock and pause that tests can replace. On Windows the figures come from the process memory
 * counters. Elsewhere they come from /proc/self/status, with getrusage as a fallback for the peak.
 * The clock and pause each live in a function-local slot that holds the real implementation until
 * setClock or setPause replaces it. Every read and replacement of a slot takes the same mutex.
 */
#include "platform/System.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <mutex>

#ifdef Q_OS_WIN
#include <psapi.h>
#include <windows.h>
#else
#include <pwd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#endif

namespace korvante::platform {

namespace {

// Size of the Windows name buffer, terminator included; the Linux branch cuts its result to one
// less, so both platforms give at most 49 characters.
constexpr int kUserNameBuffer = 50;

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class ThreadPause : public Pause
{
public:
    void sleep(int milliseconds) override
    {
        // A zero or negative wait returns at once; cast to unsigned long, a negative count would
        // otherwise become a very long sleep.
        if (milliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
};

// Guards both slots, so a test installing a clock never races a reader fetching one.
std::mutex servicesMutex;

std::shared_ptr<Clock>& clockSlot()
{
    // Built on the first call, so a caller reaching the clock during static initialisation still
    // finds the real one.
    static std::shared_ptr<Clock> slot = std::make_shared<SystemClock>();
    return slot;
}

std::shared_ptr<Pause>& pauseSlot()
{
    static std::shared_ptr<Pause> slot = std::make_shared<ThreadPause>();
    return slot;
}

} // namespace

QString systemUserName()
{
#ifdef Q_OS_WIN
    char buffer[kUserNameBuffer] = {};
    DWORD size = kUserNameBuffer;
    // Fails when the name does not fit in 50 bytes, and then the result is empty.
    if (!GetUserNameA(buffer, &size))
        return {};
    return fromCp1252(QByteArray(buffer));
#else
    QByteArray name;
    // sysconf returns -1 when the system sets no limit, so a 16384-byte buffer is used instead.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : size_t(16384));
    passwd entry{};
    passwd* found = nullptr;
    // Looks up the effective user with the reentrant call; when that gives no name, USER and then
    // LOGNAME are tried.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        name = QByteArray(found->pw_name);
    if (name.isEmpty())
        name = qgetenv("USER");
    if (name.isEmpty())
        name = qgetenv("LOGNAME");
    return QString::fromLocal8Bit(name).left(kUserNameBuffer - 1);
#endif
}

void clearScreenSaverRunning()
{
#ifdef Q_OS_WIN
    BOOL previous = FALSE;
    // A parameter of 0 marks the screen saver as not running; the previous state is received and
    // ignored.
    SystemParametersInfoA(97 /* SPI_SETSCREENSAVERRUNNING */, 0, &previous, 0);
#endif
}

#ifndef Q_OS_WIN
namespace {

// A "Vm..." line of /proc/self/status in bytes; -1 where there is none.
qint64 statusMemory(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024; // kB
    }
    return -1;
}

} // namespace
#endif

qint64 peakMemoryBytes()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters = {};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return qint64(counters.PeakWorkingSetSize);
    return 0;
#else
    // The status line follows a reset of the peak, and starts afresh in a started program; the resource usage
    // does neither (the kernel keeps ru_maxrss across exec).
    if (const qint64 peak = statusMemory("VmHWM"); peak >= 0)
        return peak;
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024; // kilobytes on Linux
#endif
}

qint64 currentMemoryBytes()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters = {};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return qint64(counters.WorkingSetSize);
    return 0;
#else
    // A missing figure (-1) is reported as 0.
    return std::max<qint64>(statusMemory("VmRSS"), 0);
#endif
}

bool resetPeakMemory()
{
#ifdef Q_OS_WIN
    return false;
#else
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to clear_refs resets the peak resident set; success needs the one byte
    // to be written.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
#endif
}

void releaseFreeMemory()
{
#ifdef __GLIBC__
    // Returns free memory at the top of the glibc heap to the system; other C libraries do nothing
    // here.
    malloc_trim(0);
#endif
}

Clock& clock()
{
    // The lock covers fetching the slot; the returned reference stays with the caller.
    std::lock_guard lock(servicesMutex);
    return *clockSlot();
}

Pause& pause()
{
    std::lock_guard lock(servicesMutex);
    return *pauseSlot();
}

void setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(servicesMutex);
    // A null pointer puts back a fresh real clock.
    clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

void setPause(std::shared_ptr<Pause> pause)
{
    std::lock_guard lock(servicesMutex);
    pauseSlot() = pause ? std::move(pause) : std::make_shared<ThreadPause>();
}

} // namespace korvante::platform
