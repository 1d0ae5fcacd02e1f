#pragma once

#include "platform/Dialogs.h"
#include "platform/System.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace korvante::test {

// For tests: records every text shown and answers questions from a queue (No when the queue is empty).
class ScriptedDialogs : public platform::Dialogs
{
public:
    struct Question
    {
        QString text;
        QString caption;
    };

    void message(const QString& text) override;
    bool ask(const QString& text, const QString& caption) override;

    void answer(bool yes) { answers_.push_back(yes); }
    const QStringList& messages() const { return messages_; }
    const std::vector<Question>& questions() const { return questions_; }
    void clear();

private:
    QStringList messages_;
    std::vector<Question> questions_;
    std::deque<bool> answers_;
};

// A clock standing still until a test moves it, and a pause that only counts.
class FixedClock : public platform::Clock
{
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }

private:
    QDateTime at_;
};

class RecordingPause : public platform::Pause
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

} // namespace korvante::test
