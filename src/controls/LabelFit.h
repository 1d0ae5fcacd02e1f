#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

namespace korvante::controls {

// Sets a label's caption in its designed font, smaller when the caption would not fit the label's width, so a
// long caption stays whole (down to a smallest size still read comfortably).
inline void setCaptionFitting(QLabel* label, const QString& caption, int designPixels, int smallestPixels = 9)
{
    QFont font = label->font();
    font.setPixelSize(designPixels);
    while (font.pixelSize() > smallestPixels && QFontMetrics(font).horizontalAdvance(caption) > label->width())
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    label->setText(caption);
}

} // namespace korvante::controls
