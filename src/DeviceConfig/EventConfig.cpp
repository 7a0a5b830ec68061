/*
 * Archives the event setup by binding each member to its item id in constant tables that
 * cfg::writeAll and cfg::readAll walk, so most writeTo and readFrom pairs are a single call and
 * the listed order is the written order. EventConfig walks its ten sub-categories through
 * kSubcategories, and each container passes its entry lists and ActionToTake members down to their
 * own tables. Three types take hand-written steps: a motion entry carries its zone grid in two
 * items and converts between one byte and one bit per cell, Motion copies its grid size into each
 * entry before the grids are unpacked, and Audio writes and reads a one-entry form beside its
 * entry list.
 */
#include "DeviceConfig/EventConfig.h"

#include "DeviceConfig/ConfigArchive.h"
#include "ZelFoundation/ZelException.h"

#include <algorithm>

namespace Tavo {

namespace {

using E = EventConfig;
using Act = E::ActionToTake;
using AI = E::AlarmIn;
using AII = AI::AlarmInItem;
using Mo = E::Motion;
using MoI = Mo::MotionItem;
using VL = E::VideoLoss;
using VLI = VL::VideoLossItem;
using VB = E::VideoBlind;
using VBI = VB::VideoBlindItem;
using TI = E::TextIn;
using TII = TI::TextInItem;
using TIS = TII::TextInSetup;
using TIP = TIS::TextInPort;
using Sys = E::System;
using RCS = Sys::RecordCheckSchedule;
using Au = E::Audio;
using AuI = Au::AudioItem;
using TZ = E::TripZone;
using TZI = TZ::TripZoneItem;
using Ta = E::Tampering;
using TaI = Ta::TamperingItem;
using NS = E::NotificationSchedule;
using NSI = NS::ScheduleItem;

// The byte list (item 12) is declared after item 13 and written before it.
constexpr auto kActionItems = cfg::items(cfg::item<1>(&Act::value1), cfg::item<2>(&Act::value2),
    cfg::item<3>(&Act::flag3), cfg::item<4>(&Act::value4), cfg::item<5>(&Act::value5),
    cfg::item<6>(&Act::value6), cfg::item<7>(&Act::flag7), cfg::item<8>(&Act::value8),
    cfg::item<9>(&Act::flag9), cfg::item<10>(&Act::value10), cfg::item<11>(&Act::value11),
    cfg::item<12>(&Act::list12), cfg::item<13>(&Act::flag13));

constexpr auto kAlarmInItemItems = cfg::items(cfg::item<1>(&AII::flag1), cfg::item<2>(&AII::text2),
    cfg::item<3>(&AII::value3), cfg::item<4>(&AII::action));
constexpr auto kAlarmInItems = cfg::items(cfg::item<1>(&AI::items), cfg::item<2>(&AI::value2));

// Two different items 9: the motion entries of Motion, and the per-cell grid inside an entry.
constexpr u8 kMotionEntries = 9;
// Item 2 of a motion entry holds the grid packed one bit per cell when this code built it, or one
// byte per cell when the grid arrived packed.
constexpr u8 kLegacyGrid = 2;
// Item 9 of a motion entry is the grid one byte per cell, and it is read in preference to item 2.
constexpr u8 kGridPerCell = 9;
// The grid items sit between item 1 and items 3 to 8, so the entry's table is split in two and
// writeTo and readFrom handle the grid by hand between the halves.
constexpr auto kMotionItemHead = cfg::items(cfg::item<1>(&MoI::flag1));
constexpr auto kMotionItemTail
    = cfg::items(cfg::item<3>(&MoI::value3), cfg::item<4>(&MoI::value4), cfg::item<5>(&MoI::value5),
        cfg::item<6>(&MoI::value6), cfg::item<7>(&MoI::flag7), cfg::item<8>(&MoI::action));
// Item 9 here is the entry list; each entry's grid size is not in its own items but is copied from
// items 3 and 4 by Motion::readFrom.
constexpr auto kMotionItems
    = cfg::items(cfg::item<1>(&Mo::value1), cfg::item<2>(&Mo::value2), cfg::item<3>(&Mo::gridWidth),
        cfg::item<4>(&Mo::gridHeight), cfg::item<5>(&Mo::flag5), cfg::item<6>(&Mo::value6),
        cfg::item<7>(&Mo::value7), cfg::item<8>(&Mo::value8), cfg::item<kMotionEntries>(&Mo::items));

constexpr auto kVideoLossItemItems = cfg::items(cfg::item<1>(&VLI::value1), cfg::item<2>(&VLI::action));
constexpr auto kVideoLossItems = cfg::items(cfg::item<1>(&VL::items), cfg::item<2>(&VL::flag2),
    cfg::item<3>(&VL::value3), cfg::item<4>(&VL::value4), cfg::item<5>(&VL::value5));

// Item 5 is listed, and so written, ahead of items 1 to 4, matching the member order.
constexpr auto kVideoBlindItemItems = cfg::items(cfg::item<5>(&VBI::flag5), cfg::item<1>(&VBI::value1),
    cfg::item<2>(&VBI::value2), cfg::item<3>(&VBI::value3), cfg::item<4>(&VBI::action));
constexpr auto kVideoBlindItems = cfg::items(
    cfg::item<1>(&VB::items), cfg::item<2>(&VB::flag2), cfg::item<3>(&VB::value3), cfg::item<4>(&VB::value4));

constexpr auto kTextInPortItems
    = cfg::items(cfg::item<1>(&TIP::value1), cfg::item<2>(&TIP::value2), cfg::item<3>(&TIP::value3),
        cfg::item<4>(&TIP::value4), cfg::item<5>(&TIP::value5), cfg::item<6>(&TIP::value6));
// Item 9 is declared after the text of item 8 and written before it.
constexpr auto kTextInSetupItems = cfg::items(cfg::item<1>(&TIS::port), cfg::item<2>(&TIS::value2),
    cfg::item<3>(&TIS::flag3), cfg::item<4>(&TIS::text4), cfg::item<5>(&TIS::text5),
    cfg::item<6>(&TIS::value6), cfg::item<7>(&TIS::text7), cfg::item<9>(&TIS::flag9),
    cfg::item<8>(&TIS::text8), cfg::packedTime<10>(&TIS::time10));
constexpr auto kTextInItemItems
    = cfg::items(cfg::item<1>(&TII::setup), cfg::item<2>(&TII::text2), cfg::item<3>(&TII::action));
constexpr auto kTextInItems = cfg::items(cfg::item<1>(&TI::items));

constexpr auto kRecordCheckItems = cfg::items(cfg::item<1>(&RCS::value1), cfg::item<2>(&RCS::value2),
    cfg::item<3>(&RCS::value3), cfg::item<4>(&RCS::value4));
// Listed order is kept when writing: item 8 goes out before items 6 and 7.
constexpr auto kSystemItems = cfg::items(cfg::item<1>(&Sys::value1), cfg::item<2>(&Sys::action2),
    cfg::item<3>(&Sys::action3), cfg::item<4>(&Sys::action4), cfg::item<5>(&Sys::action5),
    cfg::item<8>(&Sys::list8), cfg::item<6>(&Sys::recordChecks), cfg::item<7>(&Sys::action7),
    cfg::item<9>(&Sys::action9), cfg::item<10>(&Sys::value10), cfg::item<11>(&Sys::action11),
    cfg::item<12>(&Sys::action12), cfg::item<13>(&Sys::value13), cfg::item<14>(&Sys::action14),
    cfg::item<15>(&Sys::value15), cfg::item<16>(&Sys::value16), cfg::item<17>(&Sys::action17),
    cfg::item<18>(&Sys::action18), cfg::item<19>(&Sys::action19), cfg::item<20>(&Sys::action20),
    cfg::item<21>(&Sys::action21), cfg::item<22>(&Sys::flag22), cfg::item<23>(&Sys::action23));

// Item id of the entry list, kept clear of 1 to 8 because Audio::writeTo puts the first entry's
// own items into the same container.
constexpr u8 kAudioEntries = 200;
// The first entry's item range, probed by Audio::readFrom to spot the older one-entry form.
constexpr u8 kAudioFirstItem = 1;
constexpr u8 kAudioLastItem = 8;
constexpr auto kAudioItemItems = cfg::items(cfg::item<1>(&AuI::flag1), cfg::item<2>(&AuI::value2),
    cfg::item<3>(&AuI::value3), cfg::item<4>(&AuI::flag4), cfg::item<5>(&AuI::value5),
    cfg::item<6>(&AuI::value6), cfg::item<7>(&AuI::value7), cfg::item<8>(&AuI::action));
constexpr auto kAudioItems = cfg::items(cfg::item<kAudioEntries>(&Au::items));

constexpr auto kTripZoneItemItems = cfg::items(cfg::item<1>(&TZI::flag1), cfg::item<2>(&TZI::value2),
    cfg::item<3>(&TZI::value3), cfg::item<4>(&TZI::flag4), cfg::item<5>(&TZI::list5),
    cfg::item<6>(&TZI::action), cfg::item<7>(&TZI::value7));
// Item 4, the entry list, is listed after items 5 and 6 and so written last.
constexpr auto kTripZoneItems
    = cfg::items(cfg::item<1>(&TZ::value1), cfg::item<2>(&TZ::value2), cfg::item<3>(&TZ::value3),
        cfg::item<5>(&TZ::value5), cfg::item<6>(&TZ::value6), cfg::item<4>(&TZ::items));

constexpr auto kTamperingItemItems = cfg::items(cfg::item<1>(&TaI::flag1), cfg::item<2>(&TaI::value2),
    cfg::item<3>(&TaI::value3), cfg::item<4>(&TaI::action));
constexpr auto kTamperingItems = cfg::items(
    cfg::item<1>(&Ta::items), cfg::item<2>(&Ta::flag2), cfg::item<3>(&Ta::value3), cfg::item<4>(&Ta::value4));

// Items 1 and 2 precede the common schedule items that GeneralScheduleItem supplies, all in one
// table.
constexpr auto kScheduleItemItems
    = cfg::items(cfg::item<1>(&NSI::action), cfg::item<2>(&NSI::list2), GeneralScheduleItem::scheduleItems());
constexpr auto kScheduleItems = cfg::items(cfg::item<1>(&NS::items));

// The whole configuration is these ten sub-categories; EventConfig has no plain value items of its
// own.
constexpr auto kSubcategories = cfg::subcategories(cfg::item<1>(&E::alarmIn), cfg::item<2>(&E::motion),
    cfg::item<3>(&E::videoLoss), cfg::item<4>(&E::videoBlind), cfg::item<5>(&E::textIn),
    cfg::item<6>(&E::system), cfg::item<7>(&E::audio), cfg::item<8>(&E::tripZone),
    cfg::item<9>(&E::tampering), cfg::item<10>(&E::notificationSchedule));

// Writes a byte vector as one u8 array item; the count is narrowed to u32 as the archive call
// takes it.
void writeBytes(ZelArchive& archive, u8 key, const std::vector<u8>& bytes)
{
    archive.writeUInt8Array(key, bytes.data(), static_cast<u32>(bytes.size()));
}

} // namespace

Act::~ActionToTake() = default;
void Act::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kActionItems);
}
void Act::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kActionItems);
}

