#pragma once
// The older login's password encoding: out[i] = (in[i] + 79 × i) mod 256 for exactly n input
// bytes (zero bytes after a short password included), then out[n] = 0. out holds n + 1 bytes.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

void scramblePassword(u8* out, const u8* in, u32 n);
// The server side's reverse: in[i] = (out[i] − 79 × i) mod 256 for the n bytes.
void unscramblePassword(u8* in, const u8* out, u32 n);

} // namespace Tavo
