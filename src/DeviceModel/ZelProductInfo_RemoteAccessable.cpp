/*
 * Gives network-reachable products two records, remote access under key 40 and character set under
 * key 41, written after ZelProductInfo's own caps. The archive overloads address each record by
 * key; the stream overloads write them back to back with no keys. Because of that, the order of
 * base, then 40, then 41 must match between writeCaps and readCaps. Subclasses call these first
 * and then append their own records.
 */
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

namespace {
// The subclasses' own records start at key 60.
enum Key : u8 { KeyRemoteAccessable = 40, KeyCharacterSet = 41 };
}

ZelProductInfo_RemoteAccessable::ZelProductInfo_RemoteAccessable(
    u32 type, u32 vendor, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo(type, vendor, model, oem, name)
{
}

ZelProductInfo_RemoteAccessable::~ZelProductInfo_RemoteAccessable() = default;

void ZelProductInfo_RemoteAccessable::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo::writeCaps(archive);
    archive.writeObject(KeyRemoteAccessable, _remoteAccessableCaps);
    archive.writeObject(KeyCharacterSet, _characterSetCaps);
}

void ZelProductInfo_RemoteAccessable::writeCaps(ZelStream& stream) const
{
    ZelProductInfo::writeCaps(stream);
    _remoteAccessableCaps.writeTo(stream);
    _characterSetCaps.writeTo(stream);
}

void ZelProductInfo_RemoteAccessable::readCaps(ZelArchive& archive)
{
    ZelProductInfo::readCaps(archive);
    archive.readObject(KeyRemoteAccessable, _remoteAccessableCaps);
    archive.readObject(KeyCharacterSet, _characterSetCaps);
}

void ZelProductInfo_RemoteAccessable::readCaps(ZelStream& stream)
{
    ZelProductInfo::readCaps(stream);
    _remoteAccessableCaps.readFrom(stream);
    _characterSetCaps.readFrom(stream);
}

} // namespace Tavo
