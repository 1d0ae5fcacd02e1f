#pragma once

#include <QString>

namespace korvante::data {

// The stored form of user names and passwords in USUARIOS: the Windows-1252 codes of the text as one bit
// string, rotated left by 3 bits, its bytes in reverse order, each byte written as two letters "A" to "P"
// (high half first). "abc" gives "BLBDAL", "A" gives "AK", an empty text an empty text.
//
// Defined for texts of at most 31 characters; longer texts throw std::invalid_argument (callers refuse them
// first). A character without a Windows-1252 code counts as "?".
QString EncodeCredential(const QString& text);

// The longest text EncodeCredential accepts.
constexpr int MaxCredentialLength = 31;

} // namespace korvante::data