AII::~AlarmInItem() = default;
void AII::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kAlarmInItemItems);
}
void AII::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kAlarmInItemItems);
}

AI::~AlarmIn() = default;
void AI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kAlarmInItems);
}
void AI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kAlarmInItems);
}

MoI::~MotionItem() = default;

std::vector<u8> MoI::packedGrid() const
{
    // 64-bit: width x height overflows an int.
    const u64 width = gridWidth;
    // Example: width 3 and height 2 give 6 cells, packed into (6 + 7) / 8 = 1 byte.
    const u64 cells = width * gridHeight;
    std::vector<u8> packed((cells + 7) / 8, 0);
    // Cells missing from the grid stay 0, and grid bytes past width x height are ignored.
    const u64 present = std::min<u64>(cells, grid.size());
    for (u64 index = 0; index < present; ++index) {
        if (grid[index] == 0)
            continue;
        // Each row takes width bit positions; column 0 holds the row's highest one.
        const u64 row = index / width;
        const u64 column = index % width;
        // Row r takes bits r x width to r x width + width - 1 in reverse column order; with width
        // 3, index 0 (row 0, column 0) goes to bit 2, index 2 to bit 0 and index 3 (row 1, column
        // 0) to bit 5.
        const u64 bit = (row + 1) * width - column - 1;
        // Bit 10, for example, lands in byte 1 as value 4 (1 << 2).
        packed[bit / 8] |= static_cast<u8>(1u << (bit % 8));
    }
    return packed;
}

