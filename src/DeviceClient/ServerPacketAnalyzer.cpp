/*
 * Turns a client's packets into calls on the server facade and builds the server's replies.
 * analyze checks that the facade is a ServerFacade, remaps the type and hands a PayloadReader to
 * analyzeServerPacket. That method's switch reads fixed fields or archive items and calls one
 * facade operation. Unknown types, and facades of any other kind, go on to BasicPacketAnalyzer.
 * The parse methods read the hello and both login forms, and each build method begins a packet of
 * one type, writes fixed fields and then optional archive items, and finishes it. The only state
 * is the version info given at construction, which the hello replies use.
 */
#include "DeviceClient/ServerPacketAnalyzer.h"

#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/PayloadReader.h"
#include "DeviceConfig/ConfigurationCategory.h"
#include "DeviceConfig/ConfigurationSet.h"
#include "DeviceModel/ZelBoundedReads.h"
#include "DeviceModel/ZelDeviceControl.h"
#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "DeviceModel/ZelUPnPPortInquiry.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Ostrel/ServerFacade.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelSystemUtils.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tavo {

namespace {

// The widths of the login packets' user and password fields are taken from LoginCredentials, so
// the two always agree.
constexpr u32 kUserField = LoginCredentials::USER_BYTES;
constexpr u32 kPasswordField = LoginCredentials::PASSWORD_BYTES;
// The legacy login carries exactly 10 scrambled password bytes, and the hello carries a fixed
// 4-byte version text.
constexpr u32 kLegacyPasswordBytes = 10;
constexpr u32 kVersionTextBytes = 4;

// A zero-padded narrow field as text, up to its first zero byte.
std::string readField(PayloadReader& reader, u32 width)
{
    // take consumes the whole width even when the text ends sooner, so the next field starts at
    // its fixed offset. strnlen stops at width, so a field with no zero byte still yields at most
    // width characters.
    const std::span<const u8> bytes = reader.take(width);
    const char* text = reinterpret_cast<const char*>(bytes.data());
    return std::string(text, strnlen(text, width));
}

void writeHelloArchive(Packet& packet, const ServerNetworkInfo* networkInfo,
    const ZelProductInfo* productInfo, const ZelRemoteStatus* status)
{
    ZelArchive archive;
    archive.attach(packet, true);
    // Each item is written only for a non-null pointer, so a reply carries any subset of items 1
    // to 3, possibly an empty archive.
    if (networkInfo != nullptr)
        archive.writeObject(1, *networkInfo);
    if (productInfo != nullptr)
        archive.writeObject(2, *productInfo);
    if (status != nullptr)
        archive.writeObject(3, *status);
}

bool writeArchiveObject(Packet& packet, u32 type, const ZelObject* object)
{
    // Returning before begin leaves the packet untouched when there is no object.
    if (object == nullptr)
        return false;
    packet.begin(type, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    archive.writeObject(1, *object);
    packet.finish(false);
    return true;
}

// The name, code, length and data items of the file answers.
bool writeFileResult(Packet& packet, u32 type, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    // The check comes before begin, so a false return leaves the packet unwritten. A zero length
    // with a null pointer is accepted and writes no item 4.
    if (length != 0 && bytes == nullptr)
        return false;
    packet.begin(type, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    archive.writeObject(1, name);
    archive.writeInt32(2, code);
    archive.writeUInt32(3, length);
    if (length != 0)
        archive.writeBinary(4, bytes, length);
    packet.finish(false);
    return true;
}

// The BINARY item under key when length is not 0; its size must be the length announced.
std::vector<u8> readBlock(ZelArchive& archive, u8 key, u32 length)
{
    if (length == 0)
        return {};
    // For example, a length item of 5 with a data item of 4 bytes throws, so a facade never gets a
    // pointer whose size disagrees with the length passed beside it. For length 0 the item is not
    // looked at, which fits both buildFile, which writes an empty item 3, and writeFileResult,
    // which writes none.
    if (archive.readDataSize(key) != length)
        throw MalformedPacketException(u"ServerPacketAnalyzer::readBlock");
    std::vector<u8> block(length);
    archive.readBinary(key, block.data(), length);
    return block;
}

const u8* dataOf(const std::vector<u8>& block)
{
    // An empty block reaches the facade as a null pointer beside length 0, the same pairing the
    // build methods accept.
    return block.empty() ? nullptr : block.data();
}

// Items 1 to 3 of the list, file and delete requests (types 292, 294 and 298): name, length and
// data.
struct FileRequest {
    ZelString name;
    u32 length = 0;
    std::vector<u8> data;
};

FileRequest readFileRequest(ZelArchive& archive)
{
    FileRequest r;
    archive.readObject(1, r.name);
    archive.readUInt32(2, r.length);
    r.data = readBlock(archive, 3, r.length);
    return r;
}

// Items 1 to 4 of the file error and file ack (types 296 and 297), the layout writeFileResult
// produces.
struct FileResult {
    ZelString name;
    i32 code = 0;
    u32 length = 0;
    std::vector<u8> data;
};

FileResult readFileResult(ZelArchive& archive)
{
    FileResult r;
    archive.readObject(1, r.name);
    archive.readInt32(2, r.code);
    archive.readUInt32(3, r.length);
    r.data = readBlock(archive, 4, r.length);
    return r;
}

} // namespace

ServerPacketAnalyzer::ServerPacketAnalyzer(const VersionInfo& own)
    : _own(own)
{
}

ServerPacketAnalyzer::~ServerPacketAnalyzer() = default;

bool ServerPacketAnalyzer::analyze(i32 handle, Packet& packet, CommonFacade& facade)
{
    // Only a ServerFacade has these receive operations; for any other facade the packet goes
    // straight to the base.
    if (auto* server = dynamic_cast<ServerFacade*>(&facade)) {
        // The switch sees the type after CommonPacketCodec's remapping, not the raw header value.
        const u32 type = CommonPacketCodec::remappedType(packet.type());
        PayloadReader reader(packet);
        // The default case returns false before reading anything, and the base then parses the
        // same packet itself.
        if (analyzeServerPacket(type, handle, reader, *server))
            return true;
    }
    return BasicPacketAnalyzer::analyze(handle, packet, facade);
}

bool ServerPacketAnalyzer::analyzeServerPacket(
    u32 type, i32 handle, PayloadReader& reader, ServerFacade& facade)
{
    switch (type) {
    case 26: {
        u8 value = 0;
        reader.archive().readUInt8(1, value);
        facade.onReceive26(handle, value);
        return true;
    }
    case 128: {
        // Three u32 values are read in order from the payload's start; a shorter payload throws
        // before the facade is called.
        u32 values[3];
        for (u32& v : values)
            v = reader.readU32();
        facade.onReceive128(handle, values);
        return true;
    }
    case 133:
        facade.onReceive133(handle);
        return true;
    case 252:
        facade.onReceive252(handle, reader.readU32());
        return true;
    case 254:
        facade.onReceive254(handle, reader.readU32());
        return true;
    case 256:
        facade.onReceive256(handle);
        return true;
    case 264: {
        // The fields (64 bytes, u32, 64 bytes, u32, u32) are 140 bytes, which is what a client
        // sends; the record has room for 148, kept from a sender that fills them.
        constexpr u32 kFieldBytes = 140;
        u8 record[148] = {};
        const u32 present = reader.remaining();
        // A payload shorter than 140 bytes still asks for 140, so the reader rejects it. From 140
        // to 148 bytes the data is copied as it is and the rest of the record stays zero; for
        // example, 144 present leaves the last 4 bytes at 0. Past 148 bytes only the first 148 are
        // taken.
        reader.readBytes(record, present < kFieldBytes ? kFieldBytes : std::min<u32>(present, sizeof record));
        facade.onReceive264(handle, record);
        return true;
    }
    case 271: {
        u8 header[48];
        // Exactly 48 bytes are read; any further payload is left unread.
        reader.readBytes(header, sizeof header);
        facade.onUpgradeStartLegacy(handle, header);
        return true;
    }
    case 292:
    case 294:
    case 298: {
        const FileRequest r = readFileRequest(reader.archive());
        // One decoding serves all three types; only the facade operation differs.
        if (type == 292)
            facade.onRequestFileList(handle, r.name, r.length, dataOf(r.data));
        else if (type == 294)
            facade.onRequestFile(handle, r.name, r.length, dataOf(r.data));
        else
            facade.onRequestDeleteFile(handle, r.name, r.length, dataOf(r.data));
        return true;
    }
    case 295: {
        ZelArchive& archive = reader.archive();
        ZelString name;
        u32 length = 0;
        bool flag = false;
        u32 length2 = 0;
        archive.readObject(1, name);
        archive.readUInt32(2, length);
        // Both blocks must match their length items. Item 3 is skipped when length is 0, even
        // though buildFile always writes it.
        const std::vector<u8> data = readBlock(archive, 3, length);
        archive.readBool(4, flag);
        archive.readUInt32(5, length2);
        const std::vector<u8> data2 = readBlock(archive, 6, length2);
        facade.onReceiveFile(handle, name, length, dataOf(data), flag, length2, dataOf(data2));
        return true;
    }
    case 296:
    case 297: {
        const FileResult r = readFileResult(reader.archive());
        if (type == 296)
            facade.onFileError(handle, r.name, r.code, r.length, dataOf(r.data));
        else
            facade.onReceiveFileAck(handle, r.name, r.code, r.length, dataOf(r.data));
        return true;
    }
    case 310: {
        ConfigurationCategory category;
        reader.archive().readObject(1, category);
        facade.onConfigurationRequest(handle, category);
        return true;
    }
    case 312: {
        // The set's capability tree follows the server's own product; the facade keeps it alive.
        const ZelProductInfo* own = facade.ownProductInfo();
        // The deleter does nothing, so destroying the set never frees the facade's product info.
        ConfigurationSet set(std::shared_ptr<const ZelProductInfo>(own, [](const ZelProductInfo*) {}));
        reader.archive().readObject(1, set);
        facade.onConfigurationChange(handle, set);
        return true;
    }
    case 318: {
        ZelDeviceControl control;
        reader.archive().readObject(1, control);
        facade.onDeviceControl(handle, control);
        return true;
    }
    case 320: {
        ZelArchive& archive = reader.archive();
        u8 value = 0;
        archive.readUInt8(1, value);
        std::vector<ZelUPnPPortInquiry> list;
        // Item 2 is optional, and without it the facade gets an empty list. The count comes from
        // readBoundedObjectCount before the vector is sized, and readObjects then fills it.
        if (archive.hasItem(2)) {
            list.resize(readBoundedObjectCount(archive, 2));
            archive.readObjects(2, list.data(), 0, 0);
        }
        facade.onUPnPPortInquiry(handle, value, list);
        return true;
    }
    case 1201: {
        u32 values[12];
        for (u32& v : values)
            v = reader.readU32();
        facade.onUpgradeStart(handle, values);
        return true;
    }
    case 1202:
        // The packet counts as handled even when the facade declines it, so it never falls through
        // to the base.
        if (facade.acceptsUpgradeEnd())
            facade.onUpgradeEnd(handle);
        return true;
    case 1203: {
        // The layout is offset (u32), length (u32), last (u8), then length data bytes. take fails
        // when fewer than length bytes remain, and length 0 passes a null pointer.
        const u32 offset = reader.readU32();
        const u32 length = reader.readU32();
        const u8 last = reader.readU8();
        const std::span<const u8> data = reader.take(length);
        facade.onUpgradeBlock(handle, offset, length, last, length == 0 ? nullptr : data.data());
        return true;
    }
    default:
        return false;
    }
}

void ServerPacketAnalyzer::parseHello(VersionInfo& out, Packet& packet)
{
    PayloadReader reader(packet);
    // The leading word, which writeIdentity fills with kHelloMagic, is read past without being
    // compared.
    reader.readU32();
    out._type = static_cast<i32>(reader.readU32());
    out._model = static_cast<i32>(reader.readU32());
    out.setVersion(ZelString(readField(reader, kVersionTextBytes)));
}

void ServerPacketAnalyzer::parseU32(u32& out, Packet& packet)
{
    PayloadReader reader(packet);
    out = reader.readU32();
}

void ServerPacketAnalyzer::parseLegacyLogin(LoginCredentials& out, Packet& packet, bool hashed)
{
    PayloadReader reader(packet);
    const std::string user = readField(reader, kUserField);
    // The array is one byte longer than the field, so the text is always zero terminated.
    char password[kLegacyPasswordBytes + 1] = {};
    const std::span<const u8> scrambled = reader.take(kLegacyPasswordBytes);
    for (u32 i = 0; i < kLegacyPasswordBytes; ++i)
        password[i] = static_cast<char>(static_cast<u8>(scrambled[i] - 79 * i));
    // The password ends at its first decoded zero byte, so padding is dropped; all 10 bytes may be
    // text.
    std::string text(password, strnlen(password, kLegacyPasswordBytes));
    if (hashed) {
        ZelString digest;
        // With hashed set, the digest text replaces the password before it is stored.
        sha256Hex(digest, ZelString(text));
        text = digest.toUtf8();
    }
    out.set(user.c_str(), text.c_str());
}

void ServerPacketAnalyzer::parseLogin(LoginCredentials& out, Packet& packet)
{
    PayloadReader reader(packet);
    const std::string user = readField(reader, kUserField);
    // The current login sends both fields as plain zero-padded text of fixed width, with no
    // scrambling.
    const std::string password = readField(reader, kPasswordField);
    out.set(user.c_str(), password.c_str());
}

void ServerPacketAnalyzer::writeIdentity(Packet& packet) const
{
    // Both hello replies share this layout: magic, type and model as u32, then 4 version bytes.
    packet.writeUInt32(kHelloMagic);
    packet.writeUInt32(static_cast<u32>(_own._type));
    packet.writeUInt32(static_cast<u32>(_own._model));
    u8 text[kVersionTextBytes] = {};
    const std::string version = _own._version.toUtf8();
    // The version is cut or zero-padded to 4 bytes: "2.0.1" goes out as "2.0." and "1.2" as '1',
    // '.', '2', 0.
    std::memcpy(text, version.data(), std::min<std::size_t>(version.size(), kVersionTextBytes));
    packet.writeBytes(text, kVersionTextBytes);
}

bool ServerPacketAnalyzer::buildHelloReply(Packet& packet, const ServerNetworkInfo* networkInfo,
    const ZelProductInfo* productInfo, const ZelRemoteStatus* status)
{
    // Type 20: the identity, then the optional archive.
    packet.begin(20, Packet::PTYPE_NEW);
    writeIdentity(packet);
    writeHelloArchive(packet, networkInfo, productInfo, status);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildLoginReply(Packet& packet, u32 code, u32 value)
{
    packet.begin(3, Packet::PTYPE_NEW);
    packet.writeUInt32(code);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildVersionQuery(Packet& packet)
{
    packet.begin(23, Packet::PTYPE_NEW);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildHelloReplyEx(Packet& packet, u8 flag, u32 value,
    const ServerNetworkInfo* networkInfo, const ZelProductInfo* productInfo, const ZelRemoteStatus* status)
{
    // Type 25: flag and value sit between the identity and the archive.
    packet.begin(25, Packet::PTYPE_NEW);
    writeIdentity(packet);
    packet.writeUInt8(flag);
    packet.writeUInt32(value);
    writeHelloArchive(packet, networkInfo, productInfo, status);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildHelloReplyDefault(Packet& packet)
{
    packet.begin(25, Packet::PTYPE_NEW);
    // This uses the same type as buildHelloReplyEx but writes no 4-byte version field. The full
    // version follows its u16 length, then flag 0 and value 0xFFFFFFFF, with no archive.
    packet.writeUInt32(kHelloMagic);
    packet.writeUInt32(0xFFFFFFFFu);
    packet.writeUInt32(0);
    const std::string text = _own._version.toUtf8();
    // The length is cut to 16 bits, and the text bytes follow with no terminator.
    packet.writeUInt16(static_cast<u16>(text.size()));
    packet.writeBytes(text.data(), static_cast<u32>(text.size()));
    packet.writeUInt8(0);
    packet.writeUInt32(0xFFFFFFFFu);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildPacket134(Packet& packet, u32 a, u32 b, u32 c)
{
    packet.begin(134, Packet::PTYPE_NEW);
    packet.writeUInt32(a);
    packet.writeUInt32(b);
    packet.writeUInt32(c);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildPacket129(Packet& packet)
{
    packet.begin(129, Packet::PTYPE_NEW);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildConfiguration(Packet& packet, const ZelObject* object)
{
    // Type 311 carries item 1 only; the packet is untouched when object is null.
    return writeArchiveObject(packet, 311, object);
}

bool ServerPacketAnalyzer::buildConfigurationModifyResult(Packet& packet, const ZelObject* object)
{
    // Type 313 has the same single-item layout as buildConfiguration.
    return writeArchiveObject(packet, 313, object);
}

bool ServerPacketAnalyzer::buildUpgradeState(Packet& packet, u32 state, u32 value)
{
    packet.begin(1204, Packet::PTYPE_NEW);
    packet.writeUInt32(state);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildResponseFileList(
    Packet& packet, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* bytes)
{
    // The check comes before begin, so a false return leaves the packet as it was.
    if (length != 0 && bytes == nullptr)
        return false;
    packet.begin(293, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    archive.writeObject(1, name);
    // An empty list leaves item 2 out rather than writing an empty one.
    if (!list.empty())
        archive.writeObjects(2, list.begin(), list.end());
    archive.writeUInt32(3, length);
    if (length != 0)
        archive.writeBinary(4, bytes, length);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes,
    bool flag, u32 length2, const u8* bytes2)
{
    // A block with a nonzero length but no pointer fails before anything is written.
    if ((length != 0 && bytes == nullptr) || (length2 != 0 && bytes2 == nullptr))
        return false;
    packet.begin(295, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    archive.writeObject(1, name);
    archive.writeUInt32(2, length);
    // Item 3 is there even for an empty block.
    archive.writeBinary(3, bytes, length);
    archive.writeBool(4, flag);
    archive.writeUInt32(5, length2);
    // Unlike item 3, item 6 is written only when length2 is not 0.
    if (length2 != 0)
        archive.writeBinary(6, bytes2, length2);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildFileError(
    Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    // Types 296, 297 and 299 share one layout: name, code, length and optional data.
    return writeFileResult(packet, 296, name, code, length, bytes);
}

bool ServerPacketAnalyzer::buildReceiveFileAck(
    Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    return writeFileResult(packet, 297, name, code, length, bytes);
}

bool ServerPacketAnalyzer::buildResponseDeleteFileResult(
    Packet& packet, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    return writeFileResult(packet, 299, name, code, length, bytes);
}

bool ServerPacketAnalyzer::buildPacket253(Packet& packet, u32 a, u8 b, const ZelObject* object)
{
    packet.begin(253, Packet::PTYPE_NEW);
    packet.writeUInt32(a);
    packet.writeUInt8(b);
    // Without an object the payload ends after b.
    if (object != nullptr) {
        ZelArchive archive;
        archive.attach(packet, true);
        archive.writeObject(1, *object);
    }
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildPacket255(Packet& packet, u32 a, u8 b)
{
    packet.begin(255, Packet::PTYPE_NEW);
    packet.writeUInt32(a);
    packet.writeUInt8(b);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildPacket257(Packet& packet, u8 value)
{
    packet.begin(257, Packet::PTYPE_NEW);
    packet.writeUInt8(value);
    packet.finish(false);
    return true;
}

bool ServerPacketAnalyzer::buildPacket265(Packet& packet, u32 value)
{
    packet.begin(265, Packet::PTYPE_NEW);
    packet.writeUInt32(value);
    packet.finish(false);
    return true;
}

} // namespace Tavo
