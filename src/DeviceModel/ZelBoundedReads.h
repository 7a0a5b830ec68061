#pragma once
// Reads of the counts a peer chooses (array lengths, set sizes, list lengths). Each count is
// checked against the bytes actually present, in 64-bit arithmetic, before anything is sized,
// so a forged count ends in an exception, never in a large allocation.
#include "ZelFoundation/ZelTypes.h"

#include <vector>

namespace Tavo {

class ZelArchive;
class ZelStream;

// A number array (item 1 count, item 2 elements) under key of the current container. False when
// the key is absent (out untouched); otherwise out is replaced by the stored elements. A count
// that does not match the element bytes present is ZelException code 8 (ZelArchive::Malformed).
bool readBoundedArray(ZelArchive& archive, u8 key, std::vector<u8>& out);
bool readBoundedArray(ZelArchive& archive, u8 key, std::vector<u16>& out);
bool readBoundedArray(ZelArchive& archive, u8 key, std::vector<u32>& out);

// The element count of the object array under key (code 5 when absent), refused with code 8
// when the archive's bytes could not hold that many element items.
u32 readBoundedObjectCount(ZelArchive& archive, u8 key);

// Reads a u32 count of elements of elementSize bytes each; ZelRangeException when the stream
// does not hold that many bytes after the count.
u32 readBoundedCount(ZelStream& stream, u32 elementSize);

// ZelRangeException unless bytes remain to be read in the stream.
void requireRemaining(ZelStream& stream, u64 bytes);

} // namespace Tavo
