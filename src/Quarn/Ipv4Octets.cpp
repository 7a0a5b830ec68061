/*
 * Parses dotted decimal text one digit at a time, storing each part as soon as it ends.
 */
#include "Quarn/Ipv4Octets.h"

namespace Tavo {

void Ipv4Octets::set(u8 a_, u8 b_, u8 c_, u8 d_)
{
    a = a_;
    b = b_;
    c = c_;
    d = d_;
}

bool Ipv4Octets::parse(const char* text)
{
    u8* parts[4] = {&a, &b, &c, &d};
    const auto fail = [&] {
        set(0, 0, 0, 0);
        return false;
    };
    if (text == nullptr || *text == '\0')
        return fail();
    int stored = 0;
    const char* p = text;
    for (;;) {
        if (*p < '0' || *p > '9')
            return fail(); // a part must start with a digit
        // Reached only when a fifth part starts, e.g. "1.2.3.4.5" fails at the 5.
        if (stored == 4)
            return fail();
        u32 value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<u32>(*p - '0');
            // Checked after every digit, so "99999" fails at 999 before value can overflow; "010"
            // passes as 10.
            if (value > 255)
                return fail();
            ++p;
        }
        *parts[stored++] = static_cast<u8>(value);
        if (*p == '\0')
            return true;
        if (*p != '.')
            return fail();
        // "1.2." fails next time round, since '\0' is not a digit.
        ++p; // a '.' must be followed by another part
    }
}

} // namespace Tavo