void MoI::unpackGrid()
{
    // Only a byte other than 0 and 1 marks a packed grid; a packed grid that happens to hold
    // only 0 and 1 bytes is taken as one byte per cell, as peers expect.
    gridPacked = std::any_of(grid.begin(), grid.end(), [](u8 b) { return b > 1; });
    // An empty grid, or one of only 0 and 1 bytes, stays as read with gridPacked cleared.
    if (!gridPacked)
        return;
    const u64 width = gridWidth;
    // The size comes from the copies Motion::readFrom made; with width or height 0 there are no
    // cells and the grid ends up empty.
    const u64 cells = width * gridHeight;
    // Example: a 5 x 5 grid needs (25 + 7) / 8 = 4 bytes, so 3 bytes throw; gridPacked has already
    // been set to true by then.
    if (grid.size() < (cells + 7) / 8)
        throw ZelException(u"EventConfig::Motion::MotionItem::unpackGrid()", ZelArchive::Malformed);
    std::vector<u8> cellsOut(cells, 0);
    for (u64 index = 0; index < cells; ++index) {
        const u64 row = index / width;
        const u64 column = index % width;
        const u64 bit = (row + 1) * width - column - 1;
        // Uses the same bit position as packedGrid, so unpacking a packed grid restores the cell
        // order.
        cellsOut[index] = static_cast<u8>((grid[bit / 8] >> (bit % 8)) & 1u);
    }
    grid = std::move(cellsOut);
}

