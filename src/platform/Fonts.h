#pragma once

namespace korvante::platform {

// The window is laid out in the metrics of Arial, Arial Narrow, Times New Roman and Consolas. Where those
// fonts are missing (Linux), their metric-compatible substitutes (Liberation) stand in for them; where the
// substitutes are missing too, the window system's fallback does.
void installFontSubstitutes();

} // namespace korvante::platform
