/*
 * Registers Liberation families as Qt font substitutes for Arial, Arial Narrow, Times New Roman
 * and Consolas, so a lookup of a missing Windows family falls to its metric-compatible
 * replacement.
 */
#include "platform/Fonts.h"

#include <QFont>

namespace korvante::platform {

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    // Courier New's metrics, about 9% wider than Consolas.
    QFont::insertSubstitution(QStringLiteral("Consolas"), QStringLiteral("Liberation Mono"));
}

} // namespace korvante::platform
