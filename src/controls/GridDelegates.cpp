/*
 * Paints grid cells for both delegates. GridTextDelegate fills the cell with the highlight or base
 * brush and draws its text on one line. RadioGlyphDelegate draws the style's radio indicator,
 * centred in the cell. Radio glyphs are drawn into pixmaps kept in glyphs_, one slot per checked
 * state, and each paint call reuses them across rows. A slot is redrawn only when the side,
 * palette key, device pixel ratio or style differ from what it was drawn for.
 */
#include "controls/GridDelegates.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

namespace korvante::controls {

void GridTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // Disabled takes precedence over active, so a disabled cell keeps disabled colours even in the
    // active window.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    painter->fillRect(option.rect, option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));

    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment align =
        alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Text sits 2 pixels in from each side, and the fit test and the elision both use this
    // narrowed width.
    const QRect area = option.rect.adjusted(2, 0, -2, 0);
    const QFontMetrics metrics(option.font);
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // No character is wider than the font's widest: a text that fits on that count needs no measuring.
    const bool fits = qint64(text.size()) * metrics.maxWidth() <= area.width();
    painter->drawText(area, int(align) | Qt::TextSingleLine,
                      fits ? text : metrics.elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
}

void RadioGlyphDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));

    const QRect inner = option.rect.adjusted(2, 2, -2, -2);
    const int side = qMin(inner.width(), inner.height());
    if (side <= 0)
        return;
    // Any text other than exactly "1", empty or "0" included, draws the unchecked glyph.
    const bool on = index.data().toString() == QLatin1String("1");
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // The style draws the glyph as antialiased curves and gradients, the most of a list's painting when done for
    // every row: it is drawn once for each size, state and palette and then copied.
    Glyph& glyph = glyphs_[on ? 1 : 0];
    const qint64 palette = option.palette.cacheKey();
    // The first call finds a null pixmap, so each slot is built on first use.
    if (glyph.pixmap.isNull() || glyph.side != side || glyph.palette != palette || glyph.ratio != ratio ||
        glyph.style != style) {
        // The pixmap is sized in device pixels. For example, side 16 at ratio 1.5 gives 24×24,
        // still painted as 16 logical pixels.
        QPixmap made(QSize(side, side) * ratio);
        made.setDevicePixelRatio(ratio);
        made.fill(Qt::transparent);
        QStyleOptionButton button;
        button.rect = QRect(0, 0, side, side);
        button.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        button.palette = option.palette;
        QPainter glyphPainter(&made);
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &button, &glyphPainter, widget);
        glyphPainter.end();
        glyph = Glyph{side, palette, ratio, style, made};
    }
    // Example: a 60×20 cell gives a 56×16 inner area and a side of 16, centred horizontally.
    QRect place(0, 0, side, side);
    place.moveCenter(inner.center());
    painter->drawPixmap(place.topLeft(), glyph.pixmap);
}

} // namespace korvante::controls
