/*
 * Checks setCaptionFitting on a bold Arial label 130 by 16 pixels: a caption too long for it is
 * kept whole by lowering the pixel size, no lower than 9 and still bold, and a caption that fits
 * gets back the full size of 13.
 */
#include "controls/LabelFit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using korvante::controls::setCaptionFitting;

TEST(LabelFitTest, ACaptionTooLongForItsLabelIsShownWholeInASmallerFontAndAShortOneKeepsTheDesign)
{
    korvante::test::application();
    QLabel label;
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    label.setFont(bold);
    label.resize(130, 16);

    // The list of the whole catalogue a page of 5 at a time.
    setCaptionFitting(&label, QStringLiteral("Lista 10000 de 20000..."), 13);
    EXPECT_EQ(label.text(), QStringLiteral("Lista 10000 de 20000..."));
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), label.width());
    EXPECT_GE(label.font().pixelSize(), 9);
    EXPECT_TRUE(label.font().bold());

    setCaptionFitting(&label, QStringLiteral("Lista 1 de 3..."), 13);
    EXPECT_EQ(label.font().pixelSize(), 13);
}

} // namespace
