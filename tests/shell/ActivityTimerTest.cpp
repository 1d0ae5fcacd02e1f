/*
 * Tests the activity timer handler Timer1Timer. It runs every 30 seconds and writes the clock's
 * date and time to ULTATIV.LLF on drive C. When a write fails it shows one message, leaves the
 * timer stopped and keeps the window open.
 */
#include "support/ShellFixture.h"

#include "shell/ActivityTimer.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using ActivityTimerTest = ShellTest;

TEST_F(ActivityTimerTest, EachTickReplacesTheActivityFile)
{
    startOrFail();
    const QString file = p().drive().native(QStringLiteral("C:\\korvante\\ULTATIV.LLF"));
    p().clock().set(QDateTime(QDate(2009, 3, 7), QTime(14, 5, 30)));
    auto& timer = *p().ui().Timer1;
    EXPECT_EQ(timer.interval(), 30000);
    // The handler is called directly, so the write happens without waiting 30 seconds.
    shell::Timer1Timer(timer);
    // The date is written as day/month/two-digit year and the time as hours:minutes:seconds, each
    // line ended by CRLF.
    EXPECT_EQ(readFile(file), QByteArray("07/03/09\r\n14:05:30\r\n"));
    EXPECT_TRUE(timer.isActive());
    p().clock().set(QDateTime(QDate(2010, 12, 31), QTime(9, 0, 1)));
    shell::Timer1Timer(timer);
    EXPECT_EQ(readFile(file), QByteArray("31/12/10\r\n09:00:01\r\n"));
}

TEST_F(ActivityTimerTest, AFailedTickIsReportedAndTheTimerStaysStopped)
{
    startOrFail();
    const QString file = p().drive().native(QStringLiteral("C:\\korvante\\ULTATIV.LLF"));
    QFile::remove(file);
    // A folder at the file's path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    auto& timer = *p().ui().Timer1;
    // A 1 ms interval makes the real timer fire, and events are processed for up to 3 seconds
    // until the failure message appears.
    timer.start(1);
    QDeadlineTimer deadline(3000);
    while (messages().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Never started again: no second message however long the program runs.
    QTest::qWait(50);
    QDir().rmdir(file);
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("Não foi possível gravar o arquivo \"c:\\korvante\\ULTATIV.LLF\".")});
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(p().window().isVisible()) << "the program goes on";
}

} // namespace
