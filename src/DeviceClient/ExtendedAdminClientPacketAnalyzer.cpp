/*
 * Decodes the admin replies that the extended families add, 130 to 147, into AdminPacketReceiver
 * calls, and passes every other type to AdminClientPacketAnalyzer with the reader untouched. Most
 * cases take one or two u32 values or the whole remaining payload. 137 is checked against a length
 * that it announces itself.
 */
#include "DeviceClient/ExtendedAdminClientPacketAnalyzer.h"

#include "DeviceClient/AdminPacketReceiver.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/PayloadReader.h"

namespace Tavo {

namespace {

constexpr u32 kReply137Bytes = 16;

} // namespace

ExtendedAdminClientPacketAnalyzer::ExtendedAdminClientPacketAnalyzer() = default;

ExtendedAdminClientPacketAnalyzer::~ExtendedAdminClientPacketAnalyzer() = default;

bool ExtendedAdminClientPacketAnalyzer::analyzeAdminPacket(
    u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade, AdminPacketReceiver& receiver)
{
    switch (type) {
    case 130: {
        const auto data = reader.rest();
        receiver.onReceiveSystemLogPart(handle, data.data(), static_cast<u32>(data.size()), 0);
        return true;
    }
    case 136: {
        // The value is the whole record; bytes past it have no room.
        const u32 value = reader.readU32();
        receiver.onReceive136(handle, &value, 0);
        return true;
    }
    case 137: {
        const auto data = reader.rest();
        const u32 length = static_cast<u32>(data.size());
        if (length < 8)
            throw MalformedPacketException(u"ExtendedAdminClientPacketAnalyzer::analyze 137");
        // The little-endian u32 at payload bytes 4-7. A 20-byte payload whose bytes 4-7 are 14 00
        // 00 00 announces 20 and goes on; if they are 10 00 00 00 (16), it becomes onReceive138
        // with 1.
        const u32 announced = static_cast<u32>(data[4]) | static_cast<u32>(data[5]) << 8
            | static_cast<u32>(data[6]) << 16 | static_cast<u32>(data[7]) << 24;
        if (length != announced) {
            receiver.onReceive138(handle, 1);
            return true;
        }
        // Reached only when the length matched its own announcement, so a correctly
        // self-announcing payload of 8 to 15 bytes throws instead of becoming 138.
        if (length < kReply137Bytes)
            throw MalformedPacketException(u"ExtendedAdminClientPacketAnalyzer::analyze 137");
        receiver.onReceive137(handle, data.data(), length);
        return true;
    }
    case 138:
        receiver.onReceive138(handle, reader.readU32());
        return true;
    case 141: {
        const auto data = reader.rest();
        receiver.onReceive141(handle, data.data(), static_cast<u32>(data.size()));
        return true;
    }
    // Two u32 values read in order, eight bytes in all.
    case 144: {
        const u32 a = reader.readU32();
        const u32 b = reader.readU32();
        receiver.onReceive144(handle, a, b);
        return true;
    }
    case 147:
        receiver.onReceive147(handle, reader.readU32());
        return true;
    default:
        return AdminClientPacketAnalyzer::analyzeAdminPacket(type, handle, reader, facade, receiver);
    }
}

} // namespace Tavo
