/*
 * Encodes a password by adding 79 × i to byte i modulo 256, and reverses it by subtracting; 'A' at
 * index 1 becomes 144.
 */
#include "DeviceClient/ScramblePassword.h"

namespace Tavo {

void scramblePassword(u8* out, const u8* in, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        out[i] = static_cast<u8>(in[i] + 79u * i);
    out[n] = 0;
}

void unscramblePassword(u8* in, const u8* out, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        in[i] = static_cast<u8>(out[i] - 79u * i);
}

} // namespace Tavo
