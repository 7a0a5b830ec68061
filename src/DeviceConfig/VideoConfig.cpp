/*
 * Serialises the video configuration through item tables, one per nested class, with VideoConfig
 * binding five sub-objects as sub-categories 1 to 5. Streaming is the exception. Its writeTo emits
 * the stream list as item 12 and its values as items 13 to 16, then writes the first two streams
 * again in an older form under items 1 to 11. Its readFrom takes item 12 when present, falls back
 * to the older form when any of items 1 to 11 exist, and otherwise reads the tables. Webcasting is
 * bound but writes and reads nothing.
 */
#include "DeviceConfig/VideoConfig.h"

#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

namespace {

using V = VideoConfig;
using C = V::Camera;
using Rect = V::Rectangle;
using S = V::Streaming;
using Stream = S::StreamConfig;
using M = V::Mat;
using PM = V::PrivacyMask;
using PMI = PM::PrivacyMaskItem;

constexpr auto kCameraItems = cfg::items(cfg::item<1>(&C::value1), cfg::item<2>(&C::value2),
    cfg::item<3>(&C::value3), cfg::item<4>(&C::value4), cfg::item<5>(&C::value5), cfg::item<6>(&C::value6),
    cfg::item<7>(&C::value7), cfg::item<8>(&C::value8), cfg::item<9>(&C::value9), cfg::item<10>(&C::value10),
    cfg::item<11>(&C::value11), cfg::item<12>(&C::value12), cfg::item<13>(&C::value13),
    cfg::item<14>(&C::value14), cfg::item<15>(&C::value15), cfg::item<16>(&C::value16),
    cfg::item<17>(&C::value17), cfg::item<18>(&C::value18), cfg::item<19>(&C::value19),
    cfg::item<20>(&C::value20), cfg::item<21>(&C::value21));
constexpr auto kRectangleItems = cfg::items(cfg::item<1>(&Rect::value1), cfg::item<2>(&Rect::value2),
    cfg::item<3>(&Rect::value3), cfg::item<4>(&Rect::value4), cfg::item<5>(&Rect::text5));
// Declared with the rectangle last, written in key order.
constexpr auto kStreamItems = cfg::items(cfg::item<1>(&Stream::on), cfg::item<2>(&Stream::second),
    cfg::item<3>(&Stream::value3), cfg::item<4>(&Stream::value4), cfg::item<5>(&Stream::value5),
    cfg::item<6>(&Stream::value6), cfg::item<7>(&Stream::value7), cfg::item<8>(&Stream::rectangle),
    cfg::item<9>(&Stream::value9), cfg::item<10>(&Stream::value10));
// Kept apart from items 13 to 16 so that readFrom can skip both tables when it takes the older
// form.
constexpr auto kStreamList = cfg::items(cfg::item<12, cfg::KeepOnZeroCount>(&S::streams));
constexpr auto kStreamingValues = cfg::items(cfg::item<13>(&S::value13), cfg::item<14>(&S::value14),
    cfg::item<15>(&S::value15), cfg::item<16>(&S::value16));
constexpr auto kMatItems = cfg::items(
    cfg::item<1>(&M::value1), cfg::item<2>(&M::value2), cfg::item<3>(&M::value3), cfg::item<4>(&M::list4));
constexpr auto kMaskItemItems = cfg::items(cfg::item<2>(&PMI::flag2), cfg::item<1>(&PMI::rectangles));
constexpr auto kMaskItems
    = cfg::items(cfg::item<1>(&PM::masks), cfg::item<2>(&PM::value2), cfg::item<3>(&PM::value3),
        cfg::item<4>(&PM::value4), cfg::item<5>(&PM::value5), cfg::item<6>(&PM::value6));
constexpr auto kSubcategories = cfg::subcategories(cfg::item<1>(&V::camera), cfg::item<2>(&V::streaming),
    cfg::item<3>(&V::webcasting), cfg::item<4>(&V::mat), cfg::item<5>(&V::privacyMask));

// The older form: item 1 the stream mode, items 2 to 6 the first stream's five values, items 7
// to 11 the second's.
constexpr u8 kLegacyMode = 1;
constexpr u8 kLegacyFirstValues = 2;
constexpr u8 kLegacySecondValues = 7;
// Upper bound of the probe in Streaming::readFrom; the second stream's five keys run from 7 to 11.
constexpr u8 kLegacyLastItem = 11;

// Writes value3 to value7 as bytes under five consecutive keys; for example, firstKey 7 gives keys
// 7, 8, 9, 10 and 11. The flags, the rectangle and items 9 and 10 have no place in the older form.
void writeFiveValues(ZelArchive& archive, u8 firstKey, const Stream& s)
{
    const u8 values[] = {s.value3, s.value4, s.value5, s.value6, s.value7};
    for (u8 i = 0; i < 5; ++i)
        archive.writeUInt8(static_cast<u8>(firstKey + i), values[i]);
}

Stream readFiveValues(ZelArchive& archive, u8 firstKey)
{
    u8 values[5] = {};
    for (u8 i = 0; i < 5; ++i)
        archive.readUInt8(static_cast<u8>(firstKey + i), values[i]);
    // Both flags start false; readLegacyItems sets them from the mode afterwards.
    return Stream(false, false, values[0], values[1], values[2], values[3], values[4], 0, 0);
}

} // namespace

