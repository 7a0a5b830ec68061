/*
 * Serializes the audio setup with three item tables. An input writes four items ending in its byte
 * list, an output writes two, and the top level writes its value, then the input list, then the
 * output list.
 */
#include "DeviceConfig/AudioConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using A = AudioConfig;
using In = A::AudioIn;
using Out = A::AudioOut;

constexpr auto kInItems = cfg::items(cfg::item<1>(&In::value1), cfg::item<2>(&In::value2),
    cfg::item<3>(&In::value3), cfg::item<4>(&In::list4));
constexpr auto kOutItems = cfg::items(cfg::item<1>(&Out::value1), cfg::item<2>(&Out::value2));
// Ids ascend in table order here, so items go out as 1, 2, 3. The format version set in the
// constructor is not among these items.
constexpr auto kItems
    = cfg::items(cfg::item<1>(&A::value1), cfg::item<2>(&A::inputs), cfg::item<3>(&A::outputs));

} // namespace

A::AudioIn::~AudioIn() = default;
void A::AudioIn::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kInItems);
}
void A::AudioIn::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kInItems);
}

A::AudioOut::~AudioOut() = default;
void A::AudioOut::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kOutItems);
}
void A::AudioOut::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kOutItems);
}

AudioConfig::~AudioConfig() = default;
void AudioConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}
void AudioConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
