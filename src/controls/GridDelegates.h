#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace korvante::controls {

// Draws a grid cell as the suite's grids do: the cell's ground, highlighted on the selected row, and its text in
// one line, aligned as the model says and cut with an ellipsis where the column is too narrow. The style's own
// item drawing lays every cell's text out anew with icons, checks and focus frames the grids never show, which
// made painting a search's result cost more than running its statement.
class GridTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Draws a grid cell as a radio-button glyph alone, checked when the cell's text is "1": the cell is erased and
// the glyph fills it less 2 pixels on every side, kept round.
class RadioGlyphDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The glyph last drawn for each state, with what it was drawn for.
    struct Glyph
    {
        int side = 0;
        qint64 palette = 0;
        qreal ratio = 0;
        const QStyle* style = nullptr;
        QPixmap pixmap;
    };
    mutable Glyph glyphs_[2];
};

} // namespace korvante::controls
