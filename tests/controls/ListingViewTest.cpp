/*
 * Exercises ListingView, which starts with one empty line and puts appended lines after it.
 */
#include "controls/ListingView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using korvante::controls::ListingView;

// Lines numbered from 1 to count, each with accented text and a price, long enough to need
// scrolling.
QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Fórmula %1 - Preço: R$ 1.234,50").arg(i);
    return lines;
}

TEST(ListingViewTest, LinesGoBelowTheFirstEmptyOneAndAViewAtItsEndFollowsThem)
{
    korvante::test::application();
    ListingView view;
    view.resize(300, 200);
    view.show();
    EXPECT_EQ(view.lineCount(), 1);
    EXPECT_EQ(view.toPlainText(), QString());

    view.appendLines(numberedLines(1000));
    ASSERT_EQ(view.lineCount(), 1001);
    EXPECT_EQ(view.line(0), QString());
    EXPECT_EQ(view.line(1000), QStringLiteral("Fórmula 1000 - Preço: R$ 1.234,50"));
    QScrollBar* bar = view.verticalScrollBar();
    // The view was at its end, so it followed the new lines down to the bottom.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), 900);

    // A reader scrolled up keeps his place.
    bar->setValue(10);
    view.appendLines({QStringLiteral("mais uma")});
    EXPECT_EQ(bar->value(), 10);
    EXPECT_EQ(view.line(1001), QStringLiteral("mais uma"));
}

TEST(ListingViewTest, DraggedLinesOrAllOfThemAreCopied)
{
    korvante::test::application();
    ListingView view;
    view.resize(300, 200);
    view.appendLines(numberedLines(3));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int height = view.fontMetrics().lineSpacing();

    QWidget* area = view.viewport();
    // With a top margin of 4 pixels these points fall in the middle of the second and third lines,
    // the first two numbered ones, so the drag selects both whole.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 4 + height + height / 2));
    QTest::mouseMove(area, QPoint(10, 4 + 2 * height + height / 2));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(10, 4 + 2 * height + height / 2));
    EXPECT_EQ(view.selectedText(), QStringLiteral("Fórmula 1 - Preço: R$ 1.234,50\nFórmula 2 - Preço: R$ 1.234,50"));

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // The copied text starts with a newline, for the empty first line.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\n") + numberedLines(3).join(u'\n'));
}

} // namespace
