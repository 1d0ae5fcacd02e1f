/*
 * Normalises a formula name for storage: it lowers ASCII case, puts capitals only where the rules
 * below say, turns apostrophes into spaces and reduces listed accented letters to plain ones.
 */
#include "catalogue/FormulaName.h"

#include "platform/Cp1252.h"

namespace korvante::catalogue {

namespace {

QChar upperAsciiChar(QChar c)
{
    // Only a to z change; every other character comes back as it is.
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
}

char16_t plainLetter(char16_t c)
{
    // Each listed code point maps to the lowercase letter its group returns, and all others pass
    // unchanged, so the length never changes.
    switch (c) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
        return u'a';
    case 0xC7:
    case 0xE7:
        return u'c';
    case 0xC9:
    case 0xCA:
    case 0xE9:
    case 0xEA:
        return u'e';
    case 0xCD:
    case 0xED:
        return u'i';
    case 0xD1:
    case 0xF1:
        return u'n';
    case 0xD3:
    case 0xD4:
    case 0xD5:
    case 0xF3:
    case 0xF4:
    case 0xF5:
        return u'o';
    case 0xDA:
    case 0xDB:
    case 0xDC:
    case 0xFA:
    case 0xFB:
    case 0xFC:
        return u'u';
    default:
        return c;
    }
}

} // namespace

QString StripAccents(const QString& text)
{
    QString plain = text;
    for (QChar& c : plain)
        c = QChar(plainLetter(c.unicode()));
    return plain;
}

QString NormalizeFormulaName(const QString& text)
{
    // E.g. "VITAMINA c" becomes "vitamina c", then "Vitamina c", then "Vitamina C" at index 9; the
    // size check makes sure index 9 exists.
    QString name = platform::lowerAscii(text);
    if (!name.isEmpty())
        name[0] = upperAsciiChar(name[0]);
    if (platform::lowerAscii(name.left(8)) == QLatin1String("vitamina") && name.size() >= 10)
        name[9] = upperAsciiChar(name[9]);
    name.replace(u'\'', u' ');
    // Stripping runs last, so a first letter found in the table ends up lowercase.
    return StripAccents(name);
}

} // namespace korvante::catalogue
