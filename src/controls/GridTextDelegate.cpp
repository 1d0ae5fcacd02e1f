/*
 * Paints a grid cell's display text, cut short with an ellipsis when too wide, over a fill chosen
 * from the cell's selection and the widget's enabled and active state.
 */
#include "controls/GridTextDelegate.h"

#include <QPainter>

namespace korvante::controls {

void GridTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // A disabled widget always uses the Disabled group, whatever its focus, and the same group
    // picks both the fill and the pen so that the text and its ground agree.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    painter->fillRect(option.rect, option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));

    const QString text = index.data(Qt::DisplayRole).toString();
    // An empty cell is still filled, so no earlier drawing shows through; only the text is
    // skipped.
    if (text.isEmpty())
        return;
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment align =
        alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A 2-pixel inset on each side; the elision uses the inset width, so the ellipsis ends inside
    // the cell.
    const QRect area = option.rect.adjusted(2, 0, -2, 0);
    const QFontMetrics metrics(option.font);
    // Saved and restored so that the font and pen set here do not carry into the next cell painted
    // with the same painter.
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, int(align) | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
}

} // namespace korvante::controls
