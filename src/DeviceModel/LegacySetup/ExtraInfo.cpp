/*
 * Serializes the byte under key 1 and the nested camera set-up result under key 2, and reads both
 * back by the same keys, so the two methods must keep one key per field.
 */
#include "DeviceModel/LegacySetup/ExtraInfo.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo::LegacySetup {

ExtraInfo::ExtraInfo() = default;
ExtraInfo::~ExtraInfo() = default;

void ExtraInfo::writeTo(ZelArchive& archive) const
{
    archive.writeUInt8(1, _tag1);
    archive.writeObject(2, _setupResult);
}

void ExtraInfo::readFrom(ZelArchive& archive)
{
    archive.readUInt8(1, _tag1);
    archive.readObject(2, _setupResult);
}

} // namespace Tavo::LegacySetup
