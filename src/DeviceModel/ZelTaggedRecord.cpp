/*
 * Implements the four field visitors that ZelTaggedRecord hands to a record's fields list. The
 * archive writer and reader address each field by its tag. The stream writer and reader ignore the
 * tag and depend on call order alone. Only the archive reader applies the absent-item rule; the
 * stream reader assigns every field from the next bytes.
 */
#include "DeviceModel/ZelTaggedRecord.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

#include <vector>

namespace Tavo {

// Archive form.

void ZelRecordArchiveWriter::boolean(u8 tag, bool value, ZelAbsentItem)
{
    _archive.writeBool(tag, value);
}
void ZelRecordArchiveWriter::uint8(u8 tag, u8 value, ZelAbsentItem)
{
    _archive.writeUInt8(tag, value);
}
void ZelRecordArchiveWriter::narrow(u8 tag, u32 value, ZelAbsentItem)
{
    // Only the low 8 bits travel, so 300 is written as 44 and reads back as 44.
    _archive.writeUInt8(tag, static_cast<u8>(value));
}
void ZelRecordArchiveWriter::uint16(u8 tag, u16 value, ZelAbsentItem)
{
    _archive.writeUInt16(tag, value);
}
void ZelRecordArchiveWriter::uint32(u8 tag, u32 value, ZelAbsentItem)
{
    _archive.writeUInt32(tag, value);
}

void ZelRecordArchiveWriter::eventCodeSet(u8 tag, const std::set<u32>& codes)
{
    // An empty set writes no item. The reader's eventCodeSet still clears its set, so empty
    // survives a round trip, while byteSet keeps whatever the set held.
    if (codes.empty())
        return;
    const std::vector<u32> values(codes.begin(), codes.end());
    _archive.writeUInt32Array(tag, values.data(), static_cast<u32>(values.size()));
}

void ZelRecordArchiveWriter::byteSet(u8 tag, const std::set<u8>& values)
{
    if (values.empty())
        return;
    const std::vector<u8> bytes(values.begin(), values.end());
    _archive.writeUInt8Array(tag, bytes.data(), static_cast<u32>(bytes.size()));
}

void ZelRecordArchiveReader::boolean(u8 tag, bool& value, ZelAbsentItem absent)
{
    // When the read reports false, Zero clears the field and Keep leaves its earlier value.
    if (!_archive.readBool(tag, value) && absent == ZelAbsentItem::Zero)
        value = false;
}

void ZelRecordArchiveReader::uint8(u8 tag, u8& value, ZelAbsentItem absent)
{
    if (!_archive.readUInt8(tag, value) && absent == ZelAbsentItem::Zero)
        value = 0;
}

void ZelRecordArchiveReader::narrow(u8 tag, u32& value, ZelAbsentItem absent)
{
    // Reading into a local byte first means a failed read cannot disturb the u32; a success widens
    // with zero upper bits.
    u8 stored = 0;
    if (_archive.readUInt8(tag, stored))
        value = stored;
    else if (absent == ZelAbsentItem::Zero)
        value = 0;
}

void ZelRecordArchiveReader::uint16(u8 tag, u16& value, ZelAbsentItem absent)
{
    if (!_archive.readUInt16(tag, value) && absent == ZelAbsentItem::Zero)
        value = 0;
}

void ZelRecordArchiveReader::uint32(u8 tag, u32& value, ZelAbsentItem absent)
{
    if (!_archive.readUInt32(tag, value) && absent == ZelAbsentItem::Zero)
        value = 0;
}

void ZelRecordArchiveReader::eventCodeSet(u8 tag, std::set<u32>& codes)
{
    std::vector<u32> values;
    // The read's result is not checked: the set is cleared and refilled either way.
    readBoundedArray(_archive, tag, values);
    codes.clear();
    codes.insert(values.begin(), values.end());
}

void ZelRecordArchiveReader::byteSet(u8 tag, std::set<u8>& values)
{
    std::vector<u8> bytes;
    // Only a successful read replaces the set, and duplicate bytes in the array collapse into one
    // element.
    if (readBoundedArray(_archive, tag, bytes))
        values = std::set<u8>(bytes.begin(), bytes.end());
}

// Stream form.

void ZelRecordStreamWriter::boolean(u8, bool value, ZelAbsentItem)
{
    // A boolean travels as one byte, 1 or 0; the reader takes any non-zero byte as true.
    _stream.writeUInt8(value ? 1 : 0);
}
void ZelRecordStreamWriter::uint8(u8, u8 value, ZelAbsentItem)
{
    _stream.writeUInt8(value);
}
void ZelRecordStreamWriter::narrow(u8, u32 value, ZelAbsentItem)
{
    _stream.writeUInt8(static_cast<u8>(value));
}
void ZelRecordStreamWriter::uint16(u8, u16 value, ZelAbsentItem)
{
    _stream.writeUInt16(value);
}
void ZelRecordStreamWriter::uint32(u8, u32 value, ZelAbsentItem)
{
    _stream.writeUInt32(value);
}

void ZelRecordStreamWriter::eventCodeSet(u8, const std::set<u32>& codes)
{
    // The count comes first, then the codes in the set's ascending order; the reader takes the
    // count through readBoundedCount.
    _stream.writeUInt32(static_cast<u32>(codes.size()));
    for (const u32 code : codes)
        _stream.writeUInt32(code);
}

void ZelRecordStreamWriter::byteSet(u8, const std::set<u8>& values)
{
    _stream.writeUInt32(static_cast<u32>(values.size()));
    for (const u8 value : values)
        _stream.writeUInt8(value);
}

void ZelRecordStreamReader::boolean(u8, bool& value, ZelAbsentItem)
{
    value = _stream.readUInt8() != 0;
}
void ZelRecordStreamReader::uint8(u8, u8& value, ZelAbsentItem)
{
    value = _stream.readUInt8();
}
void ZelRecordStreamReader::narrow(u8, u32& value, ZelAbsentItem)
{
    value = _stream.readUInt8();
}
void ZelRecordStreamReader::uint16(u8, u16& value, ZelAbsentItem)
{
    value = _stream.readUInt16();
}
void ZelRecordStreamReader::uint32(u8, u32& value, ZelAbsentItem)
{
    value = _stream.readUInt32();
}

void ZelRecordStreamReader::eventCodeSet(u8, std::set<u32>& codes)
{
    // A count of 0 reads nothing yet still empties the set, whereas byteSet below returns early
    // and keeps its set.
    const u32 count = readBoundedCount(_stream, 4);
    std::vector<u32> values(count);
    if (count != 0)
        _stream.readUInt32Array(values.data(), count);
    codes.clear();
    codes.insert(values.begin(), values.end());
}

void ZelRecordStreamReader::byteSet(u8, std::set<u8>& values)
{
    const u32 count = readBoundedCount(_stream, 1);
    if (count == 0)
        return;
    std::vector<u8> bytes(count);
    _stream.readBytes(bytes.data(), count);
    values = std::set<u8>(bytes.begin(), bytes.end());
}

} // namespace Tavo
