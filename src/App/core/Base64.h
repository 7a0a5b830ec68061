#pragma once
// Base64 of the password attributes of config.xml and of the setup file: the standard alphabet
// with "=" padding, CR LF after every 76 output characters but never after the last line.
#include <string>
#include <string_view>

namespace Tavo::Kestrom {

std::string base64Encode(std::string_view bytes);

// Characters outside the alphabet (CR, LF, "=", blanks) are skipped; a lone trailing sextet
// carries no whole byte and is dropped.
std::string base64Decode(std::string_view text);

} // namespace Tavo::Kestrom
