/*
 * Serializes the audio-alarm setup. Each schedule entry writes its flag, then its settings, then
 * the general schedule items, and the top level writes the entries and then the texts. One table
 * drives both writing and reading, so both walk the fields in the same order.
 */
#include "DeviceConfig/AudioAlarmConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using A = AudioAlarmConfig;
using Entry = A::ScheduleItem;

// One item per setting; a list of these is item 1 of each schedule entry below.
constexpr auto kSettingItems = cfg::items(cfg::item<1>(&A::Setting::value1));
// The flag is declared first and written first.
constexpr auto kEntryItems = cfg::items(
    cfg::item<2>(&Entry::flag2), cfg::item<1>(&Entry::settings), GeneralScheduleItem::scheduleItems());
constexpr auto kItems = cfg::items(cfg::item<1>(&A::schedule), cfg::item<2>(&A::texts));

} // namespace

A::Setting::~Setting() = default;
void A::Setting::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSettingItems);
}
void A::Setting::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSettingItems);
}

A::ScheduleItem::~ScheduleItem() = default;
void A::ScheduleItem::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kEntryItems);
}
void A::ScheduleItem::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kEntryItems);
}

AudioAlarmConfig::~AudioAlarmConfig() = default;
void AudioAlarmConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}
void AudioAlarmConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
