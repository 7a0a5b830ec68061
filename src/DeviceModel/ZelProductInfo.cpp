/*
 * Writes and reads a product's identity record in two forms, a keyed archive and a flat stream,
 * and decides whether two OEM codes are compatible. Each write or read handles the identity fields
 * in a fixed order and then calls the matching capability hook, which does nothing here, so a
 * subclass's records always follow the identity. Both readers reject a record with no model codes
 * by throwing before the list is replaced. In the OEM rule, a fixed set of exclusive codes pair
 * only with themselves, with one cross-pair allowed.
 */
#include "DeviceModel/ZelProductInfo.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelStream.h"

#include <utility>

namespace Tavo {

namespace {

// Archive item keys for the identity fields; only the archive form uses them, because the stream
// form relies on field order alone.
enum Key : u8 {
    KeyVersion = 128,
    KeyType = 1,
    KeyVendor = 2,
    KeyModelCodes = 3,
    KeyOem = 4,
    KeyName = 5,
    KeyHw = 10,
    KeySw = 11,
    KeyBuild = 12,
};

// Writers never send an empty list, and the model code must never be asked of one.
[[noreturn]] void refuseEmptyModelCodes()
{
    // Reports an empty model-code list using the archive's missing-item code.
    throw ZelException(u"ZelProductInfo::readFrom()", ZelArchive::MissingItem);
}

} // namespace

ZelProductInfo::ZelProductInfo(u32 type, u32 vendor, u32 model, u32 oem, const ZelString& name)
    : _type(type)
    , _vendor(vendor)
    , _modelCodes {model}
    , _oem(oem)
    , _name(name)
{
}

// The version is not copied, so a copy starts at 1 like a newly built record, whatever version the
// source had read.
ZelProductInfo::ZelProductInfo(const ZelProductInfo& other)
    : ZelObject(other)
    , _version(1)
    , _type(other._type)
    , _vendor(other._vendor)
    , _modelCodes(other._modelCodes)
    , _oem(other._oem)
    , _name(other._name)
    , _hw(other._hw)
    , _sw(other._sw)
    , _build(other._build)
{
}

ZelProductInfo::~ZelProductInfo() = default;

ZelProductInfo* ZelProductInfo::copy() const
{
    return new ZelProductInfo(*this);
}

void ZelProductInfo::writeTo(ZelArchive& archive) const
{
    // The archive form always writes version 1, not _version.
    archive.writeUInt8(KeyVersion, 1);
    archive.writeUInt32(KeyType, _type);
    archive.writeUInt32(KeyVendor, _vendor);
    archive.writeUInt32Array(KeyModelCodes, _modelCodes.data(), static_cast<u32>(_modelCodes.size()));
    archive.writeUInt32(KeyOem, _oem);
    archive.writeObject(KeyName, _name);
    archive.writeObject(KeyHw, _hw);
    archive.writeObject(KeySw, _sw);
    archive.writeObject(KeyBuild, _build);
    writeCaps(archive);
}

void ZelProductInfo::readFrom(ZelArchive& archive)
{
    archive.readUInt8(KeyVersion, _version);
    archive.readUInt32(KeyType, _type);
    archive.readUInt32(KeyVendor, _vendor);
    // The array-count read fails with the archive's code 5 when the list is absent.
    if (archive.readArrayCount(KeyModelCodes) == 0)
        refuseEmptyModelCodes();
    // The codes are read into a local list and swapped in, so a read that throws leaves
    // _modelCodes unchanged.
    std::vector<u32> codes;
    readBoundedArray(archive, KeyModelCodes, codes);
    _modelCodes.swap(codes);
    archive.readUInt32(KeyOem, _oem);
    archive.readObject(KeyName, _name);
    archive.readObject(KeyHw, _hw);
    archive.readObject(KeySw, _sw);
    archive.readObject(KeyBuild, _build);
    readCaps(archive);
}

void ZelProductInfo::writeTo(ZelStream& stream) const
{
    // The stream form carries no version, so reading a stream leaves _version unchanged.
    stream.writeUInt32(_type);
    stream.writeUInt32(_vendor);
    // The stream has no built-in length, so the count goes first; readFrom(ZelStream) reads it
    // back through readBoundedCount.
    stream.writeUInt32(static_cast<u32>(_modelCodes.size()));
    stream.writeUInt32Array(_modelCodes.data(), static_cast<u32>(_modelCodes.size()));
    stream.writeUInt32(_oem);
    _name.writeTo(stream);
    _hw.writeTo(stream);
    _sw.writeTo(stream);
    _build.writeTo(stream);
    writeCaps(stream);
}

void ZelProductInfo::readFrom(ZelStream& stream)
{
    _type = stream.readUInt32();
    _vendor = stream.readUInt32();
    // 4 is the byte size of each u32 code.
    const u32 count = readBoundedCount(stream, 4);
    if (count == 0)
        refuseEmptyModelCodes();
    std::vector<u32> codes(count);
    stream.readUInt32Array(codes.data(), count);
    _modelCodes.swap(codes);
    _oem = stream.readUInt32();
    _name.readFrom(stream);
    _hw.readFrom(stream);
    _sw.readFrom(stream);
    _build.readFrom(stream);
    readCaps(stream);
}

ZelString ZelProductInfo::toString() const
{
    ZelString text;
    text.format(u"type=%u, vendor=%u, model=[", _type, _vendor);
    // The separator goes only before the second and later codes, so a single code prints as
    // [90000].
    for (std::size_t i = 0; i < _modelCodes.size(); ++i) {
        if (i != 0)
            text.appendFormat(u", ");
        text.appendFormat(u"%u", _modelCodes[i]);
    }
    text.appendFormat(u"], oem=%u, name=\"%@\", hw=\"%@\", sw=\"%@ (%@)\"", _oem, _name, _hw, _sw, _build);
    return text;
}

bool ZelProductInfo::isOemCompatible(const ZelProductInfo& other) const
{
    return oemCodesCompatible(_oem, other._oem);
}

// These base hooks are empty, so a plain ZelProductInfo writes and reads nothing after the
// identity.
void ZelProductInfo::writeCaps(ZelArchive&) const { }
void ZelProductInfo::writeCaps(ZelStream&) const { }
void ZelProductInfo::readCaps(ZelArchive&) { }
void ZelProductInfo::readCaps(ZelStream&) { }

bool isExclusiveOem(u32 code)
{
    switch (code) {
    case 140:
    case 150:
    case 170:
    case 240:
    case 241:
    case 270:
    case 280:
    case 480:
        return true;
    default:
        return false;
    }
}

bool oemCodesCompatible(u32 a, u32 b)
{
    // For example, 140 with 140 is compatible and 140 with 150 is not; 1 with 2 is compatible
    // because neither code is exclusive.
    const bool exclusiveA = isExclusiveOem(a);
    const bool exclusiveB = isExclusiveOem(b);
    if (exclusiveA && exclusiveB)
        return a == b;
    if (!exclusiveA && !exclusiveB)
        return true;
    // Exactly one of the two codes is exclusive here: 170 with 490 passes, while 170 with 1 or 140
    // with 490 fails.
    return (a == 170 && b == 490) || (a == 490 && b == 170);
}

} // namespace Tavo
