#include "platform/System.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QThread>
#include <mutex>

#ifdef Q_OS_WIN
#include <psapi.h>
#include <windows.h>
#else
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#endif

namespace korvante::platform {

namespace {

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
        if (milliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
};

std::mutex servicesMutex;

std::shared_ptr<Clock>& clockSlot()
{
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
    if (!GetUserNameA(buffer, &size))
        return {};
    return fromCp1252(QByteArray(buffer));
#else
    QByteArray name;
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : size_t(16384));
    passwd entry{};
    passwd* found = nullptr;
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
    SystemParametersInfoA(97 /* SPI_SETSCREENSAVERRUNNING */, 0, &previous, 0);
#endif
}

qint64 peakMemoryBytes()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters = {};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return qint64(counters.PeakWorkingSetSize);
    return 0;
#else
    // The kernel keeps ru_maxrss across exec, so a process started by a bigger one would report its parent's
    // peak; the memory map's own high-water mark starts afresh.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024; // "VmHWM:  1234 kB"
        }
    }
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024; // kilobytes on Linux
#endif
}

Clock& clock()
{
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
    clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

void setPause(std::shared_ptr<Pause> pause)
{
    std::lock_guard lock(servicesMutex);
    pauseSlot() = pause ? std::move(pause) : std::make_shared<ThreadPause>();
}

} // namespace korvante::platform
