#pragma once
// Edits shared by the recorder families 90000, 100000, 102000, 110000, 120000, 250000 and 260000:
// the audio adjustments of the model tables and the repairs of the load-time corrections.
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "ZelFoundation/ZelString.h"

#include <algorithm>
#include <initializer_list>
#include <set>

namespace Tavo::RecorderFamiliesAEdit {

// Device counts camera/audio-in/audio-out/alarm-in/alarm-out/text-in.
struct Counts {
    u8 cameras = 0;
    u8 audioIns = 0;
    u8 audioOuts = 0;
    u8 alarmIns = 0;
    u8 alarmOuts = 0;
    u8 textIns = 0;
};

inline void setCounts(ZelProductInfo_VideoServer& p, const Counts& c)
{
    auto& d = p._deviceCaps;
    d._cameras = c.cameras;
    d._audioIns = c.audioIns;
    d._audioOuts = c.audioOuts;
    d._alarmIns = c.alarmIns;
    d._alarmOuts = c.alarmOuts;
    d._textIns = c.textIns;
}

// Removing an absent code changes nothing.
inline void dropCodes(std::set<u32>& codes, std::initializer_list<u32> drop)
{
    for (const u32 code : drop)
        codes.erase(code);
}

inline bool holds(const std::set<u32>& codes, u32 code)
{
    return codes.count(code) != 0;
}

// Version texts compare whole and exactly.
inline bool swIs(const ZelProductInfo& p, const char16_t* version)
{
    return CatalogEdit::textIs(p.sw(), version);
}

// Code-unit order, a proper prefix first.
inline bool buildBelow(const ZelProductInfo& p, const char16_t* identifier)
{
    return CatalogEdit::textBelow(p.build(), identifier);
}

inline void clearAccessBits(ZelProductInfo_VideoServer& p, u32 bits)
{
    p._remoteAccessCaps._tag7 &= ~bits;
}
inline void setAccessBits(ZelProductInfo_VideoServer& p, u32 bits)
{
    p._remoteAccessCaps._tag7 |= bits;
}

inline constexpr u32 kAccessBit9 = 0x200;
inline constexpr u32 kAccessBit16 = 0x10000;
inline constexpr u32 kAccessBits17And18 = 0x60000;
inline constexpr u32 kAccessBit19 = 0x80000;
inline constexpr u32 kAccessBits20And21 = 0x300000;

// Access tag 5 = 10 and watch tag 2 set.
inline void adjustWithAudio(ZelProductInfo_VideoServer& p)
{
    CatalogEdit::set(p._remoteAccessCaps, 5, 10);
    CatalogEdit::set(p._remoteWatchCaps, 2, 1);
}

// No audio codec, no audio in or out, and the flags that go with them cleared.
inline void adjustNoAudio(ZelProductInfo_VideoServer& p)
{
    CatalogEdit::set(p._remoteAccessableCaps, 8, 0);
    p._audioCodecInfo._codecs.clear();
    p._deviceCaps._audioIns = 0;
    p._deviceCaps._audioOuts = 0;
    CatalogEdit::set(p._remoteAccessCaps, {5, 6}, 0);
    p._remoteAudioCaps._mode = 0;
    CatalogEdit::set(p._remoteSearchCaps, 6, 0);
}

// Admin tag 3 is what makes the application ask a recorder for its logs.
inline void repairAdmin(ZelProductInfo_VideoServer& p)
{
    CatalogEdit::raise(p._remoteAdminCaps, 1, 1);
    CatalogEdit::raise(p._remoteAdminCaps, 2, 2);
    CatalogEdit::raise(p._remoteAdminCaps, 3, 1);
}

inline void repairTextIn(ZelProductInfo_VideoServer& p)
{
    if (CatalogEdit::tag(p._textInSearchCaps, 1) == 0 && p._deviceCaps._textIns > 0)
        CatalogEdit::set(p._textInSearchCaps, 1, 2);
}

// A map whose lowest code is one of lowest becomes {replacement}.
inline void repairAudioCodec(
    ZelProductInfo_VideoServer& p, std::initializer_list<u32> lowest, u32 replacement)
{
    auto& codecs = p._audioCodecInfo._codecs;
    if (codecs.empty() || std::find(lowest.begin(), lowest.end(), codecs.begin()->first) == lowest.end())
        return;
    codecs.clear();
    CatalogEdit::insertCodec(p._audioCodecInfo, replacement);
}

} // namespace Tavo::RecorderFamiliesAEdit

// A model class of these families: its constructor (OEM code, name, then the flags its factory
// entry passes) writes its row over its family's block; copy keeps the class.
#define KESTROM_RECORDER_MODEL(Class, Family, ...)                                                           \
    class Class final : public CatalogCopy<Class, Family> {                                                  \
    public:                                                                                                  \
        Class(u32 oem, const ZelString& name __VA_OPT__(, ) __VA_ARGS__);                                    \
    }
