#include "platform/Colours.h"

#include <QGuiApplication>

namespace korvante::platform {

QPalette::ColorRole paletteRoleOfSystemColour(int number)
{
    switch (number) {
    case 0: // scroll bar
    case 4: // menu
    case 10:
    case 11:
    case 15: // button face
    case 30: // menu bar
        return QPalette::Button;
    case 1:  // desktop
    case 12: // application workspace
    case 16: // button shadow
        return QPalette::Dark;
    case 2:  // active caption
    case 13: // highlight
    case 27:
    case 29: // menu highlight
        return QPalette::Highlight;
    case 3: // inactive caption
    case 28:
        return QPalette::Mid;
    case 5: // window
        return QPalette::Base;
    case 6: // window frame
    case 21:
        return QPalette::Shadow;
    case 7: // menu text
    case 8: // window text
        return QPalette::WindowText;
    case 9:  // caption text
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 17: // grey text
        return QPalette::PlaceholderText;
    case 18: // button text
    case 19:
        return QPalette::ButtonText;
    case 20: // button highlight
        return QPalette::Light;
    case 22: // 3D light
        return QPalette::Midlight;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    case 26: // hot-tracked item
        return QPalette::Link;
    default:
        return QPalette::Button;
    }
}

QColor colourFromEncoding(std::uint32_t encoded)
{
    const std::uint32_t kind = encoded & 0xFF000000u;
    if (kind == 0xFF000000u || kind == 0x80000000u) {
        const auto role = paletteRoleOfSystemColour(int(encoded & 0xFFu));
        return QGuiApplication::palette().color(QPalette::Active, role);
    }
    if (kind != 0)
        return {}; // no colour, or the default one: the caller keeps its own
    return QColor(int(encoded & 0xFFu), int((encoded >> 8) & 0xFFu), int((encoded >> 16) & 0xFFu));
}

} // namespace korvante::platform
