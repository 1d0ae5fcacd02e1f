#pragma once

#include <QString>

namespace korvante::shell {

inline const QString ConfigurationMissingMessage =
    QStringLiteral("Arquivo KORVANTE.INI não encontrado. Execute o programa Dorvex.exe para criá-lo.");

// Fills ProgramFolder and the eight settings of the session from KORVANTE.INI beside the executable, a
// fixed-column file of Windows-1252 lines. A missing or unreadable file is reported and ends the program
// (throws ProgramExit: code 0 when missing, 1 when unreadable); a colour that is not a whole number is
// reported and the colour stays as it was.
void ReadConfiguration();

// Removes blanks (spaces only) from the start and from the end.
QString TrimBlanks(const QString& text);

} // namespace korvante::shell
