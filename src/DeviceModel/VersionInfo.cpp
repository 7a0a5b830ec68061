#include "DeviceModel/VersionInfo.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelBadCastException.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

namespace {

enum Key : u8 { KeyType = 1, KeyModel = 2, KeyVersion = 3, KeyOem = 4 };

i32 twoDigits(const ZelString& version, u32 position)
{
    try {
        return version.substring(position, 2).toInt32();
    } catch (ZelRangeException&) {
        return -1;
    } catch (ZelBadCastException&) {
        return -1;
    }
}

} // namespace

VersionInfo::VersionInfo()
    : _version(u"0000")
{
}

VersionInfo::VersionInfo(i32 type, i32 model, const ZelString& version, i32 oem)
    : _type(type)
    , _model(model)
    , _version(version)
    , _oem(oem)
{
}

VersionInfo::~VersionInfo() = default;

VersionInfo VersionInfo::programVersion()
{
    return VersionInfo(6, 22000, ZelString(u"0100"), 0);
}

void VersionInfo::reset()
{
    _type = -1;
    _model = 1;
    _version = ZelString(u"0000");
    _oem = 0;
}

i32 VersionInfo::majorVersion() const
{
    return twoDigits(_version, 0);
}

i32 VersionInfo::minorVersion() const
{
    return twoDigits(_version, 2);
}

i32 VersionInfo::protocolNumber() const
{
    switch (_oem) {
    case 140:
        return 15000;
    case 150:
        return 18000;
    case 170:
        return 22000;
    case 240:
        return 19000;
    case 270:
        return 20000;
    case 280:
        return 21000;
    case 480:
        return 23000;
    default:
        return _model;
    }
}

void VersionInfo::writeTo(ZelArchive& archive) const
{
    archive.writeInt32(KeyType, _type);
    archive.writeInt32(KeyModel, _model);
    archive.writeObject(KeyVersion, _version);
    archive.writeInt32(KeyOem, _oem);
}

void VersionInfo::readFrom(ZelArchive& archive)
{
    archive.readInt32(KeyType, _type);
    archive.readInt32(KeyModel, _model);
    archive.readObject(KeyVersion, _version);
    archive.readInt32(KeyOem, _oem);
}

void VersionInfo::writeTo(ZelStream& stream) const
{
    try {
        stream.writeUInt32(static_cast<u32>(_type));
        stream.writeUInt32(static_cast<u32>(_model));
        _version.writeTo(stream);
        stream.writeUInt32(static_cast<u32>(_oem));
    } catch (ZelException&) {
    }
}

void VersionInfo::readFrom(ZelStream& stream)
{
    try {
        _type = static_cast<i32>(stream.readUInt32());
        _model = static_cast<i32>(stream.readUInt32());
        _version.readFrom(stream);
        _oem = static_cast<i32>(stream.readUInt32());
    } catch (ZelException&) {
    }
}

ZelString VersionInfo::toString() const
{
    return ZelString::formatted(u"%d %d %@ %d", _type, _model, _version, _oem);
}

} // namespace Tavo
