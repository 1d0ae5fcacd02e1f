/*
 * Paints a cell as a plain fill with a style-drawn radio indicator in the largest square that fits
 * inside a 2-pixel inset, centred in the cell.
 */
#include "controls/RadioGlyphDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace korvante::controls {

void RadioGlyphDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // No colour group is named, so the palette's current group is used.
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));

    const QRect inner = option.rect.adjusted(2, 2, -2, -2);
    const int side = qMin(inner.width(), inner.height());
    // A cell less than 5 pixels wide or high gets the fill only.
    if (side <= 0)
        return;
    QStyleOptionButton glyph;
    glyph.rect = QRect(0, 0, side, side);
    glyph.rect.moveCenter(inner.center());
    // Always drawn enabled, whatever the cell's or widget's state.
    glyph.state = QStyle::State_Enabled;
    // Only the exact text "1" checks it; any other text, an empty one included, leaves it
    // unchecked.
    glyph.state |= index.data().toString() == QLatin1String("1") ? QStyle::State_On : QStyle::State_Off;
    glyph.palette = option.palette;
    const QWidget* widget = option.widget;
    // The widget's own style is used when there is one, so its style sheet applies.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &glyph, painter, widget);
}

} // namespace korvante::controls
