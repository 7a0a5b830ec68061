/*
 * Serializes the alarm-output setup through one item table per class, and each table's order is
 * the archive order. A schedule entry writes its two values and then the general schedule items it
 * shares with other schedules.
 */
#include "DeviceConfig/AlarmOutConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using A = AlarmOutConfig;
using Out = A::AlarmOutItem;
using Entry = A::ScheduleItem;

// The text is declared first and written second.
constexpr auto kOutItems = cfg::items(cfg::item<1>(&Out::value1), cfg::item<2>(&Out::text2));
constexpr auto kEntryItems = cfg::items(
    cfg::item<1>(&Entry::value1), cfg::item<2>(&Entry::value2), GeneralScheduleItem::scheduleItems());
// Item 3, the outputs, is written before item 2, the schedule, so the ids do not give the order.
// Reading uses the same table, so both sides stay in step.
constexpr auto kItems
    = cfg::items(cfg::item<1>(&A::value1), cfg::item<3>(&A::outputs), cfg::item<2>(&A::schedule));

} // namespace

A::AlarmOutItem::~AlarmOutItem() = default;
void A::AlarmOutItem::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kOutItems);
}
void A::AlarmOutItem::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kOutItems);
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

AlarmOutConfig::~AlarmOutConfig() = default;
void AlarmOutConfig::reset()
{
    value1 = 0;
    outputs.clear();
    schedule.clear();
}
void AlarmOutConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kItems);
}
void AlarmOutConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kItems);
}

} // namespace Tavo
