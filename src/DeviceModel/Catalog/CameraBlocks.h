#pragma once
// The capability blocks and presets of the IP-camera families (the maker's own and other
// makers'), each written once, in the order the catalog tells them, and the load-time
// corrections of those families. Constructors and read hooks call them; nothing else does.
#include "DeviceModel/ZelProductInfo_IpCamera.h"

#include <initializer_list>

namespace Tavo::CameraBlocks {

using Camera = ZelProductInfo_IpCamera;

// --- building blocks

// RemoteAccessableCaps tags 1 to 14 from the list, then tags 15 and 16.
void setAccessable(Camera& p, std::initializer_list<bool> tags1To14, u8 tag15 = 0, u8 tag16 = 0);
// Device counts camera/audio-in/audio-out/alarm-in/alarm-out/text-in.
void setCounts(Camera& p, u8 cameras, u8 audioIns, u8 audioOuts, u8 alarmIns, u8 alarmOuts, u8 textIns);
// RemoteAccessCaps tags 1 to 6, then tag 7.
void setAccess(Camera& p, std::initializer_list<u8> tags1To6, u32 tag7);
// RemoteWatchCaps tags 1 to 8.
void setWatch(Camera& p, bool t1, bool t2, bool t3, u8 t4, bool t5, bool t6, u8 t7, u8 t8);
// RemoteClipCopyCaps tag 1, then tags 2 to 9.
void setClipCopy(Camera& p, u32 tag1, std::initializer_list<bool> tags2To9);
// RemoteSearchCaps tags 1 to 6 and 8 (the set is left alone).
void setSearch(Camera& p, u32 t1, u32 t2, u32 t3, bool t4, bool t5, bool t6, u8 t8 = 0);
// Video codec entries by code: a negative value is the code flagged (-3 is 3f). Inserted one at
// a time, so a code already present keeps its entry.
void addVideo(Camera& p, std::initializer_list<int> codes);
void addAudio(Camera& p, std::initializer_list<u32> codes);
void addEvents(Camera& p, std::initializer_list<u32> codes);
void removeEvents(Camera& p, std::initializer_list<u32> codes);
void addSearch(Camera& p, std::initializer_list<u32> codes);
void removeSearch(Camera& p, std::initializer_list<u32> codes);

// --- other makers (vendor 0 and 2 to 8)

// Preset V; basicInfo1 is the family's BasicInfo tag 1.
void presetV(Camera& p, bool basicInfo1);
// Preset H (HITRON): V with BasicInfo tag 1 true, audio mode 2, clip-copy tag 7 true and watch
// tag 7 left at its record default 0.
void presetH(Camera& p);

// Search tag 2 = 1 and watch tag 7 = 0 gives watch tag 7 = 1.
void watchCorrection(Camera& p);
// After key 100 was read: the watch correction, then alarm-in and event fixes.
void axisCorrection(Camera& p);

// --- the maker's own cameras (vendor 1)

// The complete block of family 50000, PTZ flag by model-code range.
void block50000(Camera& p, u32 model);
// Differences from Block 50000; PTZ true whatever the model.
void block130000(Camera& p);
void block170000(Camera& p);
// OEM 200 sets accessable tag 15 to 1.
void block180000(Camera& p, u32 oem);
// The model presets 180000-1 to -4, written over Block 180000.
void preset180000(Camera& p, int which);
void block210000(Camera& p);
// The irregular rows 210001 to 210005; OEM 200 matters for 210003 to 210005.
void row210000(Camera& p, u32 model, u32 oem);
void block220000(Camera& p);
// The model presets 220000-1 to -3, written over Block 220000.
void preset220000(Camera& p, int which);
void block230000(Camera& p);

void correction50000(Camera& p);
void correction130000(Camera& p);
void correction210000(Camera& p);

} // namespace Tavo::CameraBlocks
