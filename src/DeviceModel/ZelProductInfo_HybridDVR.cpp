/*
 * Adds the hybrid recorder's two records, keys 80 and 81, after the recorder's own, in both the
 * keyed archive form and the sequential stream form. The relay list never grows past maxEntries:
 * setValues and append throw through refuseLength, and both read paths check the count first. Each
 * override calls the base first, so the stream holds the base records, then the device caps, then
 * the relay caps, and reading must follow that order.
 */
#include "DeviceModel/ZelProductInfo_HybridDVR.h"

#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelStream.h"

#include <algorithm>
#include <utility>

namespace Tavo {

namespace {

enum Key : u8 { KeyHybridDevice = 80, KeyHybridRelay = 81 };

// The exception carries 0, maxEntries and the offending length, clamped to 0x7FFFFFFF so the cast
// to i32 cannot go negative; a 300-entry list reports 300.
[[noreturn]] void refuseLength(u64 length)
{
    throw ZelRangeException(u"ZelProductInfo_HybridDVR::HybridRelayCaps",
        {0, static_cast<i32>(ZelProductInfo_HybridDVR::HybridRelayCaps::maxEntries),
            static_cast<i32>(std::min<u64>(length, 0x7FFFFFFF))});
}

} // namespace

ZelProductInfo_HybridDVR::HybridDeviceCaps::HybridDeviceCaps() = default;
ZelProductInfo_HybridDVR::HybridDeviceCaps::~HybridDeviceCaps() = default;

ZelProductInfo_HybridDVR::HybridRelayCaps::HybridRelayCaps() = default;
ZelProductInfo_HybridDVR::HybridRelayCaps::~HybridRelayCaps() = default;

void ZelProductInfo_HybridDVR::HybridRelayCaps::setValues(std::vector<u8> values)
{
    // The check comes before the move, so a refused list leaves the current values untouched.
    if (values.size() > maxEntries)
        refuseLength(values.size());
    _values = std::move(values);
}

void ZelProductInfo_HybridDVR::HybridRelayCaps::append(u8 value)
{
    // Reports the length the list would reach, so appending to a full list of 255 throws with 256.
    if (_values.size() >= maxEntries)
        refuseLength(_values.size() + 1);
    _values.push_back(value);
}

void ZelProductInfo_HybridDVR::HybridRelayCaps::writeTo(ZelArchive& archive) const
{
    // An empty list writes no item 1; readFrom then finds none and clears the list, so emptiness
    // round-trips.
    if (!_values.empty())
        archive.writeUInt8Array(1, _values.data(), static_cast<u32>(_values.size()));
}

void ZelProductInfo_HybridDVR::HybridRelayCaps::readFrom(ZelArchive& archive)
{
    u8 type = 0;
    if (!archive.hasItem(1, &type)) {
        _values.clear();
        return;
    }
    if (type == ZelArchive::PATH) {
        const u32 count = archive.readArrayCount(1);
        if (count > maxEntries)
            refuseLength(count);
        std::vector<u8> values;
        readBoundedArray(archive, 1, values);
        _values.swap(values);
        return;
    }
    // The older bit-mask form; another item type fails here with the archive's code 6.
    u8 mask = 0;
    archive.readUInt8(1, mask);
    // For example, mask 0x03 on an empty list yields [0, 1] and mask 0x02 yields [1]; other bits
    // are ignored.
    if (mask & 0x01)
        append(0);
    if (mask & 0x02)
        append(1);
}

void ZelProductInfo_HybridDVR::HybridRelayCaps::writeTo(ZelStream& stream) const
{
    // One count byte is enough because every mutator keeps the size at 255 or less.
    stream.writeUInt8(static_cast<u8>(_values.size()));
    stream.writeBytes(_values.data(), static_cast<u32>(_values.size()));
}

void ZelProductInfo_HybridDVR::HybridRelayCaps::readFrom(ZelStream& stream)
{
    const u8 count = stream.readUInt8();
    if (count == 0) {
        _values.clear();
        return;
    }
    requireRemaining(stream, count);
    std::vector<u8> values(count);
    stream.readBytes(values.data(), count);
    _values.swap(values);
}

ZelProductInfo_HybridDVR::ZelProductInfo_HybridDVR(u32 vendor, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(vendor, model, oem, name)
{
    // This runs after the base constructors, so every hybrid recorder, network recorders included,
    // starts with this flag set.
    _basicInfo._tag2 = true;
}

ZelProductInfo_HybridDVR::~ZelProductInfo_HybridDVR() = default;

void ZelProductInfo_HybridDVR::writeCaps(ZelArchive& archive) const
{
    ZelProductInfo_DVR::writeCaps(archive);
    archive.writeObject(KeyHybridDevice, _hybridDeviceCaps);
    archive.writeObject(KeyHybridRelay, _hybridRelayCaps);
}

void ZelProductInfo_HybridDVR::writeCaps(ZelStream& stream) const
{
    ZelProductInfo_DVR::writeCaps(stream);
    _hybridDeviceCaps.writeTo(stream);
    _hybridRelayCaps.writeTo(stream);
}

void ZelProductInfo_HybridDVR::readCaps(ZelArchive& archive)
{
    ZelProductInfo_DVR::readCaps(archive);
    archive.readObject(KeyHybridDevice, _hybridDeviceCaps);
    // Only the relay list falls back to empty when its key is absent; the device caps get no such
    // reset here.
    if (!archive.readObject(KeyHybridRelay, _hybridRelayCaps))
        _hybridRelayCaps.clear();
}

void ZelProductInfo_HybridDVR::readCaps(ZelStream& stream)
{
    ZelProductInfo_DVR::readCaps(stream);
    _hybridDeviceCaps.readFrom(stream);
    _hybridRelayCaps.readFrom(stream);
}

} // namespace Tavo