void MoI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kMotionItemHead);
    // An empty grid writes neither grid item, and readFrom then leaves the grid empty.
    if (!grid.empty()) {
        // A grid that arrived packed goes back one byte per cell in the older item too: that is
        // what the peers that send the packed form read.
        writeBytes(archive, kLegacyGrid, gridPacked ? grid : packedGrid());
        writeBytes(archive, kGridPerCell, grid);
    }
    cfg::writeAll(archive, *this, kMotionItemTail);
}

void MoI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kMotionItemHead);
    // The grid does not keep its cells when the archive has none.
    grid.clear();
    // Item 9 wins when both are present; item 2 read alone may hold packed bits, which
    // Motion::readFrom expands later through unpackGrid.
    if (archive.hasItem(kGridPerCell))
        grid = cfg::detail::readNumbers<u8>(archive, kGridPerCell);
    else if (archive.hasItem(kLegacyGrid))
        grid = cfg::detail::readNumbers<u8>(archive, kLegacyGrid);
    cfg::readAll(archive, *this, kMotionItemTail);
}

Mo::~Motion() = default;
void Mo::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kMotionItems);
}
void Mo::readFrom(ZelArchive& archive)
{
    // Checked before readAll so that entries are sized and unpacked only when the archive carried
    // them; otherwise this method does not touch them.
    const bool entries = archive.hasItem(kMotionEntries);
    cfg::readAll(archive, *this, kMotionItems);
    if (!entries)
        return;
    for (MotionItem& entry : items) {
        // An entry's own size is not archived and unpackGrid reads it, so the copy must come
        // first.
        entry.gridWidth = gridWidth;
        entry.gridHeight = gridHeight;
        // A ZelException from here leaves earlier entries unpacked and this and later ones as
        // read.
        entry.unpackGrid();
    }
}

