/*
 * Maps a device's announced type and model to a log-format kind, then reads log-reply headers by
 * the rule of that kind. readLogReplyHeader takes the count from announcedLogRecords and caps it
 * by storedLogRecords, which is computed from the payload size. So the count it returns never
 * exceeds the records the payload really holds.
 */
#include "DeviceClient/LogFormat.h"

#include "DeviceClient/MalformedPacketException.h"

#include <algorithm>

namespace Tavo {

namespace {

// Little-endian. The size checks in announcedLogRecords cover every offset read here.
u32 u32At(std::span<const u8> bytes, std::size_t offset)
{
    return static_cast<u32>(bytes[offset]) | (static_cast<u32>(bytes[offset + 1]) << 8)
        | (static_cast<u32>(bytes[offset + 2]) << 16) | (static_cast<u32>(bytes[offset + 3]) << 24);
}

} // namespace

i32 logFormatKind(i32 type, i32 model)
{
    switch (type) {
    case 4: {
        // Model 1 to 4 indexes the table. For example, type 4 model 2 gives kind 12.
        static const i32 kinds[] = {3, 12, 11, 10};
        return model >= 1 && model <= 4 ? kinds[model - 1] : -1;
    }
    case 7:
        switch (model) {
        case 1:
            return 4;
        case 3:
        case 4:
            return 0;
        case 5:
        case 6:
            return 1;
        case 7:
        case 8:
            return 2;
        case 10:
        case 11:
            return 5;
        case 12:
        case 13:
            return 6;
        case 14:
        case 15:
            return 7;
        case 16:
        case 17:
            return 8;
        default:
            return -1;
        }
    case 8:
        return model == 1 ? 9 : -1;
    case 9: {
        // For example, type 9 model 4 gives kind 23.
        static const i32 kinds[] = {18, 19, 20, 23};
        return model >= 1 && model <= 4 ? kinds[model - 1] : -1;
    }
    default:
        return -1;
    }
}

bool usesOneValueHeader(i32 kind, LogReply reply)
{
    switch (kind) {
    case 3:
    case 10:
    case 11:
    case 12:
        return true;
    case 4:
        // Kind 4 uses the one-value header only for system logs; its event logs use the two-value
        // header.
        return reply == LogReply::System;
    default:
        return false;
    }
}

u32 logRecordSize(LogReply reply)
{
    return reply == LogReply::System ? 40 : 37;
}

u32 storedLogRecords(u64 length, LogReply reply)
{
    // Partial records are dropped. For example, a 138-byte system-log reply holds (138 − 8) / 40 =
    // 3 records.
    return length < 8 ? 0 : static_cast<u32>((length - 8) / logRecordSize(reply));
}

u32 announcedLogRecords(std::span<const u8> payload, i32 kind, LogReply reply)
{
    if (usesOneValueHeader(kind, reply)) {
        if (payload.size() < 4)
            throw MalformedPacketException(u"readLogReplyHeader");
        const u32 count = u32At(payload, 0);
        // For example, a count of 250000 becomes 25000, while 99999 stays as sent.
        return count >= 100000 ? count / 10 : count;
    }
    if (payload.size() < 8)
        throw MalformedPacketException(u"readLogReplyHeader");
    // For two-value kinds, bytes 0 to 3 hold the first index and bytes 4 to 7 the count.
    return u32At(payload, 4);
}

LogReplyHeader readLogReplyHeader(std::span<const u8> payload, i32 kind, LogReply reply)
{
    LogReplyHeader header;
    header.count
        = std::min(announcedLogRecords(payload, kind, reply), storedLogRecords(payload.size(), reply));
    // One-value kinds carry no first index, so first stays 0.
    if (!usesOneValueHeader(kind, reply))
        header.first = u32At(payload, 0);
    return header;
}

} // namespace Tavo