V::Camera::~Camera() = default;
void V::Camera::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kCameraItems);
}
void V::Camera::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kCameraItems);
}

V::Rectangle::~Rectangle() = default;
void V::Rectangle::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kRectangleItems);
}
void V::Rectangle::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kRectangleItems);
}

V::Streaming::StreamConfig::~StreamConfig() = default;
void V::Streaming::StreamConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kStreamItems);
}
void V::Streaming::StreamConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kStreamItems);
}

V::Streaming::~Streaming() = default;

void V::Streaming::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kStreamList);
    cfg::writeAll(archive, *this, kStreamingValues);
    // Runs last, after the new items. It writes nothing when there are fewer than two streams, and
    // beyond that it mirrors only the first two streams.
    writeLegacyItems(archive);
}

void V::Streaming::readFrom(ZelArchive& archive)
{
    // When item 12 is present the new form is used, and items 1 to 11 are ignored even if the
    // archive also carries them.
    if (!archive.hasItem(12)) {
        // Only an archive that carries the older form is read as one: a list written empty
        // (no item 12, no older form) keeps the streams and reads items 13 to 16.
        bool legacy = false;
        // Stops at the first of keys 1 to 11 that is found; a single present key, such as the mode
        // alone, is enough to choose the older form.
        for (u8 key = kLegacyMode; key <= kLegacyLastItem && !legacy; ++key)
            legacy = archive.hasItem(key);
        if (legacy) {
            // Returns before items 13 to 16 are read, so those values keep what they held.
            readLegacyItems(archive);
            return;
        }
    }
    cfg::readAll(archive, *this, kStreamList);
    cfg::readAll(archive, *this, kStreamingValues);
}

void V::Streaming::writeLegacyItems(ZelArchive& archive) const
{
    if (streams.size() < 2)
        return;
    const Stream& a = streams[0];
    const Stream& b = streams[1];
    // Lossy on purpose: this is the form older peers speak; a stream that is off, or both second
    // flags set, all become mode 0.
    u8 mode = 0;
    // For example, a on and b off gives 2. Both on with only a.second set gives 1. Both on with
    // b.second set gives 0.
    if (a.on && !b.on)
        mode = 2;
    else if (a.on && b.on && !b.second && a.second)
        mode = 1;
    archive.writeUInt8(kLegacyMode, mode);
    writeFiveValues(archive, kLegacyFirstValues, a);
    writeFiveValues(archive, kLegacySecondValues, b);
}

void V::Streaming::readLegacyItems(ZelArchive& archive)
{
    // Whatever the list held, it ends with exactly two streams, built from keys 2 to 6 and 7 to
    // 11.
    streams.clear();
    u8 mode = 0;
    archive.readUInt8(kLegacyMode, mode);
    streams.push_back(readFiveValues(archive, kLegacyFirstValues));
    streams.push_back(readFiveValues(archive, kLegacySecondValues));
    Stream& a = streams[0];
    Stream& b = streams[1];
    // Mode 0 turns both streams on, with b as second. Mode 1 turns both on, with a as second. Mode
    // 2 turns on only a, as second, and any other value leaves both off. Round trip: a on with
    // a.second false and b off writes mode 2, and reads back with a.second true.
    switch (mode) {
    case 0:
        a.on = true;
        b.on = true;
        b.second = true;
        break;
    case 1:
        a.on = true;
        b.on = true;
        a.second = true;
        break;
    case 2:
        a.on = true;
        a.second = true;
        break;
    default:
        break;
    }
}

V::Webcasting::~Webcasting() = default;
void V::Webcasting::writeTo(ZelArchive&) const { }
void V::Webcasting::readFrom(ZelArchive&) { }

V::Mat::~Mat() = default;
void V::Mat::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kMatItems);
}
void V::Mat::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kMatItems);
}

V::PrivacyMask::PrivacyMaskItem::~PrivacyMaskItem() = default;
void V::PrivacyMask::PrivacyMaskItem::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kMaskItemItems);
}
void V::PrivacyMask::PrivacyMaskItem::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kMaskItemItems);
}

V::PrivacyMask::~PrivacyMask() = default;
void V::PrivacyMask::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kMaskItems);
}
void V::PrivacyMask::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kMaskItems);
}

VideoConfig::~VideoConfig() = default;
void VideoConfig::writeTo(ZelArchive& archive) const
{
    cfg::writeAll(archive, *this, kSubcategories);
}
void VideoConfig::readFrom(ZelArchive& archive)
{
    cfg::readAll(archive, *this, kSubcategories);
}

} // namespace Tavo
