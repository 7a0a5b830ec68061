#pragma once
// Row values shared by the model classes of the recorder families of group B: the six device
// counts and the eleven hybrid device values, each given by tag.
#include "DeviceModel/ZelProductInfo_HybridDVR.h"

namespace Tavo {

// Counts camera/audio-in/audio-out/alarm-in/alarm-out/text-in. kFamilyCount leaves the value
// the family's defaults constructor wrote (the audio counts of the models with an audio flag).
struct DeviceCountsRow {
    static constexpr u16 kFamilyCount = 0x100;
    u16 cameras;
    u16 audioIns;
    u16 audioOuts;
    u16 alarmIns;
    u16 alarmOuts;
    u16 textIns;
};

// HybridDeviceCaps tags 1 to 10 and the flag of tag 11.
struct HybridDeviceRow {
    u8 tag1;
    u8 tag2;
    u8 tag3;
    u8 tag4;
    u8 tag5;
    u8 tag6;
    u8 tag7;
    u8 tag8;
    u8 tag9;
    u8 tag10;
    bool tag11;
};

void applyDeviceCounts(ZelProductInfo_VideoServer& p, const DeviceCountsRow& row);
void applyHybridDevice(ZelProductInfo_HybridDVR& p, const HybridDeviceRow& row);
// Accessable tag 8 false, no audio codecs, audio-in and audio-out 0, Access tags 5 and 6 = 0,
// audio mode 0, Search tag 6 false.
void applyNoAudio(ZelProductInfo_VideoServer& p);

} // namespace Tavo
