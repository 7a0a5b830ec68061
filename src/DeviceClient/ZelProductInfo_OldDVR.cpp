/*
 * Fills a video-server product info for an older recorder from the legacy model tables, keyed by
 * the type and model in its version info. Each table answer is clamped into a u8 count, and a
 * fixed set of event codes is registered. updateDeviceCaps later overwrites the six counts of any
 * video-server product from received caps.
 */
#include "DeviceClient/ZelProductInfo_OldDVR.h"

#include "DeviceModel/LegacyModelTables.h"
#include "DeviceModel/VersionInfo.h"

#include <algorithm>

namespace Tavo {

namespace {

// The tables answer -1 for a pair they do not know; a count field holds 0 to 255.
u8 countOf(i32 value)
{
    // For example, the -1 of an unknown pair becomes 0, and 300 becomes 255.
    return static_cast<u8>(std::clamp(value, 0, 255));
}

} // namespace

ZelProductInfo_OldDVR::ZelProductInfo_OldDVR(const VersionInfo& version)
    : ZelProductInfo_VideoServer(1, 0, 0, u"OldDVR")
{
    const i32 t = version._type;
    const i32 m = version._model;
    _deviceCaps._cameras = countOf(legacyCameraCount(t, m));
    _deviceCaps._alarmIns = countOf(legacyAlarmInCount(t, m));
    _deviceCaps._alarmOuts = countOf(legacyAlarmOutCount(t, m));
    _deviceCaps._audioIns = countOf(legacyAudioInCount(t, m));
    _deviceCaps._audioOuts = countOf(legacyAudioOutCount(t, m));
    // Text inputs come from the camera table, one per camera.
    _deviceCaps._textIns = countOf(legacyCameraCount(t, m));
    for (u32 code : {100u, 101u, 1u, 2u, 300u, 301u, 201u, 202u, 3u, 4u})
        _eventCaps._eventCodes.insert(code);
    _remoteSearchCaps._tag1 = 1;
}

ZelProductInfo_OldDVR::~ZelProductInfo_OldDVR() = default;

ZelProductInfo_OldDVR* ZelProductInfo_OldDVR::copy() const
{
    return new ZelProductInfo_OldDVR(*this);
}

void ZelProductInfo_OldDVR::updateDeviceCaps(ZelProductInfo_VideoServer& product, const DeviceCaps& caps)
{
    product._deviceCaps._cameras = caps._cameras;
    product._deviceCaps._audioIns = caps._audioIns;
    product._deviceCaps._audioOuts = caps._audioOuts;
    product._deviceCaps._alarmIns = caps._alarmIns;
    product._deviceCaps._alarmOuts = caps._alarmOuts;
    product._deviceCaps._textIns = caps._textIns;
}

} // namespace Tavo
