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

// A clock standing still until a test moves it, and a pause that only counts.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }

private:
    QDateTime at_;
};

class RecordingPause : public Pause
{
public:
    void sleep(int milliseconds) override
    {
        total_ += milliseconds;
        ++calls_;
    }
    int totalMilliseconds() const { return total_; }
    int calls() const { return calls_; }

private:
    int total_ = 0;
    int calls_ = 0;
};

} // namespace korvante::platform
