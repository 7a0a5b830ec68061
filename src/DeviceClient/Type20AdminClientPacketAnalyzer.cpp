/*
 * Decodes and builds the type-20 additions to the default admin protocol. Incoming packet 281
 * becomes a vector of records for the receiver, and every other type goes to the default analyzer.
 * Packet 280 is built as an empty request, and the helpers here read one record field by field.
 */
#include "DeviceClient/Type20AdminClientPacketAnalyzer.h"

#include "DeviceClient/AdminPacketReceiver.h"
#include "DeviceClient/PayloadReader.h"
#include "Quarn/Packet.h"

namespace Tavo {

namespace {

// Reads consecutive u32 values into each array element in index order; N comes from the array
// type, so the record layout alone sets how many are read.
template <std::size_t N> void readU32s(PayloadReader& reader, u32 (&out)[N])
{
    for (u32& v : out)
        v = reader.readU32();
}

// These reads follow wire order; moving one would shift every later field of this record and of
// all records after it.
Record281 readRecord281(PayloadReader& reader)
{
    Record281 r;
    readU32s(reader, r.values1);
    reader.readBytes(r.field1, sizeof r.field1);
    reader.readBytes(r.field2, sizeof r.field2);
    reader.readBytes(r.field3, sizeof r.field3);
    readU32s(reader, r.values2);
    reader.readBytes(r.bytes8, sizeof r.bytes8);
    readU32s(reader, r.values3);
    r.byte1 = reader.readU8();
    r.value4 = reader.readU32();
    r.byte2 = reader.readU8();
    r.byte3 = reader.readU8();
    return r;
}

} // namespace

Type20AdminClientPacketAnalyzer::Type20AdminClientPacketAnalyzer() = default;

Type20AdminClientPacketAnalyzer::~Type20AdminClientPacketAnalyzer() = default;

bool Type20AdminClientPacketAnalyzer::analyzeAdminPacket(
    u32 type, i32 handle, PayloadReader& reader, CommonFacade& facade, AdminPacketReceiver& receiver)
{
    if (type == 281) {
        const u32 count = reader.readU32();
        // The byte total is taken in 64 bits, so a count near 2^32 cannot wrap it. The reserve
        // below is sized only after this check.
        reader.require(static_cast<u64>(count) * Record281::kWireBytes);
        std::vector<Record281> records;
        records.reserve(count);
        for (u32 i = 0; i < count; ++i)
            records.push_back(readRecord281(reader));
        receiver.onReceive281(handle, count, records);
        return true;
    }
    // Every type other than 281 gets the default family's handling and its result.
    return DefaultAdminClientPacketAnalyzer::analyzeAdminPacket(type, handle, reader, facade, receiver);
}

bool Type20AdminClientPacketAnalyzer::buildPacket280(Packet& packet)
{
    return writeEmpty(packet, 280, Packet::PTYPE_NEW);
}

} // namespace Tavo
