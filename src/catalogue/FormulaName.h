#pragma once

#include <QString>

namespace korvante::catalogue {

// A formula's name as it is stored: lower-cased but for its first letter (and the letter after "vitamina "),
// apostrophes turned into blanks, the common Portuguese accents stripped. Only a to z change case.
QString NormalizeFormulaName(const QString& text);

// The accented letters of Portuguese (and ñ) replaced by their plain lower-case letter; every other character
// stays as it is.
QString StripAccents(const QString& text);

} // namespace korvante::catalogue
