#include "data/Credential.h"

#include "platform/Cp1252.h"

#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>
#include <string>

namespace {

using korvante::data::EncodeCredential;

// The encoding done the long way, on a string of binary digits, to check the byte arithmetic against.
QString encodeBitByBit(const QString& text)
{
    const QByteArray bytes = korvante::platform::toCp1252(text);
    std::string bits;
    for (char byte : bytes) {
        for (int bit = 7; bit >= 0; --bit)
            bits += ((static_cast<unsigned char>(byte) >> bit) & 1) ? '1' : '0';
    }
    if (!bits.empty())
        bits = bits.substr(3) + bits.substr(0, 3);
    QString letters;
    for (size_t end = bits.size(); end >= 8; end -= 8) {
        const int value = std::stoi(bits.substr(end - 8, 8), nullptr, 2);
        letters += QChar(u'A' + (value >> 4));
        letters += QChar(u'A' + (value & 15));
    }
    return letters;
}

TEST(EncodeCredential, WorkedExamplesAndWindows1252Codes)
{
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("BLBDAL")},
        {QStringLiteral("A"), QStringLiteral("AK")},
        {QString(), QString()},
        // 0xC9 rotated within its byte is 0x4E.
        {QStringLiteral("É"), QStringLiteral("EO")},
        // The euro sign is 0x80 in Windows-1252 (not its Unicode code): rotated, 0x04.
        {QStringLiteral("€"), QStringLiteral("AE")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeCredential(c.text), c.expected) << c.text.toStdString();
}

TEST(EncodeCredential, AgreesWithTheBitStringForEveryLengthUpTo31)
{
    QString text;
    for (int n = 1; n <= 31; ++n) {
        text += QChar(char16_t(u"DEMOanaçÁ12#é ~"[n % 15]));
        const QString encoded = EncodeCredential(text);
        EXPECT_EQ(encoded, encodeBitByBit(text)) << text.toStdString();
        EXPECT_EQ(encoded.size(), 2 * n);
    }
}

TEST(EncodeCredential, RefusesWhatItCannotEncodeFaithfully)
{
    const struct
    {
        QString text;
        bool accepted;
    } cases[] = {
        {QString(31, u'X'), true},
        {QString(32, u'X'), false},
        // "1Ψ" written as "1?" would log in to the account whose password is "1?".
        {QStringLiteral("1?"), true},
        {QStringLiteral("1Ψ"), false},
        {QStringLiteral("ANA中"), false},
        {QStringLiteral("😀"), false},
        {QStringLiteral("ÇÉ€ŸÿÁ"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(korvante::data::CanEncodeCredential(c.text), c.accepted);
        if (c.accepted)
            EXPECT_NO_THROW(EncodeCredential(c.text));
        else
            EXPECT_THROW(EncodeCredential(c.text), std::invalid_argument);
    }
}

} // namespace
