#include "data/Credential.h"

#include "platform/Cp1252.h"

#include <stdexcept>

namespace korvante::data {

bool CanEncodeCredential(const QString& text)
{
    return text.size() <= MaxCredentialLength && platform::isCp1252(text);
}

QString EncodeCredential(const QString& text)
{
    if (text.size() > MaxCredentialLength)
        throw std::invalid_argument("EncodeCredential: text longer than 31 characters");
    bool encodable = true;
    const QByteArray bytes = platform::toCp1252(text, &encodable);
    if (!encodable)
        throw std::invalid_argument("EncodeCredential: a character outside Windows-1252");
    const qsizetype n = bytes.size();
    QString letters;
    letters.reserve(2 * n);
    // Output byte j is byte n-1-j of the rotated string; rotated byte i takes the low 5 bits of byte i and the
    // high 3 bits of the byte after it (the first byte after the last).
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype i = n - 1 - j;
        const auto current = static_cast<unsigned char>(bytes[i]);
        const auto next = static_cast<unsigned char>(bytes[(i + 1) % n]);
        const unsigned rotated = ((current << 3) | (next >> 5)) & 0xFFu;
        letters += QChar(u'A' + (rotated >> 4));
        letters += QChar(u'A' + (rotated & 0x0Fu));
    }
    return letters;
}

} // namespace korvante::data
