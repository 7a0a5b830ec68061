/*
 * Maps recorder event-type codes to display names by their position in a fixed list of UTF-16
 * literals. deviceEventTypeName turns the list into ZelStrings once, on its first call, and
 * afterwards only indexes it.
 */
#include "App/core/DeviceEventTypeName.h"

#include <array>

namespace Tavo::Kestrom {

namespace {

// The lowest code with a name; subtracting it turns a code into a list position.
constexpr i32 kFirstCode = -1;

// Indexed by code + 1; the recorders name codes 15 and 20 alike.
const char16_t* const kNames[] = {
    u"Unknown",
    u"Disk almost full",
    u"Alarm In",
    u"Text In",
    u"Motion",
    u"Video Loss",
    u"Alarm Reset In",
    u"Sensor Manual",
    u"Recording",
    u"Disk Full",
    u"Recorder Bad",
    u"Alarm In Bad",
    u"Disk Bad",
    u"Disk Temperature",
    u"Disk S.M.A.R.T.",
    u"System Alive",
    u"Panic Record On",
    u"Sipass Rec On",
    u"Sipass Rec Off",
    u"Object Tracker On",
    u"Video Blind On",
    u"Panic Record On",
    u"Alarm In Off",
    u"Stop Recording",
    u"Fan Error On",
    u"Fan Error Off",
    u"Secom FS Loop",
    u"Secom FS Panic",
    u"Secom FS Card",
    u"Video On",
    u"Motion Off",
    u"Video Blind Off",
    u"Bell All Off",
    u"Bell On",
    u"Bell Off",
    u"Network Alarm On",
    u"Network Alarm Off",
    u"Disk Config Change",
    u"System Boot Up",
    u"System Restart",
    u"System Shutdown",
    u"Storage On",
    u"Storage Off",
    u"Video Analytics",
    u"Video Analytics Off",
    u"Ignored Motion On",
    u"Cover Open",
    u"Cover Off",
    u"Alarm In Bad Off",
    u"Object Tracker Off",
    u"Video Init",
    u"Text In Off",
    u"Recorder Bad Off",
    u"Disk Full Off",
    u"Disk Almost Full Off",
    u"Disk Temperature Off",
    u"Disk S.M.A.R.T. Off",
    u"Car Overspeed On",
    u"Car Overspeed Off",
    u"Car Sudden Acceleration",
    u"Car Sudden Stop",
    u"Car Starting With Doors Open",
    u"Audio On",
    u"Audio Off",
    u"Ignored Audio On",
};

} // namespace

const ZelString& deviceEventTypeName(i32 code)
{
    // 65 names, covering codes -1 through 63.
    constexpr i32 kCount = static_cast<i32>(sizeof kNames / sizeof kNames[0]);
    // One slot more than there are names: the last slot stays a default ZelString and is what
    // every out-of-range code gets. The static is set up once even when threads race on the first
    // call. The table is never freed, so returned references stay valid during process exit.
    static const std::array<ZelString, kCount + 1>& names = []() -> std::array<ZelString, kCount + 1>& {
        auto* table = new std::array<ZelString, kCount + 1>;
        for (i32 i = 0; i < kCount; ++i)
            (*table)[static_cast<std::size_t>(i)] = ZelString(kNames[i]);
        return *table;
    }();
    // Example: code 4 gives index 5, "Video Loss"; code -1 gives 0, "Unknown"; code 64 gives 65
    // and falls to the empty slot.
    const i32 index = code - kFirstCode;
    return index >= 0 && index < kCount ? names[static_cast<std::size_t>(index)] : names[kCount];
}

} // namespace Tavo::Kestrom
