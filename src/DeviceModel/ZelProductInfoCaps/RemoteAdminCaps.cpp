/*
 * Reads the archive form through the base tagged read; then, if item 12 was absent, sets tag 12
 * from tag 5, giving 1 when tag 5 is set and 0 otherwise.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteAdminCaps.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo::ZelProductInfoCaps {

RemoteAdminCaps::RemoteAdminCaps() = default;
RemoteAdminCaps::~RemoteAdminCaps() = default;

void RemoteAdminCaps::readFrom(ZelArchive& archive)
{
    const bool hasTag12 = archive.hasItem(12);
    ZelTaggedRecord::readFrom(archive);
    if (!hasTag12)
        _tag12 = _tag5 ? 1 : 0;
}

} // namespace Tavo::ZelProductInfoCaps
