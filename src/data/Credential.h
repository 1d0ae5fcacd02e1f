#pragma once

#include <QString>

namespace korvante::data {

// The stored form of user names and passwords in USUARIOS: the Windows-1252 codes of the text as one bit
// string, rotated left by 3 bits, its bytes in reverse order, each byte written as two letters "A" to "P"
// (high half first). "abc" gives "BLBDAL", "A" gives "AK", an empty text an empty text.
//
// Defined for texts of at most 31 characters, each with a Windows-1252 code; other texts throw
// std::invalid_argument (callers refuse them first, with CanEncodeCredential). Writing such a character as "?"
// would let another password match: "1Ψ" would open the account whose password is "1?".
QString EncodeCredential(const QString& text);

// The longest text EncodeCredential accepts.
constexpr int MaxCredentialLength = 31;

// True when EncodeCredential accepts the text: at most 31 characters, all of them in Windows-1252.
bool CanEncodeCredential(const QString& text);

} // namespace korvante::data
