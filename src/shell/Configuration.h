#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace korvante {
struct Session;
}

namespace korvante::shell {

inline const QString ConfigurationMissingMessage =
    QStringLiteral("Arquivo KORVANTE.INI não encontrado. Execute o programa Dorvex.exe para criá-lo.");

// The system button-face colour the screens have until the configuration names another.
constexpr std::uint32_t DefaultBackgroundColour = 0xFF00000F;

// Fills ProgramFolder and the eight settings of the session from KORVANTE.INI beside the executable, a
// fixed-column file of Windows-1252 lines. A missing or unreadable file is reported and ends the program
// (throws ProgramExit: code 0 when missing, 1 when unreadable); a colour that is not a whole number is
// reported and the default colour is used.
void ReadConfiguration();

// Stores the settings the lines of a configuration file give, as ReadConfiguration does; the file is named in
// the colour message.
void ApplyConfigurationLines(Session& s, const QStringList& lines, const QString& file);

// Removes blanks (spaces only) from the start and from the end.
QString TrimBlanks(const QString& text);

} // namespace korvante::shell
