#pragma once

#include <QString>

class QTimer;

namespace korvante::shell {

inline const QString ActivityFilePath = QStringLiteral("c:\\korvante\\ULTATIV.LLF");

// Tick of Timer1: replaces the activity file with the current date (dd/mm/yy) and time (hh:nn:ss), one per
// line. A failed write throws and leaves the timer stopped for the rest of the run.
void Timer1Timer(QTimer& timer1);

} // namespace korvante::shell
