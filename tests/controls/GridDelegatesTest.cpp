#include "controls/GridDelegates.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using namespace korvante::controls;

// A cell of the given width painted by the delegate, on a white image.
QImage paintCell(const QStyledItemDelegate& delegate, QTableView& view, const QModelIndex& index, int width)
{
    QImage image(width, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = QRect(0, 0, width, 20);
    option.font = view.font();
    option.widget = &view;
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

// What the grid must show: the ground, then the text in one line, cut with an ellipsis only where it does not fit.
QImage expectedText(QTableView& view, const QString& text, int width)
{
    QImage image(width, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    painter.fillRect(image.rect(), option.palette.brush(QPalette::Active, QPalette::Base));
    painter.setFont(view.font());
    painter.setPen(option.palette.color(QPalette::Active, QPalette::Text));
    const QRect area = image.rect().adjusted(2, 0, -2, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(view.font()).elidedText(text, Qt::ElideRight, area.width()));
    return image;
}

TEST(GridDelegatesTest, TextsAreCutOnlyWhereTheColumnIsTooNarrowAndTheMarkShowsItsState)
{
    korvante::test::application();
    QStandardItemModel model(1, 3);
    const QString longName = QStringLiteral("Acido hialuronico de baixo peso molecular");
    model.setData(model.index(0, 0), longName);
    model.setData(model.index(0, 1), QStringLiteral("1"));
    model.setData(model.index(0, 2), QStringLiteral("0"));
    QTableView view;
    view.setModel(&model);

    GridTextDelegate text;
    for (int width : {40, 120, 600}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(paintCell(text, view, model.index(0, 0), width), expectedText(view, longName, width));
    }
    EXPECT_NE(expectedText(view, longName, 120), expectedText(view, longName, 600)); // the cut shows

    RadioGlyphDelegate mark;
    const QImage on = paintCell(mark, view, model.index(0, 1), 40);
    const QImage off = paintCell(mark, view, model.index(0, 2), 40);
    EXPECT_NE(on, off);
    // Drawn again from what was kept, each state looks as it did.
    EXPECT_EQ(paintCell(mark, view, model.index(0, 1), 40), on);
    EXPECT_EQ(paintCell(mark, view, model.index(0, 2), 40), off);
}

} // namespace
