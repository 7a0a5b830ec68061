#pragma once
// Four IPv4 address bytes as dotted text gives them.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

struct Ipv4Octets {
    u8 a = 0;
    u8 b = 0;
    u8 c = 0;
    u8 d = 0;

    void set(u8 a, u8 b, u8 c, u8 d);
    // Parts of digits separated by '.', each at most 255, at most four. Fewer than four parts leave
    // the remaining bytes as they were; any failure (an empty part, a fifth part, another
    // character, empty text) sets all four bytes to 0 and answers false.
    bool parse(const char* text);
};

} // namespace Tavo
