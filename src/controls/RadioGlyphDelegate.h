#pragma once

#include <QStyledItemDelegate>

namespace korvante::controls {

// Draws a grid cell as a radio-button glyph alone, checked when the cell's text is "1": the cell is erased and
// the glyph fills it less 2 pixels on every side, kept round.
class RadioGlyphDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace korvante::controls
