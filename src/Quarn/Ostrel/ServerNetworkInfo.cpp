/*
 * Keeps the hello-reply fields in fixed arrays and moves them to and from an archive under keys 1
 * to 3. The short name is held as UTF-16 units, zero-padded to the end of a buffer one unit longer
 * than the name, so shortName stops at the first zero and never reads past it.
 */
#include "Quarn/Ostrel/ServerNetworkInfo.h"

#include "ZelFoundation/ZelArchive.h"

#include <algorithm>
#include <cstring>

namespace Tavo {

ServerNetworkInfo::ServerNetworkInfo()
{
    clear();
}

ServerNetworkInfo::~ServerNetworkInfo() = default;

void ServerNetworkInfo::clear()
{
    std::memset(_serverId, 0, sizeof _serverId);
    _securityMode = 0;
    std::memset(_shortName, 0, sizeof _shortName);
}

void ServerNetworkInfo::setServerId(const u8 (&id)[SERVER_ID_BYTES])
{
    std::memcpy(_serverId, id, sizeof _serverId);
}

ZelString ServerNetworkInfo::shortName() const
{
    u32 length = 0;
    // E.g. a full 9-unit name stops at length 9 on the bound; the tenth, always zero, is not read.
    while (length < SHORT_NAME_UNITS && _shortName[length] != 0)
        ++length;
    return ZelString(reinterpret_cast<const char16_t*>(_shortName), length);
}

void ServerNetworkInfo::setShortName(const ZelString& name)
{
    std::memset(_shortName, 0, sizeof _shortName);
    // Longer names are cut: a 12-unit name keeps its first 9 units.
    const u32 length = std::min(name.length(), SHORT_NAME_UNITS);
    for (u32 i = 0; i < length; ++i)
        _shortName[i] = name[i];
}

void ServerNetworkInfo::writeTo(ZelArchive& archive) const
{
    archive.writeUInt8Array(1, _serverId, SERVER_ID_BYTES);
    archive.writeInt32(2, _securityMode);
    archive.writeUInt16Array(3, _shortName, SHORT_NAME_UNITS);
}

void ServerNetworkInfo::readFrom(ZelArchive& archive)
{
    archive.readUInt8Array(1, _serverId, 0, SERVER_ID_BYTES);
    archive.readInt32(2, _securityMode);
    if (archive.hasItem(3)) {
        const u32 stored = archive.readArrayCount(3);
        const u32 take = std::min(stored, SHORT_NAME_UNITS);
        // Cleared first, so a stored name shorter than the old one leaves no old units behind.
        std::memset(_shortName, 0, sizeof _shortName);
        if (take > 0)
            archive.readUInt16Array(3, _shortName, 0, take);
    }
}

} // namespace Tavo
