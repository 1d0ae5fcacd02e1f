#pragma once

#include "platform/Colours.h"

#include <QPalette>
#include <QWidget>
#include <cstdint>

namespace korvante::controls {

// Paints the ground of an entry control (an edit, a combo's text, a memo or a grid) in a colour of the suite's
// encoding.
inline void paintControl(QWidget* control, std::uint32_t colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, platform::colourFromEncoding(colour));
    control->setPalette(palette);
}

// The ground colour a control shows now.
inline QColor controlColour(const QWidget* control)
{
    return control->palette().color(QPalette::Base);
}

} // namespace korvante::controls
