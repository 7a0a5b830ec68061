/*
 * Carries a relay key's version and text through a keyed archive or a plain stream.
 */
#include "Quarn/Ostrel/ZelSkivKey.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

ZelSkivKey::~ZelSkivKey() = default;

void ZelSkivKey::writeTo(ZelArchive& archive) const
{
    archive.writeUInt32(1, _version);
    archive.writeObject(2, _keyText);
}

void ZelSkivKey::readFrom(ZelArchive& archive)
{
    archive.readUInt32(1, _version);
    archive.readObject(2, _keyText);
}

// The stream form has no keys, so readFrom must read the version before the text, as written here.
void ZelSkivKey::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(_version);
    _keyText.writeTo(stream);
}

void ZelSkivKey::readFrom(ZelStream& stream)
{
    _version = stream.readUInt32();
    _keyText.readFrom(stream);
}

} // namespace Tavo
