/*
 * Decodes a device's replies for a ClientFacade and builds the client's requests. analyze remaps
 * the packet type and passes it, with a PayloadReader, to analyzeClientPacket. That method reads
 * the type's fixed fields or archive items and calls the matching facade operation. A type it does
 * not know, or a facade that is not a ClientFacade, goes on to BasicPacketAnalyzer. Each builder
 * begins a packet with its type, writes its fields in a fixed order and finishes it.
 * FilePacketCodec writes the file packets, and writeArchiveObject writes the configuration
 * packets.
 */
#include "DeviceClient/ClientPacketAnalyzer.h"

#include "DeviceClient/FilePacketCodec.h"
#include "DeviceClient/PayloadReader.h"
#include "DeviceClient/ScramblePassword.h"
#include "DeviceConfig/ConfigurationModifyResult.h"
#include "DeviceConfig/ConfigurationSet.h"
#include "DeviceModel/ZelBoundedReads.h"
#include "DeviceModel/ZelDeviceControlResult.h"
#include "DeviceModel/ZelFrame.h"
#include "DeviceModel/ZelUPnPPortInquiry.h"
#include "DeviceModel/ZelUPnPPortSet.h"
#include "Quarn/Ostrel/ClientFacade.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelTime.h"

#include <cstring>

