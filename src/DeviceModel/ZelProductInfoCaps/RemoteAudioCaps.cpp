/*
 * Archive and stream forms of the audio mode; the archive form carries both a newer mode byte and
 * an older flag that marks mode 4.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteAudioCaps.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo::ZelProductInfoCaps {

RemoteAudioCaps::RemoteAudioCaps(u32 mode)
    : _mode(mode)
{
}

RemoteAudioCaps::~RemoteAudioCaps() = default;

void RemoteAudioCaps::writeTo(ZelArchive& archive) const
{
    archive.writeBool(1, _mode == 4);
    archive.writeUInt8(2, static_cast<u8>(_mode));
}

void RemoteAudioCaps::readFrom(ZelArchive& archive)
{
    u8 mode = 0;
    if (archive.readUInt8(2, mode)) {
        _mode = mode;
        return;
    }
    bool older = false;
    archive.readBool(1, older);
    // Reached only when item 2 was not read: a set older flag means mode 4, otherwise the mode is
    // 0.
    _mode = older ? 4 : 0;
}

void RemoteAudioCaps::writeTo(ZelStream& stream) const
{
    // Only the low byte travels, so a mode of 260 arrives as 4.
    stream.writeUInt8(static_cast<u8>(_mode));
}

void RemoteAudioCaps::readFrom(ZelStream& stream)
{
    _mode = stream.readUInt8();
}

} // namespace Tavo::ZelProductInfoCaps