VLI::~VideoLossItem() = default;
void VLI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kVideoLossItemItems);
}
void VLI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kVideoLossItemItems);
}

VL::~VideoLoss() = default;
void VL::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kVideoLossItems);
}
void VL::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kVideoLossItems);
}

VBI::~VideoBlindItem() = default;
void VBI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kVideoBlindItemItems);
}
void VBI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kVideoBlindItemItems);
}

VB::~VideoBlind() = default;
void VB::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kVideoBlindItems);
}
void VB::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kVideoBlindItems);
}

TIP::~TextInPort() = default;
void TIP::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTextInPortItems);
}
void TIP::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTextInPortItems);
}

TIS::~TextInSetup() = default;
void TIS::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTextInSetupItems);
}
void TIS::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTextInSetupItems);
}

TII::~TextInItem() = default;
void TII::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTextInItemItems);
}
void TII::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTextInItemItems);
}

TI::~TextIn() = default;
void TI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTextInItems);
}
void TI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTextInItems);
}

RCS::~RecordCheckSchedule() = default;
void RCS::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kRecordCheckItems);
}
void RCS::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kRecordCheckItems);
}

Sys::~System() = default;
void Sys::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSystemItems);
}
void Sys::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSystemItems);
}

AuI::~AudioItem() = default;
void AuI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kAudioItemItems);
}
void AuI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kAudioItemItems);
}

Au::~Audio() = default;

void Au::writeTo(ZelArchive& archive) const
{
    // An empty list writes nothing at all, not even item 200.
    if (items.empty())
        return;
    cfg::writeAll(archive, *this, kAudioItems);
    // Written into the same archive as item 200, so the container carries the first entry twice:
    // in the list and as its own items 1 to 8.
    items.front().writeTo(archive);
}

void Au::readFrom(ZelArchive& archive)
{
    // When item 200 is present the container's own items 1 to 8 are not read, though the writer
    // put the first entry there as well.
    if (archive.hasItem(kAudioEntries)) {
        cfg::readAll(archive, *this, kAudioItems);
        return;
    }
    // The older form: one entry standing in this container. An empty list writes neither form
    // and so reads back as it was.
    bool older = false;
    // Stops at the first of items 1 to 8 that is present.
    for (u8 key = kAudioFirstItem; key <= kAudioLastItem && !older; ++key)
        older = archive.hasItem(key);
    if (!older)
        return;
    // resize(1) drops entries past the first and keeps an existing first entry, which is then read
    // over.
    items.resize(1);
    items.front().readFrom(archive);
}

TZI::~TripZoneItem() = default;
void TZI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTripZoneItemItems);
}
void TZI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTripZoneItemItems);
}

TZ::~TripZone() = default;
void TZ::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTripZoneItems);
}
void TZ::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTripZoneItems);
}

TaI::~TamperingItem() = default;
void TaI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTamperingItemItems);
}
void TaI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTamperingItemItems);
}

Ta::~Tampering() = default;
void Ta::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kTamperingItems);
}
void Ta::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kTamperingItems);
}

NSI::~ScheduleItem() = default;
void NSI::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kScheduleItemItems);
}
void NSI::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kScheduleItemItems);
}

NS::~NotificationSchedule() = default;
void NS::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kScheduleItems);
}
void NS::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kScheduleItems);
}

EventConfig::~EventConfig() = default;
void EventConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSubcategories);
}
void EventConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSubcategories);
}

} // namespace Tavo
