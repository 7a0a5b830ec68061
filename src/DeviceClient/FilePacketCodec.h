#pragma once
// The archive payloads of the file-transfer packets, the same on both sides of the protocol:
// requests 292, 294 and 298 {1 name, 2 UINT32 length, 3 data when length ≠ 0}; the file block
// 295 {1 name, 2 UINT32 length, 3 data always, 4 BOOL flag, 5 UINT32 length2, 6 data2 when
// length2 ≠ 0}; the results 296, 297 and 299 {1 name, 2 INT32 code, 3 UINT32 length, 4 data
// when length ≠ 0}. Readers check every data item against its length item before allocating.
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

class Packet;
class ZelArchive;

class FilePacketCodec {
public:
    struct FileRequest {
        ZelString name;
        u32 length = 0;
        std::vector<u8> data;
    };
    struct FileBlock {
        ZelString name;
        u32 length = 0;
        std::vector<u8> data;
        bool flag = false;
        u32 length2 = 0;
        std::vector<u8> data2;
    };
    struct FileResult {
        ZelString name;
        i32 code = 0;
        u32 length = 0;
        std::vector<u8> data;
    };

    // False (the packet untouched) when a block of non-zero length has no bytes.
    static bool buildRequest(Packet& packet, u32 type, const ZelString& name, u32 length, const u8* bytes);
    static bool buildFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes, bool flag,
        u32 length2, const u8* bytes2);
    static bool buildResult(
        Packet& packet, u32 type, const ZelString& name, i32 code, u32 length, const u8* bytes);

    static FileRequest readRequest(ZelArchive& archive);
    static FileBlock readFile(ZelArchive& archive);
    static FileResult readResult(ZelArchive& archive);
    // The BINARY item under key when length is not 0; MalformedPacketException when its size is
    // not length. The archive has placed the item inside the payload, so the block is never
    // larger than what arrived.
    static std::vector<u8> readBlock(ZelArchive& archive, u8 key, u32 length);
    // The block's bytes, null for an empty block.
    static const u8* dataOf(const std::vector<u8>& block) { return block.empty() ? nullptr : block.data(); }
};

} // namespace Tavo
