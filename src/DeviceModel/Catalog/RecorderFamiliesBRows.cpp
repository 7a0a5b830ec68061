/*
 * Writes model row values into records: device counts tag by tag, skipping the family marker; the
 * eleven hybrid values; and the no-audio settings.
 */
#include "DeviceModel/Catalog/RecorderFamiliesBRows.h"

#include "DeviceModel/Catalog/CatalogSupport.h"

namespace Tavo {

using namespace CatalogEdit;

void applyDeviceCounts(ZelProductInfo_VideoServer& p, const DeviceCountsRow& row)
{
    const u16 values[] = {row.cameras, row.audioIns, row.audioOuts, row.alarmIns, row.alarmOuts, row.textIns};
    for (u8 tag = 1; tag <= 6; ++tag) {
        // kFamilyCount is 256, so a count of exactly 256 cannot be written through a row. For
        // example, {4, kFamilyCount, …} writes tag 1 and skips tag 2.
        if (values[tag - 1] != DeviceCountsRow::kFamilyCount)
            set(p._deviceCaps, tag, values[tag - 1]);
    }
}

void applyHybridDevice(ZelProductInfo_HybridDVR& p, const HybridDeviceRow& row)
{
    const u8 values[] = {
        row.tag1, row.tag2, row.tag3, row.tag4, row.tag5, row.tag6, row.tag7, row.tag8, row.tag9, row.tag10};
    for (u8 tag = 1; tag <= 10; ++tag)
        set(p._hybridDeviceCaps, tag, values[tag - 1]);
    set(p._hybridDeviceCaps, 11, row.tag11);
}

void applyNoAudio(ZelProductInfo_VideoServer& p)
{
    set(p._remoteAccessableCaps, 8, 0);
    p._audioCodecInfo._codecs.clear();
    set(p._deviceCaps, {2, 3}, 0);
    set(p._remoteAccessCaps, {5, 6}, 0);
    p._remoteAudioCaps._mode = 0;
    set(p._remoteSearchCaps, 6, 0);
}

} // namespace Tavo
