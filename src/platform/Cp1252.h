#pragma once

#include <QByteArray>
#include <QString>

namespace korvante::platform {

// Windows-1252, all 256 codes: 0x80-0x9F are the typographic characters where defined and the C1 control
// characters for the five codes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D), so that every
// byte survives a round trip.
QString fromCp1252(const QByteArray& bytes);
QString fromCp1252(const char* bytes, qsizetype size);

// Characters with no Windows-1252 code make ok false and are written as "?".
QByteArray toCp1252(const QString& text, bool* ok = nullptr);

// True when every character of the text has a Windows-1252 code.
bool isCp1252(const QString& text);

// The first character of the text that has no Windows-1252 code, whole (both halves of a character outside the
// basic plane), or a null text.
QString firstNonCp1252(const QString& text);

// Upper- and lower-casing as the suite does it: only a to z and A to Z change; accented letters never do.
QString upperAscii(const QString& text);
QString lowerAscii(const QString& text);

} // namespace korvante::platform
