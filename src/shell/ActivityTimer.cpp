/*
 * Keeps a heartbeat file: each Timer1 tick stops the timer, rewrites the activity file with the
 * clock's date and time, and then restarts it.
 */
#include "shell/ActivityTimer.h"

#include "platform/Files.h"
#include "platform/System.h"

#include <QTimer>

namespace korvante::shell {

void Timer1Timer(QTimer& timer1)
{
    timer1.stop();
    const QDateTime now = platform::clock().now();
    platform::writeTextLines(ActivityFilePath,
                             {now.toString(QStringLiteral("dd/MM/yy")), now.toString(QStringLiteral("hh:mm:ss"))});
    timer1.start();
}

} // namespace korvante::shell
