/*
 * Writes and reads the archived payloads of the file-transfer packets. Each builder checks its
 * blocks before begin, so a failed call leaves the packet as it was; it then attaches a
 * ZelArchive, writes the numbered items and finishes without padding. Each reader takes an archive
 * over a received payload and reads the items in key order into a plain struct. Every data block
 * is fetched through readBlock, which compares the archive's stored size with the length item
 * first.
 */
#include "DeviceClient/FilePacketCodec.h"

#include "DeviceClient/MalformedPacketException.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

bool FilePacketCodec::buildRequest(
    Packet& packet, u32 type, const ZelString& name, u32 length, const u8* bytes)
{
    if (length != 0 && bytes == nullptr)
        return false;
    packet.begin(type, Packet::PTYPE_NEW);
    ZelArchive archive;
    archive.attach(packet, true);
    archive.writeObject(1, name);
    archive.writeUInt32(2, length);
    // A zero length writes no item 3, matching readRequest, which does not look for it then.
    if (length != 0)
        archive.writeBinary(3, bytes, length);
    packet.finish(false);
    return true;
}

bool FilePacketCodec::buildFile(Packet& packet, const ZelString& name, u32 length, const u8* bytes, bool flag,
    u32 length2, const u8* bytes2)
{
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
    if (length2 != 0)
        archive.writeBinary(6, bytes2, length2);
    packet.finish(false);
    return true;
}

bool FilePacketCodec::buildResult(
    Packet& packet, u32 type, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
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

std::vector<u8> FilePacketCodec::readBlock(ZelArchive& archive, u8 key, u32 length)
{
    // An empty block asks nothing of the archive, so a missing data item is accepted when its
    // length item is 0.
    if (length == 0)
        return {};
    // A length item of 100 with a 60-byte data item throws here rather than reading 100 bytes.
    if (archive.readDataSize(key) != length)
        throw MalformedPacketException(u"FilePacketCodec::readBlock");
    // Allocation comes only after the size check, so the length item alone cannot make the vector
    // larger than the stored item.
    std::vector<u8> block(length);
    archive.readBinary(key, block.data(), length);
    return block;
}

FilePacketCodec::FileRequest FilePacketCodec::readRequest(ZelArchive& archive)
{
    FileRequest r;
    archive.readObject(1, r.name);
    archive.readUInt32(2, r.length);
    r.data = readBlock(archive, 3, r.length);
    return r;
}

FilePacketCodec::FileBlock FilePacketCodec::readFile(ZelArchive& archive)
{
    FileBlock f;
    archive.readObject(1, f.name);
    archive.readUInt32(2, f.length);
    f.data = readBlock(archive, 3, f.length);
    archive.readBool(4, f.flag);
    archive.readUInt32(5, f.length2);
    // Each block is checked against its own length item; a mismatch in either throws, and the
    // partly read block is discarded.
    f.data2 = readBlock(archive, 6, f.length2);
    return f;
}

FilePacketCodec::FileResult FilePacketCodec::readResult(ZelArchive& archive)
{
    FileResult r;
    archive.readObject(1, r.name);
    archive.readInt32(2, r.code);
    archive.readUInt32(3, r.length);
    r.data = readBlock(archive, 4, r.length);
    return r;
}

} // namespace Tavo
