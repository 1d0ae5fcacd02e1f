#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace korvante::platform {

// The operating system's name of the logged-on user, read into a 50-character buffer (at most 49
// characters); empty when the system gives none.
QString systemUserName();

// Tells the system that no screen saver is running (SPI_SETSCREENSAVERRUNNING, 0); no effect off Windows.
void clearScreenSaverRunning();

// The most memory this process has held at once (its peak resident set), in bytes.
qint64 peakMemoryBytes();
// The memory this process holds now (its resident set), in bytes.
qint64 currentMemoryBytes();
// Starts the peak over from the memory held now, so that a measurement sees its own peak; false where the
// system cannot.
bool resetPeakMemory();
// Gives freed heap memory back to the system, so that the memory held reflects what is in use.
void releaseFreeMemory();

// Time and pauses go through these so that tests never wait.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class Pause
{
public:
    virtual ~Pause() = default;
    virtual void sleep(int milliseconds) = 0;
};

// The process-wide clock and pause; the real ones until a test installs its own (a null pointer restores them).
Clock& clock();
Pause& pause();
void setClock(std::shared_ptr<Clock> clock);
void setPause(std::shared_ptr<Pause> pause);

} // namespace korvante::platform
