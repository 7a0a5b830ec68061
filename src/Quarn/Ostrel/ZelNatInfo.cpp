/*
 * Gives a relay peer's NAT type and port mapping readable names, and carries them with a version
 * through a plain stream and a keyed archive in the same field order.
 */
#include "Quarn/Ostrel/ZelNatInfo.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

ZelNatInfo::~ZelNatInfo() = default;

ZelString ZelNatInfo::natTypeName(u8 natType)
{
    // Nine names indexed by the NAT type; 9 and above give empty text.
    static const char16_t* const names[]
        = {u"Unknown", u"Open Internet", u"Full Cone", u"Restricted Cone", u"Port Restricted Cone",
            u"Symmetric", u"Symmetric UDP Firewall", u"UDP Blocked", u"Discovery Failed"};
    return natType < std::size(names) ? ZelString(names[natType]) : ZelString();
}

ZelString ZelNatInfo::portMappingName(u8 portMapping)
{
    // Only 0, 1, 2 and 4 have names; 3 and values above 4 give empty text.
    switch (portMapping) {
    case 0:
        return u"None";
    case 1:
        return u"Port Forwarding";
    case 2:
        return u"UPnP";
    case 4:
        return u"NAT PMP";
    default:
        return ZelString();
    }
}

ZelString ZelNatInfo::description() const
{
    const ZelString type = natTypeName(_natType);
    const ZelString mapping = portMappingName(_portMapping);
    // A value without a name leaves its part of the text empty.
    return ZelString::formatted(u"Type: %@, Port mapping: %@", &type, &mapping);
}

void ZelNatInfo::writeStream(ZelStream& stream) const
{
    stream.writeUInt32(_version);
    stream.writeUInt8(_natType);
    stream.writeUInt8(_portMapping);
}

// Reads back the six bytes writeStream wrote, in the same order: four for the version, then one
// each for NAT type and port mapping.
void ZelNatInfo::readStream(ZelStream& stream)
{
    _version = stream.readUInt32();
    _natType = stream.readUInt8();
    _portMapping = stream.readUInt8();
}

void ZelNatInfo::writeTo(ZelArchive& archive) const
{
    archive.writeUInt32(1, _version);
    archive.writeUInt8(2, _natType);
    archive.writeUInt8(3, _portMapping);
}

void ZelNatInfo::readFrom(ZelArchive& archive)
{
    archive.readUInt32(1, _version);
    archive.readUInt8(2, _natType);
    archive.readUInt8(3, _portMapping);
}

} // namespace Tavo
