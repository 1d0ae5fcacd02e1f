#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace korvante::platform {

// Colours as the suite stores them: 0x00BBGGRR for a literal colour, 0xFF0000nn (or the older 0x800000nn) for
// the system colour number nn. System colours follow the current palette of the application.
QColor colourFromEncoding(std::uint32_t encoded);

// The palette role standing for a system colour number (COLOR_BTNFACE is 15, COLOR_INFOBK 24 ...).
QPalette::ColorRole paletteRoleOfSystemColour(int number);

// The colours the screens name.
inline constexpr std::uint32_t clBtnFace = 0xFF00000F;
inline constexpr std::uint32_t clInfoBk = 0xFF000018;
inline constexpr std::uint32_t clWhite = 0x00FFFFFF;
inline constexpr std::uint32_t clRed = 0x000000FF;
inline constexpr std::uint32_t clNavy = 0x00800000;
inline constexpr std::uint32_t clMaroon = 0x00000080;
inline constexpr std::uint32_t clGray = 0x00808080;
// A required control left empty (red 255, green 255, blue 210).
inline constexpr std::uint32_t clRequiredMissing = 0x00D2FFFF;

} // namespace korvante::platform
