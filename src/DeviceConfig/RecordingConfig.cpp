/*
 * Serialises the recording configuration by binding each member to a numeric item id in constexpr
 * tables and passing a table, with the object, to cfg::writeAll or cfg::readAll. Each writeTo and
 * its readFrom share one table, so ids match in both directions, and a member missing from a table
 * takes no part in either. The outer RecordingConfig uses a sub-category table whose ids 1 to 4
 * select the four nested objects, and each of those then applies its own item table.
 */
#include "DeviceConfig/RecordingConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using R = RecordingConfig;
using G = R::General;
using S = R::Schedule;
using Setting = S::Setting;
using Entry = S::ScheduleItem;
using P = R::PreEvent;
using PI = P::PreEventItem;
using SD = R::SDRecording;

// Declared with item 12 after item 6, written in key order.
constexpr auto kGeneralItems = cfg::items(cfg::item<1>(&G::flag1), cfg::item<2>(&G::value2),
    cfg::item<3>(&G::flag3), cfg::item<4>(&G::value4), cfg::item<5>(&G::value5), cfg::item<6>(&G::flag6),
    cfg::item<7>(&G::flag7), cfg::item<8>(&G::value8), cfg::item<9>(&G::value9), cfg::item<10>(&G::value10),
    cfg::item<11>(&G::value11), cfg::item<12>(&G::value12));
// Four items for one setting. PreEventItem::setting2 holds this same type, so a pre-event setting
// and a schedule setting share this one table through Setting's methods.
constexpr auto kSettingItems = cfg::items(cfg::item<1>(&Setting::value1), cfg::item<2>(&Setting::value2),
    cfg::item<3>(&Setting::value3), cfg::item<4>(&Setting::value4));
// The six setting lists take ids 1 to 6, and the bindings from
// GeneralScheduleItem::scheduleItems() are appended to the same table. The base-class values are
// therefore written and read in the same pass as the lists.
constexpr auto kEntryItems = cfg::items(cfg::item<1>(&Entry::list1), cfg::item<2>(&Entry::list2),
    cfg::item<3>(&Entry::list3), cfg::item<4>(&Entry::list4), cfg::item<5>(&Entry::list5),
    cfg::item<6>(&Entry::list6), GeneralScheduleItem::scheduleItems());
constexpr auto kScheduleItems = cfg::items(cfg::item<1>(&S::flag1), cfg::item<2>(&S::entries));
constexpr auto kPreEventItemItems = cfg::items(cfg::item<1>(&PI::flag1), cfg::item<2>(&PI::setting2));
constexpr auto kPreEventItems = cfg::items(cfg::item<1>(&P::entries));
constexpr auto kSDItems = cfg::items(cfg::item<1>(&SD::flag1), cfg::item<2>(&SD::flag2),
    cfg::item<3>(&SD::value3), cfg::item<4>(&SD::value4), cfg::item<5>(&SD::list5), cfg::item<6>(&SD::value6),
    cfg::item<7>(&SD::value7), cfg::item<8>(&SD::value8), cfg::item<9>(&SD::value9));
// Only RecordingConfig itself uses this sub-category table; each of the four nested classes
// carries a plain item table of its own.
constexpr auto kSubcategories = cfg::subcategories(cfg::item<1>(&R::general), cfg::item<2>(&R::schedule),
    cfg::item<3>(&R::preEvent), cfg::item<4>(&R::sdRecording));

} // namespace

R::General::~General() = default;
void R::General::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kGeneralItems);
}
void R::General::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kGeneralItems);
}

R::Schedule::Setting::~Setting() = default;
void R::Schedule::Setting::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSettingItems);
}
void R::Schedule::Setting::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSettingItems);
}

R::Schedule::ScheduleItem::~ScheduleItem() = default;
void R::Schedule::ScheduleItem::reset()
{
    // Restores the GeneralScheduleItem values first, then empties the six lists. The constructor
    // calls this, so a new entry and a reset one start from the same state.
    resetSchedule();
    list1.clear();
    list2.clear();
    list3.clear();
    list4.clear();
    list5.clear();
    list6.clear();
}
void R::Schedule::ScheduleItem::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kEntryItems);
}
void R::Schedule::ScheduleItem::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kEntryItems);
}

R::Schedule::~Schedule() = default;
void R::Schedule::reset()
{
    // Whatever the list held, it is empty after this call; flag1 is not touched.
    for (ScheduleItem& entry : entries)
        entry.reset();
    entries.clear();
}
void R::Schedule::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kScheduleItems);
}
void R::Schedule::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kScheduleItems);
}

R::PreEvent::PreEventItem::~PreEventItem() = default;
void R::PreEvent::PreEventItem::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kPreEventItemItems);
}
void R::PreEvent::PreEventItem::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kPreEventItemItems);
}

R::PreEvent::~PreEvent() = default;
void R::PreEvent::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kPreEventItems);
}
void R::PreEvent::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kPreEventItems);
}

R::SDRecording::~SDRecording() = default;
void R::SDRecording::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSDItems);
}
void R::SDRecording::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSDItems);
}

RecordingConfig::~RecordingConfig() = default;
void RecordingConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSubcategories);
}
void RecordingConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSubcategories);
}

} // namespace Tavo
