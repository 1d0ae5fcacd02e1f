/*
 * Checks how colourFromEncoding reads a 32-bit colour value. With a zero top byte, the low byte is
 * red, the next is green and the third is blue. With a top byte of 0xFF or 0x80, the low byte
 * picks a role from the application's active palette. Two values outside both forms give an
 * invalid QColor.
 */
#include "platform/Colours.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace korvante::platform;

TEST(Colours, LiteralsAreBlueGreenRedAndSystemNumbersFollowThePalette)
{
    korvante::test::application();
    // 0x000000FF has 255 in the low byte and comes out red; 0x00800000 has 128 in the third byte
    // and comes out blue.
    EXPECT_EQ(colourFromEncoding(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(colourFromEncoding(0x00800000), QColor(0, 0, 128));
    EXPECT_EQ(colourFromEncoding(0x00D2FFFF), QColor(255, 255, 210));

    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(colourFromEncoding(0xFF00000F), palette.color(QPalette::Active, QPalette::Button));
    // 4278190095 is 0xFF00000F in decimal, so it must give the same Button colour.
    EXPECT_EQ(colourFromEncoding(4278190095u), palette.color(QPalette::Active, QPalette::Button));
    // A top byte of 0x80 selects the palette just as 0xFF does.
    EXPECT_EQ(colourFromEncoding(0x8000000F), palette.color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(colourFromEncoding(0xFF000018), palette.color(QPalette::Active, QPalette::ToolTipBase));
    EXPECT_EQ(colourFromEncoding(0xFF000005), palette.color(QPalette::Active, QPalette::Base));
    // clNone and clDefault name no colour.
    EXPECT_FALSE(colourFromEncoding(0x1FFFFFFF).isValid());
    EXPECT_FALSE(colourFromEncoding(0x20000000).isValid());
}
