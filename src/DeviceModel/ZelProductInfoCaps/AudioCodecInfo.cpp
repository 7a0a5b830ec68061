#include "DeviceModel/ZelProductInfoCaps/AudioCodecInfo.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelStream.h"

#include <vector>

namespace Tavo::ZelProductInfoCaps {

AudioCodecInfo::Codec::Codec(u32 code)
    : _code(code)
{
}

AudioCodecInfo::Codec::~Codec() = default;

AudioCodecInfo::AudioCodecInfo() = default;
AudioCodecInfo::~AudioCodecInfo() = default;

bool AudioCodecInfo::insert(const Codec& codec)
{
    return _codecs.try_emplace(codec._code, codec).second;
}

void AudioCodecInfo::writeTo(ZelArchive& archive) const
{
    archive.writeObjects(1, _codecs.begin(), _codecs.end());
}

void AudioCodecInfo::readFrom(ZelArchive& archive)
{
    _codecs.clear();
    const u32 count = readBoundedObjectCount(archive, 1);
    if (count == 0)
        return;
    std::vector<Codec> entries(count);
    archive.readObjects(1, entries.data(), 0, 0);
    for (const Codec& entry : entries)
        insert(entry);
}

void AudioCodecInfo::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(static_cast<u32>(_codecs.size()));
    for (const auto& entry : _codecs)
        entry.second.writeTo(stream);
}

void AudioCodecInfo::readFrom(ZelStream& stream)
{
    _codecs.clear();
    const u32 count = readBoundedCount(stream, 1);
    for (u32 i = 0; i < count; ++i) {
        Codec entry;
        entry.readFrom(stream);
        insert(entry);
    }
}

} // namespace Tavo::ZelProductInfoCaps
