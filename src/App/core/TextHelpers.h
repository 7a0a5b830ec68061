#pragma once
// The small text helpers of the application: log-time texts, the UTF-8 of database, CSV and
// device text, and the decimal reading of settings files.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

#include <cstddef>
#include <ctime>
#include <locale>
#include <string>
#include <string_view>

namespace Tavo::Kestrom {

// The local time as mode 0 "MM-DD-YYYY", 1 "hh:mm:ss" or 2 "MM-DD-YYYY hh:mm:ss"; any other
// mode, or a time the C library cannot break down, gives the empty text.
ZelString formatLogTime(std::time_t time, i32 mode);

// A fixed-width text field: the UTF-8 up to its first zero byte and at most 32 bytes.
ZelString multiByteToCString(const char* field, std::size_t size);
ZelString multiByteToCString(std::string_view field);

// Narrow text is UTF-8 whatever the locale; a text UTF-8 cannot express (an unpaired surrogate)
// throws std::runtime_error "can't convert wstring to string". The result ends at its first
// zero byte.
std::string wideToNarrow(const ZelString& text, const std::locale& locale = std::locale());

// UTF-8 for text that comes from or goes to outside files: a surrogate pair is one four-byte
// sequence, and each invalid or unpaired piece becomes U+FFFD while the rest of the text stays.
// Both directions end at the first zero.
ZelString decodeUtf8Lenient(const char* bytes, std::size_t size);
std::string encodeUtf8Lenient(const ZelString& text);
// The same into a caller's buffer, which it replaces; for loops that reuse one buffer.
void encodeUtf8Lenient(const ZelString& text, std::string& out);

// A fixed-width text field straight to the UTF-8 that encodeUtf8Lenient(multiByteToCString(field,
// size)) gives: valid sequences as they are, each invalid piece as U+FFFD. Into a caller's buffer,
// which it replaces.
void fieldToUtf8Lenient(const char* field, std::size_t size, std::string& out);

// The runtime's decimal reading: leading blanks and one sign, then digits up to the first other
// character; no digits give 0, and a value outside the range saturates.
i64 parseDecimal64(std::u16string_view text);
i32 parseDecimal32(std::u16string_view text);

} // namespace Tavo::Kestrom
