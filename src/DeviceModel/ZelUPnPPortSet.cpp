/*
 * The port mapping's archive form: six tagged items, written and read in the same order, tags 1 to
 * 6.
 */
#include "DeviceModel/ZelUPnPPortSet.h"

#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

ZelUPnPPortSet::ZelUPnPPortSet() = default;
ZelUPnPPortSet::~ZelUPnPPortSet() = default;

void ZelUPnPPortSet::writeTo(ZelArchive& archive) const
{
    archive.writeUInt16(1, _tag1);
    archive.writeUInt16(2, _tag2);
    // Tag 3 is the only signed value.
    archive.writeInt32(3, _tag3);
    archive.writeUInt32(4, _tag4);
    // The two texts go through the archive's object form, not a numeric call.
    archive.writeObject(5, _text5);
    archive.writeObject(6, _text6);
}

void ZelUPnPPortSet::readFrom(ZelArchive& archive)
{
    archive.readUInt16(1, _tag1);
    archive.readUInt16(2, _tag2);
    archive.readInt32(3, _tag3);
    archive.readUInt32(4, _tag4);
    archive.readObject(5, _text5);
    archive.readObject(6, _text6);
}

} // namespace Tavo
