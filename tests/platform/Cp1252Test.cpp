/*
 * Checks the Windows-1252 helpers. fromCp1252 and toCp1252 must convert every byte both ways.
 * Characters with no code become '?' and clear the ok flag. firstNonCp1252 reports the first such
 * character, and upperAscii and lowerAscii change only the letters A–Z and a–z.
 */
#include "platform/Cp1252.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace korvante::platform;

TEST(Cp1252Test, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    // Every byte value from 0 to 255, in order.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1252(all);
    // Each byte decodes to exactly one UTF-16 unit, so the round trip can compare byte for byte.
    ASSERT_EQ(text.size(), 256);
    bool ok = false;
    EXPECT_EQ(toCp1252(text, &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(isCp1252(text));
}

TEST(Cp1252Test, KnownCharacters)
{
    // Besides letters and punctuation, the table holds the five bytes the standard leaves
    // unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D). Each must map to the control character of the
    // same value and back.
    const std::pair<unsigned char, char16_t> known[] = {
        {0xE9, u'é'},      {0xE3, u'ã'},      {0xE7, u'ç'},      {0xC7, u'Ç'},      {0x80, u'€'},
        {0x93, u'\u201C'}, {0x94, u'\u201D'}, {0x8C, u'Œ'},      {0x9F, u'Ÿ'},      {0x96, u'\u2013'},
        {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'},
        {0xA0, u'\u00A0'}, {0xFF, u'ÿ'},      {0x41, u'A'},
    };
    for (const auto& [byte, character] : known) {
        EXPECT_EQ(fromCp1252(QByteArray(1, char(byte))), QString(QChar(character))) << int(byte);
        EXPECT_EQ(toCp1252(QString(QChar(character))), QByteArray(1, char(byte))) << int(byte);
    }
}

TEST(Cp1252Test, CharactersWithoutACodeBecomeQuestionMarks)
{
    bool ok = true;
    EXPECT_EQ(toCp1252(QString::fromUtf8("a→b"), &ok), "a?b");
    EXPECT_FALSE(ok);
    // U+0080 has no code: byte 0x80 is the euro sign.
    EXPECT_EQ(toCp1252(QString(QChar(0x80))), "?");
    // A character outside the basic plane is one question mark.
    EXPECT_EQ(toCp1252(QString::fromUtf8("x\U0001F600y")), "x?y");

    // Only the first character without a code is returned, here the arrow; the later ω is not
    // reported.
    EXPECT_EQ(firstNonCp1252(QString::fromUtf8("ação→€ω")), QString(QChar(0x2192)));
    // An emoji is named whole, both its halves.
    EXPECT_EQ(firstNonCp1252(QString::fromUtf8("ok \U0001F600!")), QString::fromUtf8("\U0001F600"));
    // A null QString, not just an empty one, means every character has a code.
    EXPECT_TRUE(firstNonCp1252(QString::fromUtf8("ação €")).isNull());
    EXPECT_FALSE(isCp1252(QString::fromUtf8("Ωmega")));
}

TEST(Cp1252Test, CaseChangesOnlyPlainLetters)
{
    EXPECT_EQ(upperAscii(QString::fromUtf8("ação é ótima, xyz 123")), QString::fromUtf8("AçãO é óTIMA, XYZ 123"));
    EXPECT_EQ(lowerAscii(QString::fromUtf8("AÇÃO É ÓTIMA, XYZ 123")), QString::fromUtf8("aÇÃo É Ótima, xyz 123"));
    // ÿ, œ and š have capitals elsewhere in Windows-1252, yet they stay as they are because only
    // ASCII letters change.
    EXPECT_EQ(upperAscii(QString::fromUtf8("ÿœš")), QString::fromUtf8("ÿœš"));
}