namespace Tavo {

namespace {

constexpr u32 kUserField = LoginCredentials::USER_BYTES;
constexpr u32 kPasswordField = LoginCredentials::PASSWORD_BYTES;
// The legacy login sends 10 scrambled password bytes in place of the full password field.
constexpr u32 kLegacyPasswordBytes = 10;

// The zero-padded field of a credential text (the credentials keep their fields zero-filled).
void writeField(Packet& packet, const char* text, u32 width)
{
    // The buffer is sized for the password field. strnlen stops at width, so a text that fills the
    // field without a terminator is cut there, and the bytes after the text stay zero. For
    // example, "ab" gives 'a', 'b' and then zeros up to width.
    u8 field[kPasswordField] = {};
    std::memcpy(field, text, strnlen(text, width));
    packet.writeBytes(field, width);
}

bool writeArchiveObject(Packet& packet, u32 type, const ZelObject* object)
{
    // A null object returns false before begin, so the packet is left untouched.
    if (object == nullptr)
        return false;
    packet.begin(type, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    archive.writeObject(1, *object);
    packet.finish(false);
    return true;
}

template <class T> std::vector<T> readObjectList(ZelArchive& archive, u8 key)
{
    std::vector<T> list;
    // An absent key gives an empty list rather than an error, so these lists are optional in a
    // reply.
    if (!archive.hasItem(key))
        return list;
    // The vector is sized to the count the archive states, and then readObjects fills it in place
    // through data().
    list.resize(readBoundedObjectCount(archive, key));
    archive.readObjects(key, list.data(), 0, 0);
    return list;
}

} // namespace

ClientPacketAnalyzer::ClientPacketAnalyzer() = default;

ClientPacketAnalyzer::~ClientPacketAnalyzer() = default;

bool ClientPacketAnalyzer::analyze(i32 handle, Packet& packet, CommonFacade& facade)
{
    // Only a ClientFacade has the receive operations below. Any other facade goes straight to the
    // base, which ends in onUnhandledPacket.
    if (auto* client = dynamic_cast<ClientFacade*>(&facade)) {
        const u32 type = CommonPacketCodec::remappedType(packet.type());
        PayloadReader reader(packet);
        if (analyzeClientPacket(type, handle, reader, *client))
            return true;
    }
    // This line is also reached for a type analyzeClientPacket does not know, since its default
    // case returns false.
    return BasicPacketAnalyzer::analyze(handle, packet, facade);
}

bool ClientPacketAnalyzer::analyzeClientPacket(
    u32 type, i32 handle, PayloadReader& reader, ClientFacade& facade)
{
    switch (type) {
    case 28: {
        ZelFrame frame;
        reader.archive().readObject(1, frame);
        facade.onReceiveFrame(handle, frame);
        return true;
    }
    case 129:
        facade.onReceive129(handle);
        return true;
    case 134: {
        // Three u32 fields are read in order, values[0] first, and passed as one array.
        u32 values[3];
        for (u32& v : values)
            v = reader.readU32();
        facade.onReceive134(handle, values);
        return true;
    }
    case 253: {
        const u32 a = reader.readU32();
        const u8 b = reader.readU8();
        // The trailing part is passed only when bytes follow a and b; a payload holding only those
        // two gives nullptr.
        Packet* rest = reader.remaining() != 0 ? &reader.packetAtOffset() : nullptr;
        facade.onReceive253(handle, a, b, rest);
        return true;
    }
    case 255: {
        const u32 a = reader.readU32();
        const u8 b = reader.readU8();
        facade.onReceive255(handle, a, b);
        return true;
    }
    case 257:
        facade.onReceive257(handle, reader.readU8());
        return true;
    case 265:
        facade.onReceive265(handle, reader.readU32());
        return true;
    case 293: {
        ZelArchive& archive = reader.archive();
        ZelString name;
        archive.readObject(1, name);
        const std::vector<ZelString> list = readObjectList<ZelString>(archive, 2);
        u32 length = 0;
        archive.readUInt32(3, length);
        // The block in item 4 is read against the length from item 3, and a size mismatch throws.
        // dataOf gives the pointer that the facade receives.
        const std::vector<u8> data = FilePacketCodec::readBlock(archive, 4, length);
        facade.onResponseFileList(handle, name, list, length, FilePacketCodec::dataOf(data));
        return true;
    }
    case 295: {
        const FilePacketCodec::FileBlock f = FilePacketCodec::readFile(reader.archive());
        facade.onReceiveFile(handle, f.name, f.length, FilePacketCodec::dataOf(f.data), f.flag, f.length2,
            FilePacketCodec::dataOf(f.data2));
        return true;
    }
    case 296: {
        // Results 296, 297 and 299 share one layout (name, code, length, data) and differ only in
        // the facade operation they call.
        const FilePacketCodec::FileResult r = FilePacketCodec::readResult(reader.archive());
        facade.onFileError(handle, r.name, r.code, r.length, FilePacketCodec::dataOf(r.data));
        return true;
    }
    case 297: {
        const FilePacketCodec::FileResult r = FilePacketCodec::readResult(reader.archive());
        facade.onReceiveFileAck(handle, r.name, r.code, r.length, FilePacketCodec::dataOf(r.data));
        return true;
    }
    case 299: {
        const FilePacketCodec::FileResult r = FilePacketCodec::readResult(reader.archive());
        facade.onResponseDeleteFileResult(handle, r.name, r.code, r.length, FilePacketCodec::dataOf(r.data));
        return true;
    }
    case 311: {
        // The set's capability tree follows the peer's product, so it is made for it first.
        ConfigurationSet set(facade.peerProductInfo(handle));
        reader.archive().readObject(1, set);
        facade.onReceiveConfiguration(handle, set);
        return true;
    }
    case 313: {
        ConfigurationModifyResult result;
        reader.archive().readObject(1, result);
        facade.onReceiveConfigurationModifyResult(handle, result);
        return true;
    }
    case 319: {
        ZelDeviceControlResult result;
        reader.archive().readObject(1, result);
        facade.onReceiveDeviceControlResult(handle, result);
        return true;
    }
    case 321: {
        ZelArchive& archive = reader.archive();
        u8 value = 0;
        archive.readUInt8(1, value);
        // Items 2 and 3 are each optional and read independently, so either list can be empty.
        const std::vector<ZelUPnPPortSet> portSets = readObjectList<ZelUPnPPortSet>(archive, 2);
        const std::vector<ZelUPnPPortInquiry> inquiries = readObjectList<ZelUPnPPortInquiry>(archive, 3);
        facade.onReceive321(handle, value, portSets, inquiries);
        return true;
    }
    case 1204: {
        const u32 state = reader.readU32();
        const u32 value = reader.readU32();
        facade.onUpgradeState(handle, state, value);
        return true;
    }
    default:
        return false;
    }
}

std::time_t ClientPacketAnalyzer::deviceTimeToTimeT(u32 deviceTime)
{
    return ZelTime::fromDeviceTime(deviceTime).toTimeT();
}

bool ClientPacketAnalyzer::buildLegacyLogin(
    Packet& packet, const LoginCredentials& credentials, u8 headerKind)
{
    // The password is first copied into a zeroed field of full width, so a short password is
    // scrambled together with the zero bytes after it.
    u8 field[kPasswordField] = {};
    std::memcpy(field, credentials.password(), strnlen(credentials.password(), kPasswordField));
    // This buffer has one byte more than is sent; only the first 10 bytes go into the packet.
    u8 scrambled[kLegacyPasswordBytes + 1];
    scramblePassword(scrambled, field, kLegacyPasswordBytes);
    // This login uses type 0 and buildLogin uses type 1. In both, the header kind comes from the
    // caller rather than from PTYPE_NEW.
    packet.begin(0, headerKind);
    writeField(packet, credentials.user(), kUserField);
    packet.writeBytes(scrambled, kLegacyPasswordBytes);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildLogin(Packet& packet, const LoginCredentials& credentials, u8 headerKind)
{
    packet.begin(1, headerKind);
    writeField(packet, credentials.user(), kUserField);
    writeField(packet, credentials.password(), kPasswordField);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildProtocolVersion(Packet& packet, u32 value)
{
    packet.begin(24, Packet::PTYPE_NEW);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildPacket133(Packet& packet)
{
    packet.begin(133, Packet::PTYPE_NEW);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildPacket128(Packet& packet, u32 a, u32 b, u32 c)
{
    packet.begin(128, Packet::PTYPE_NEW);
    packet.writeUInt32(a);
    packet.writeUInt32(b);
    packet.writeUInt32(c);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildConfigurationRequest(Packet& packet, const ZelObject* object)
{
    return writeArchiveObject(packet, 310, object);
}

bool ClientPacketAnalyzer::buildConfigurationChange(Packet& packet, const ZelObject* object)
{
    return writeArchiveObject(packet, 312, object);
}

bool ClientPacketAnalyzer::buildUpgradeStart(Packet& packet, const UpgradeHeaderRecord& header, bool oldForm)
{
    // The old form is packet 271, carrying the header's fields in order: four u32, two u16, and
    // then the two byte arrays at their full sizes.
    if (oldForm) {
        packet.begin(271, Packet::PTYPE_NEW);
        packet.writeUInt32(header.u1);
        packet.writeUInt32(header.u2);
        packet.writeUInt32(header.u3);
        packet.writeUInt32(header.u4);
        packet.writeUInt16(header.h1);
        packet.writeUInt16(header.h2);
        packet.writeBytes(header.bytes9, sizeof header.bytes9);
        packet.writeBytes(header.bytes19, sizeof header.bytes19);
    } else {
        // The new form is twelve u32 values. u1, u2 and u4 go in as they are, h2 is split into its
        // top two nibbles (0x1234 gives 1 and then 2), and the other slots are fixed. h1, u3 and
        // the byte arrays are not sent.
        const u32 values[12] = {header.u1, 0, 2, 0, 0, 0, static_cast<u32>(header.h2 >> 12),
            static_cast<u32>((header.h2 >> 8) & 0xF), header.u2, header.u4, 0, 0};
        packet.begin(1201, Packet::PTYPE_NEW);
        for (u32 v : values)
            packet.writeUInt32(v);
    }
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildUpgradeHeader(Packet& packet, const u8* bytes, u32 length)
{
    // A non-zero length with no bytes returns false before begin. A zero length builds an empty
    // 1201, the same type the new upgrade start uses.
    if (length != 0 && bytes == nullptr)
        return false;
    packet.begin(1201, Packet::PTYPE_NEW);
    if (length != 0)
        packet.writeBytes(bytes, length);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildUpgradeEnd(Packet& packet)
{
    packet.begin(1202, Packet::PTYPE_NEW);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildUpgradeBlock(Packet& packet, u32 offset, u32 length, u8 last, const u8* bytes)
{
    // This is the same check as in buildUpgradeHeader. The length field is written even when it is
    // zero, so every block carries offset, length and the last flag.
    if (length != 0 && bytes == nullptr)
        return false;
    packet.begin(1203, Packet::PTYPE_NEW);
    packet.writeUInt32(offset);
    packet.writeUInt32(length);
    packet.writeUInt8(last);
    if (length != 0)
        packet.writeBytes(bytes, length);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildRequestFileList(
    Packet& packet, const ZelString& name, u32 length, const u8* bytes)
{
    // Requests 292, 294 and 298 share FilePacketCodec's request layout and differ only in type.
    return FilePacketCodec::buildRequest(packet, 292, name, length, bytes);
}

bool ClientPacketAnalyzer::buildRequestFile(
    Packet& packet, const ZelString& name, u32 length, const u8* bytes)
{
    return FilePacketCodec::buildRequest(packet, 294, name, length, bytes);
}

bool ClientPacketAnalyzer::buildFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes,
    bool flag, u32 length2, const u8* bytes2)
{
    return FilePacketCodec::buildFile(packet, name, length, bytes, flag, length2, bytes2);
}

bool ClientPacketAnalyzer::buildFileError(
    Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    // 296 and 297 are also the types analyzeClientPacket decodes as onFileError and
    // onReceiveFileAck, so both directions use the same result layout.
    return FilePacketCodec::buildResult(packet, 296, name, code, length, bytes);
}

bool ClientPacketAnalyzer::buildReceiveFileAck(
    Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    return FilePacketCodec::buildResult(packet, 297, name, code, length, bytes);
}

bool ClientPacketAnalyzer::buildRequestDeleteFile(
    Packet& packet, const ZelString& name, u32 length, const u8* bytes)
{
    return FilePacketCodec::buildRequest(packet, 298, name, length, bytes);
}

bool ClientPacketAnalyzer::buildPacket252(Packet& packet, u32 value)
{
    // 252 and 254 each carry a single u32, while 256 and 133 carry no payload.
    packet.begin(252, Packet::PTYPE_NEW);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildPacket254(Packet& packet, u32 value)
{
    packet.begin(254, Packet::PTYPE_NEW);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildPacket256(Packet& packet)
{
    packet.begin(256, Packet::PTYPE_NEW);
    packet.finish(false);
    return true;
}

bool ClientPacketAnalyzer::buildPacket264(Packet& packet, const Record264& record)
{
    // The fields are written in order: the first byte array at full size, value1, the second
    // array, value2 and value3. Neither array has a length prefix.
    packet.begin(264, Packet::PTYPE_NEW);
    packet.writeBytes(record.first, sizeof record.first);
    packet.writeUInt32(record.value1);
    packet.writeBytes(record.second, sizeof record.second);
    packet.writeUInt32(record.value2);
    packet.writeUInt32(record.value3);
    packet.finish(false);
    return true;
}

} // namespace Tavo
