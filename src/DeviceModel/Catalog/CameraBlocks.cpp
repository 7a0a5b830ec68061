/*
 * Fills a product's capability record with the values of each camera family. Shared setters each
 * write one capability group; whole-family blocks call them, and per-model presets, rows and
 * corrections then change only the fields they name, so everything else comes from whatever ran
 * before them. Event and search codes are sets: setEvents and setSearchSet replace them, the add
 * helpers merge into them and the remove helpers erase from them. Several callers pass the current
 * search tag 8 back into setSearch so that it survives.
 */
#include "DeviceModel/Catalog/CameraBlocks.h"

#include "DeviceModel/Catalog/CatalogSupport.h"

#include <algorithm>

namespace Tavo::CameraBlocks {

using ZelProductInfoCaps::AudioCodec;
using ZelProductInfoCaps::VideoCodec;

namespace {

bool hasEvent(const Camera& p, u32 code)
{
    return p._eventCaps._eventCodes.count(code) != 0;
}

// Versions are compared whole and exactly ("1.0.0 " is not "1.0.0").
bool swIs(const Camera& p, const char16_t* version)
{
    return CatalogEdit::textIs(p.sw(), version);
}

// Admin tags 1 to 8 and 10 to 15 as the maker's own camera blocks give them; tag 9 emptied.
void setAdmin(Camera& p, bool t1, u8 t2, bool t3, bool t4, bool t5, bool t6, u8 t7, u8 t8, bool t10, u8 t11,
    u8 t12, u8 t13, u16 t14, u8 t15)
{
    auto& a = p._remoteAdminCaps;
    a._tag1 = t1;
    a._tag2 = t2;
    a._tag3 = t3;
    a._tag4 = t4;
    a._tag5 = t5;
    a._tag6 = t6;
    a._tag7 = t7;
    a._tag8 = t8;
    // Tag 9 is a collection emptied here; a caller that needs entries adds them afterwards, as
    // block180000 does with 8.
    a._tag9.clear();
    a._tag10 = t10;
    a._tag11 = t11;
    a._tag12 = t12;
    a._tag13 = t13;
    a._tag14 = t14;
    a._tag15 = t15;
}

void setRecord(Camera& p, bool t1, bool t2, bool t3)
{
    p._remoteRecordCaps._tag1 = t1;
    p._remoteRecordCaps._tag2 = t2;
    p._remoteRecordCaps._tag3 = t3;
}

void setBasicInfo(Camera& p, bool t1)
{
    // Tags 2 and 3 are reset to false and 0 whatever the caller passes.
    p._basicInfo._tag1 = t1;
    p._basicInfo._tag2 = false;
    p._basicInfo._tag3 = 0;
}

void setEvents(Camera& p, std::initializer_list<u32> codes)
{
    p._eventCaps._eventCodes.clear();
    addEvents(p, codes);
}

void setSearchSet(Camera& p, std::initializer_list<u32> codes)
{
    p._remoteSearchCaps._searchCodes.clear();
    addSearch(p, codes);
}

// Block 50000 without its PTZ rule, which belongs to that family alone.
void base50000(Camera& p)
{
    // The list maps in order to tags 1 to 14, so here tags 8, 12 and 14 are false and the rest
    // true.
    setAccessable(p, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0}, 0, 0);
    p._characterSetCaps._tag1 = 0;
    setBasicInfo(p, true);
    addVideo(p, {1, 4});
    addAudio(p, {4, 5});
    setCounts(p, 1, 1, 1, 1, 1, 0);
    setAccess(p, {2, 10, 1, 1, 10, 1}, 0);
    // PTZ tag 1 is left to the caller: block50000 sets it per model and reduced50000 sets it true.
    p._remotePtzCaps._tag2.clear();
    p._remoteAudioCaps._mode = 4;
    setAdmin(p, false, 2, true, true, true, true, 1, 0, false, 0, 1, 0, 0, 5);
    setWatch(p, false, true, false, 2, false, true, 1, 0);
    setRecord(p, true, true, false);
    setSearch(p, 2, 1, 2, false, false, true, 0);
    setSearchSet(p, {1, 2, 100, 203, 500000, 500001});
    setClipCopy(p, 2, {1, 1, 1, 0, 0, 1, 0, 0});
    p._textInSearchCaps._tag1 = 0;
    p._textInSearchCaps._tag2 = false;
    p._textInSearchCaps._tag3 = false;
    p._remoteArchiveCaps._tag1 = 1;
    p._recordDbCaps._tag1 = 2;
    p._eventCaps._tag2 = 0;
    setEvents(p, {1, 2, 3, 4, 100, 101, 203, 204, 200006, 200007, 300000, 500000, 500001});
}

// What Blocks 130000 and 170000 both change in Block 50000.
void reduced50000(Camera& p)
{
    // Runs after base50000 and overwrites its values; it also empties the search set, so blocks
    // 130000 and 170000 end with no search codes.
    p._remoteAccessableCaps._tag7 = false;
    p._remoteAccessCaps._tag3 = 0;
    p._remotePtzCaps._tag1 = true;
    p._remoteAdminCaps._tag3 = false;
    p._remoteAdminCaps._tag5 = false;
    p._remoteAdminCaps._tag6 = false;
    p._remoteAdminCaps._tag7 = 0;
    p._remoteSearchCaps._tag1 = 0;
    p._remoteSearchCaps._tag3 = 0;
    p._remoteSearchCaps._tag6 = false;
    p._remoteSearchCaps._searchCodes.clear();
    setClipCopy(p, 0, {0, 0, 0, 0, 0, 0, 0, 0});
    p._remoteArchiveCaps._tag1 = 0;
    p._recordDbCaps._tag1 = 0;
}

bool isModel50000(u32 model)
{
    // Three runs of six models; 50007 to 50010 and 50017 to 50020 fall outside.
    return (model >= 50001 && model <= 50006) || (model >= 50011 && model <= 50016)
        || (model >= 50021 && model <= 50026);
}

} // namespace

// --- building blocks

void setAccessable(Camera& p, std::initializer_list<bool> tags1To14, u8 tag15, u8 tag16)
{
    auto& a = p._remoteAccessableCaps;
    // Takes at most 14 values; with fewer, the later tags keep their values.
    bool* const flags[] = {&a._tag1, &a._tag2, &a._tag3, &a._tag4, &a._tag5, &a._tag6, &a._tag7, &a._tag8,
        &a._tag9, &a._tag10, &a._tag11, &a._tag12, &a._tag13, &a._tag14};
    std::size_t i = 0;
    for (bool value : tags1To14)
        *flags[i++] = value;
    a._tag15 = tag15;
    a._tag16 = tag16;
}

void setCounts(Camera& p, u8 cameras, u8 audioIns, u8 audioOuts, u8 alarmIns, u8 alarmOuts, u8 textIns)
{
    auto& d = p._deviceCaps;
    d._cameras = cameras;
    d._audioIns = audioIns;
    d._audioOuts = audioOuts;
    d._alarmIns = alarmIns;
    d._alarmOuts = alarmOuts;
    d._textIns = textIns;
}

void setAccess(Camera& p, std::initializer_list<u8> tags1To6, u32 tag7)
{
    auto& a = p._remoteAccessCaps;
    // Takes at most six values; with fewer, the later tags keep their values.
    u8* const values[] = {&a._tag1, &a._tag2, &a._tag3, &a._tag4, &a._tag5, &a._tag6};
    std::size_t i = 0;
    for (u8 value : tags1To6)
        *values[i++] = value;
    a._tag7 = tag7;
}

void setWatch(Camera& p, bool t1, bool t2, bool t3, u8 t4, bool t5, bool t6, u8 t7, u8 t8)
{
    auto& w = p._remoteWatchCaps;
    w._tag1 = t1;
    w._tag2 = t2;
    w._tag3 = t3;
    w._tag4 = t4;
    w._tag5 = t5;
    w._tag6 = t6;
    w._tag7 = t7;
    w._tag8 = t8;
}

void setClipCopy(Camera& p, u32 tag1, std::initializer_list<bool> tags2To9)
{
    auto& c = p._remoteClipCopyCaps;
    c._tag1 = tag1;
    // Takes at most eight values, for tags 2 to 9 in order.
    bool* const flags[] = {&c._tag2, &c._tag3, &c._tag4, &c._tag5, &c._tag6, &c._tag7, &c._tag8, &c._tag9};
    std::size_t i = 0;
    for (bool value : tags2To9)
        *flags[i++] = value;
}

// Tag 7 is never written here.
void setSearch(Camera& p, u32 t1, u32 t2, u32 t3, bool t4, bool t5, bool t6, u8 t8)
{
    auto& s = p._remoteSearchCaps;
    s._tag1 = t1;
    s._tag2 = t2;
    s._tag3 = t3;
    s._tag4 = t4;
    s._tag5 = t5;
    s._tag6 = t6;
    s._tag8 = t8;
}

void addVideo(Camera& p, std::initializer_list<int> codes)
{
    for (int code : codes)
        p._videoCodecInfo.insert(VideoCodec(static_cast<u32>(code < 0 ? -code : code), code < 0));
}

void addAudio(Camera& p, std::initializer_list<u32> codes)
{
    for (u32 code : codes)
        p._audioCodecInfo.insert(AudioCodec(code));
}

void addEvents(Camera& p, std::initializer_list<u32> codes)
{
    p._eventCaps._eventCodes.insert(codes);
}

void removeEvents(Camera& p, std::initializer_list<u32> codes)
{
    for (u32 code : codes)
        p._eventCaps._eventCodes.erase(code);
}

void addSearch(Camera& p, std::initializer_list<u32> codes)
{
    p._remoteSearchCaps._searchCodes.insert(codes);
}

void removeSearch(Camera& p, std::initializer_list<u32> codes)
{
    for (u32 code : codes)
        p._remoteSearchCaps._searchCodes.erase(code);
}

// --- other makers

void presetV(Camera& p, bool basicInfo1)
{
    auto& a = p._remoteAccessableCaps;
    a._tag1 = a._tag2 = a._tag5 = false;
    a._tag3 = a._tag4 = a._tag6 = true;
    // Accessable tags 15 and 16 and watch tag 6 are not written, so their earlier values stand.
    a._tag7 = a._tag8 = a._tag9 = a._tag10 = a._tag11 = a._tag12 = a._tag13 = a._tag14 = false;
    p._basicInfo._tag1 = basicInfo1;
    p._basicInfo._tag2 = false;
    p._deviceCaps._textIns = 0;
    p._remoteAccessCaps._tag1 = 0;
    p._remoteAccessCaps._tag2 = 1;
    p._remoteAccessCaps._tag3 = 0;
    p._remoteAccessCaps._tag4 = 0;
    p._remotePtzCaps._tag1 = false;
    p._remoteAudioCaps._mode = 0;
    auto& w = p._remoteWatchCaps;
    w._tag1 = w._tag2 = w._tag3 = w._tag5 = false;
    w._tag4 = 1;
    w._tag7 = 1;
    w._tag8 = 0;
    setRecord(p, false, false, false);
    // The current tag 8 is passed back in, so the preset keeps it.
    setSearch(p, 0, 1, 0, false, false, false, p._remoteSearchCaps._tag8);
    setClipCopy(p, 0, {0, 0, 0, 0, 0, 0, 0, 0});
    p._remoteArchiveCaps._tag1 = 0;
}

void presetH(Camera& p)
{
    // Starts from V with basic-info tag 1 set, then overrides the audio mode and clip-copy tag 7.
    presetV(p, true);
    p._remoteAudioCaps._mode = 2;
    p._remoteClipCopyCaps._tag7 = true;
    // H never writes watch tag 7: the record default stands.
    p._remoteWatchCaps._tag7 = ZelProductInfoCaps::RemoteWatchCaps()._tag7;
}

void watchCorrection(Camera& p)
{
    // Example: search tag 2 of 1 with watch tag 7 of 0 raises watch tag 7 to 1; any other pair is
    // left alone.
    if (p._remoteSearchCaps._tag2 == 1 && p._remoteWatchCaps._tag7 == 0)
        p._remoteWatchCaps._tag7 = 1;
}

void axisCorrection(Camera& p)
{
    watchCorrection(p);
    const u32 model = p.modelCode();
    const bool alarmModel = model == 1000004 || model == 1000005 || (model >= 1000008 && model <= 1000011);
    // Example: model 1000004 with no alarm inputs and no event 1 gets one alarm input here, and
    // the next check then adds events 1 and 2.
    if (p._deviceCaps._alarmIns == 0 && (hasEvent(p, 1) || alarmModel))
        p._deviceCaps._alarmIns = 1;
    if (p._deviceCaps._alarmIns != 0 && !hasEvent(p, 1))
        addEvents(p, {1, 2});
    // Events 100 and 101 are added together, only when 100 is missing.
    if (!hasEvent(p, 100))
        addEvents(p, {100, 101});
}

// --- the maker's own cameras

void block50000(Camera& p, u32 model)
{
    base50000(p);
    // Models 50011 to 50016 get PTZ tag 1 false; the other two runs get true.
    p._remotePtzCaps._tag1 = (model >= 50001 && model <= 50006) || (model >= 50021 && model <= 50026);
}

void block130000(Camera& p)
{
    base50000(p);
    // Must follow base50000, whose values it overwrites; the counts, access tag 6, audio mode and
    // events set after it override both.
    reduced50000(p);
    setCounts(p, 1, 1, 0, 1, 1, 0);
    p._remoteAccessCaps._tag6 = 0;
    p._remoteAudioCaps._mode = 0;
    setEvents(p, {1, 2, 3, 4, 100, 101, 203, 204, 300000, 500000, 500001});
}

void block170000(Camera& p)
{
    base50000(p);
    reduced50000(p);
    setCounts(p, 1, 1, 1, 0, 0, 0);
    setEvents(p, {100, 101, 203, 204, 300000, 500000, 500001});
}

void block180000(Camera& p, u32 oem)
{
    // OEM 200 is the only value that sets accessable tag 15 to 1.
    setAccessable(p, {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0}, oem == 200 ? 1 : 0, 0);
    p._characterSetCaps._tag1 = 0;
    setBasicInfo(p, true);
    addVideo(p, {1, 4});
    addAudio(p, {4, 5});
    setCounts(p, 1, 1, 1, 0, 0, 0);
    setAccess(p, {2, 10, 0, 1, 10, 1}, 0);
    p._remotePtzCaps._tag1 = false;
    // PTZ tag 2 gets a single entry, 0.
    p._remotePtzCaps._tag2.assign({0});
    p._remoteAudioCaps._mode = 4;
    setAdmin(p, false, 2, false, true, true, true, 1, 0, false, 0, 2, 1, 0, 5);
    // setAdmin has just emptied tag 9, so 8 is its only entry.
    p._remoteAdminCaps._tag9.insert(8);
    setWatch(p, false, true, false, 3, false, true, 1, 0);
    setRecord(p, true, true, false);
    setSearch(p, 0, 0, 0, false, false, false, 0);
    p._remoteSearchCaps._searchCodes.clear();
    setClipCopy(p, 0, {0, 0, 0, 0, 0, 1, 0, 0});
    p._textInSearchCaps._tag1 = 0;
    p._textInSearchCaps._tag2 = false;
    p._textInSearchCaps._tag3 = false;
    p._remoteArchiveCaps._tag1 = 0;
    p._recordDbCaps._tag1 = 2;
    p._eventCaps._tag2 = 0;
    setEvents(p, {100, 101, 104, 105, 205, 206, 300000, 500000, 500001});
}

void preset180000(Camera& p, int which)
{
    // Values 1 and 2 share one path: 1 gives access tag 7 of 13778 with PTZ on, and 2 gives 13650
    // with PTZ off.
    if (which == 1 || which == 2) {
        setCounts(p, 1, 1, 1, 1, 1, 0);
        p._remoteAccessableCaps._tag7 = true;
        p._remoteAccessCaps._tag3 = 1;
        p._remoteAccessCaps._tag7 = which == 1 ? 13778 : 13650;
        p._remotePtzCaps._tag1 = which == 1;
        p._remoteAdminCaps._tag3 = true;
        setSearch(p, 2, 1, 2, false, false, true, p._remoteSearchCaps._tag8);
        setSearchSet(p, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
        setClipCopy(p, 2, {1, 1, 1, 0, 0, 1, 0, 0});
        p._remoteArchiveCaps._tag1 = 1;
        setEvents(p, {1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
        return;
    }
    // Any other value takes this reduced path; 4 alone strips more below.
    setCounts(p, 1, 1, 1, 0, 0, 0);
    p._remoteAccessableCaps._tag7 = false;
    p._remoteAccessCaps._tag3 = 0;
    p._remoteAccessCaps._tag7 = 1106;
    p._remotePtzCaps._tag1 = false;
    p._remoteAdminCaps._tag3 = false;
    setSearch(p, 0, 1, 0, false, false, false, p._remoteSearchCaps._tag8);
    p._remoteSearchCaps._searchCodes.clear();
    setClipCopy(p, 0, {0, 0, 0, 0, 0, 0, 0, 0});
    p._remoteArchiveCaps._tag1 = 0;
    p._recordDbCaps._tag1 = 0;
    if (which == 4) {
        setCounts(p, 1, 0, 0, 0, 0, 0);
        p._audioCodecInfo._codecs.clear();
        p._remoteAudioCaps._mode = 0;
        p._remoteAccessCaps._tag5 = 0;
        p._remoteAccessCaps._tag6 = 0;
        p._remoteWatchCaps._tag2 = false;
        // The events set is not replaced on this path, so only these two codes go from what the
        // block put there.
        removeEvents(p, {500000, 500001});
    }
}

void block210000(Camera& p)
{
    // Audio codecs are not added and the audio mode is 0; row210000 adds audio for models up to
    // 210003.
    setAccessable(p, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0}, 0, 0);
    p._characterSetCaps._tag1 = 0;
    setBasicInfo(p, true);
    addVideo(p, {1, 4});
    setCounts(p, 1, 0, 0, 0, 0, 0);
    setAccess(p, {2, 10, 1, 1, 0, 0}, 0);
    p._remotePtzCaps._tag1 = false;
    p._remotePtzCaps._tag2.clear();
    p._remoteAudioCaps._mode = 0;
    setAdmin(p, false, 2, true, true, true, true, 1, 0, false, 0, 1, 0, 0, 5);
    setWatch(p, false, true, false, 2, false, true, 1, 0);
    setRecord(p, true, true, false);
    setSearch(p, 2, 1, 2, false, false, true, 0);
    setSearchSet(p, {100, 203, 500000, 500001});
    setClipCopy(p, 2, {1, 1, 1, 0, 0, 1, 0, 0});
    p._textInSearchCaps._tag1 = 0;
    p._textInSearchCaps._tag2 = false;
    p._textInSearchCaps._tag3 = false;
    p._remoteArchiveCaps._tag1 = 1;
    p._recordDbCaps._tag1 = 2;
    p._eventCaps._tag2 = 0;
    setEvents(p, {100, 101, 203, 204, 200006, 200007, 300000, 500000, 500001});
}

void row210000(Camera& p, u32 model, u32 oem)
{
    // Any model up to 210003 gets the audio codecs, access tags 5 and 6 and audio mode 4.
    if (model <= 210003) {
        addAudio(p, {4, 5});
        p._remoteAccessCaps._tag5 = 10;
        p._remoteAccessCaps._tag6 = 1;
        p._remoteAudioCaps._mode = 4;
    }
    // 210001 and 210002 return early and skip the shared changes below; 210002 then keeps search
    // and events 203 and 500000/500001 from the block.
    switch (model) {
    case 210001:
        setCounts(p, 1, 1, 1, 1, 1, 0);
        addSearch(p, {1, 2});
        addEvents(p, {1, 2, 3, 4});
        return;
    case 210002:
        setCounts(p, 1, 1, 1, 0, 0, 0);
        return;
    case 210003:
        setCounts(p, 1, 1, 1, 1, 1, 0);
        break;
    // Any model not listed above takes this branch too.
    default: // 210004, 210005
        setCounts(p, 1, 0, 0, 1, 1, 0);
        p._remoteWatchCaps._tag2 = false;
        p._remoteSearchCaps._tag6 = false;
        break;
    }
    p._remoteAdminCaps._tag12 = 2;
    p._remoteAdminCaps._tag13 = 1;
    removeSearch(p, {203});
    removeEvents(p, {203, 204});
    addSearch(p, {1, 2, 104, 105, 205, 206});
    addEvents(p, {1, 2, 3, 4, 104, 105, 205, 206});
    // Example: 210003 keeps codes 500000 and 500001, while 210004 loses them from both sets.
    if (model != 210003) {
        removeSearch(p, {500000, 500001});
        removeEvents(p, {500000, 500001});
    }
    // Reached only by 210003 and the default models.
    p._remoteWatchCaps._tag4 = oem == 200 ? 4 : 3;
    if (oem == 200)
        p._remoteAccessableCaps._tag15 = 1;
}

// Leaves no events and no audio codecs; preset220000 supplies them.
void block220000(Camera& p)
{
    setAccessable(p, {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0}, 0, 0);
    p._characterSetCaps._tag1 = 0;
    setBasicInfo(p, true);
    addVideo(p, {1, 4});
    setCounts(p, 1, 0, 0, 0, 0, 0);
    setAccess(p, {2, 10, 0, 1, 10, 1}, 0);
    p._remotePtzCaps._tag1 = false;
    p._remotePtzCaps._tag2.clear();
    p._remoteAudioCaps._mode = 0;
    setAdmin(p, false, 2, false, true, true, true, 1, 0, false, 0, 2, 0, 0, 5);
    setWatch(p, false, false, false, 3, false, true, 1, 0);
    setRecord(p, true, true, false);
    setSearch(p, 0, 0, 0, false, false, false, 0);
    p._remoteSearchCaps._searchCodes.clear();
    setClipCopy(p, 0, {0, 0, 0, 0, 0, 1, 0, 0});
    p._textInSearchCaps._tag1 = 0;
    p._textInSearchCaps._tag2 = false;
    p._textInSearchCaps._tag3 = false;
    p._remoteArchiveCaps._tag1 = 0;
    p._recordDbCaps._tag1 = 2;
    p._eventCaps._tag2 = 0;
    p._eventCaps._eventCodes.clear();
}

void preset220000(Camera& p, int which)
{
    // Value 1 is the reduced form; any other value takes the full form below.
    if (which == 1) {
        setCounts(p, 1, 0, 0, 0, 0, 0);
        p._audioCodecInfo._codecs.clear();
        p._remoteAudioCaps._mode = 0;
        p._remoteAccessableCaps._tag7 = false;
        p._remoteAccessCaps._tag3 = 0;
        p._remoteAccessCaps._tag5 = 0;
        p._remoteAccessCaps._tag6 = 0;
        p._remoteAccessCaps._tag7 = 1106;
        p._remotePtzCaps._tag1 = false;
        p._remoteAdminCaps._tag3 = false;
        p._remoteWatchCaps._tag2 = false;
        setSearch(p, 0, 1, 0, false, false, false, p._remoteSearchCaps._tag8);
        p._remoteSearchCaps._searchCodes.clear();
        setClipCopy(p, 0, {0, 0, 0, 0, 0, 0, 0, 0});
        p._remoteArchiveCaps._tag1 = 0;
        p._recordDbCaps._tag1 = 0;
        setEvents(p, {100, 101, 104, 105, 205, 206, 300000});
        return;
    }
    setCounts(p, 1, 1, 1, 1, 1, 0);
    addAudio(p, {4, 5});
    p._remoteAudioCaps._mode = 4;
    p._remoteAccessableCaps._tag7 = true;
    p._remoteAccessCaps._tag3 = 1;
    p._remoteAccessCaps._tag5 = 10;
    p._remoteAccessCaps._tag6 = 1;
    // Example: 2 gives 13650 with PTZ off, 3 gives 13778 with PTZ on, and any other value 13778
    // with PTZ off.
    p._remoteAccessCaps._tag7 = which == 2 ? 13650 : 13778;
    p._remotePtzCaps._tag1 = which == 3;
    p._remoteAdminCaps._tag3 = true;
    p._remoteWatchCaps._tag2 = true;
    setSearch(p, 2, 1, 2, false, false, true, p._remoteSearchCaps._tag8);
    setSearchSet(p, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    setClipCopy(p, 2, {1, 1, 1, 0, 0, 1, 0, 0});
    p._remoteArchiveCaps._tag1 = 1;
    p._recordDbCaps._tag1 = 2;
    setEvents(p, {1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
}

void block230000(Camera& p)
{
    setAccessable(p, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0}, 0, 0);
    p._characterSetCaps._tag1 = 0;
    setBasicInfo(p, true);
    addVideo(p, {1, 4});
    addAudio(p, {4, 5});
    setCounts(p, 1, 1, 1, 1, 1, 0);
    setAccess(p, {2, 10, 1, 1, 10, 1}, 13778);
    p._remotePtzCaps._tag1 = true;
    p._remotePtzCaps._tag2.clear();
    p._remoteAudioCaps._mode = 4;
    setAdmin(p, false, 2, true, true, true, true, 1, 0, false, 0, 1, 0, 0, 5);
    setWatch(p, false, true, false, 3, false, true, 1, 0);
    setRecord(p, true, true, false);
    setSearch(p, 2, 1, 2, false, false, true, 0);
    setSearchSet(p, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    setClipCopy(p, 2, {1, 1, 1, 0, 0, 1, 0, 0});
    p._textInSearchCaps._tag1 = 0;
    p._textInSearchCaps._tag2 = false;
    p._textInSearchCaps._tag3 = false;
    p._remoteArchiveCaps._tag1 = 1;
    p._recordDbCaps._tag1 = 2;
    p._eventCaps._tag2 = 0;
    setEvents(p, {1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
}

void correction50000(Camera& p)
{
    // Only models that isModel50000 accepts are changed.
    if (!isModel50000(p.modelCode()))
        return;
    if (swIs(p, u"1.0.0"))
        p._remoteWatchCaps._tag1 = false;
    // Runs before the search fill below, so the events added here also bring search codes 500000
    // and 500001 when the search set is empty.
    if (swIs(p, u"1.1.0") && !hasEvent(p, 500000))
        addEvents(p, {500000, 500001});
    if (!hasEvent(p, 3))
        addEvents(p, {3, 4});
    if (!hasEvent(p, 300000))
        addEvents(p, {300000});
    const auto& audio = p._audioCodecInfo._codecs;
    // Example: version 1.1.0 whose only audio codec is 4 gets 5 as well; with codecs {4, 5}, or on
    // another version, nothing changes.
    if (swIs(p, u"1.1.0") && audio.size() == 1 && audio.begin()->first == 4)
        addAudio(p, {5});
    auto& admin = p._remoteAdminCaps;
    // Admin tag 2 is raised from 0 to 2, and tags 3 and 4 are forced true whatever the product
    // gave.
    if (admin._tag2 == 0)
        admin._tag2 = 2;
    admin._tag3 = true;
    admin._tag4 = true;
    p._remoteRecordCaps._tag3 = false;
    // Only a set of exactly three codecs loses key 3: {1, 3, 4} becomes {1, 4}, and {1, 4} is left
    // alone.
    if (p._videoCodecInfo._codecs.size() == 3)
        p._videoCodecInfo._codecs.erase(3);
    if (p._remoteSearchCaps._searchCodes.empty()) {
        addSearch(p, {1, 2, 100, 203});
        if (hasEvent(p, 500000))
            addSearch(p, {500000, 500001});
    }
}

void correction130000(Camera& p)
{
    const u32 model = p.modelCode();
    // Only models 130001 to 130006 are changed.
    if (model < 130001 || model > 130006)
        return;
    const auto& audio = p._audioCodecInfo._codecs;
    // Unlike correction50000, the sole codec 4 gets 5 added on any version.
    if (audio.size() == 1 && audio.begin()->first == 4)
        addAudio(p, {5});
    if (swIs(p, u"1.1.0")) {
        p._remoteAccessableCaps._tag3 = true;
        p._remoteAccessableCaps._tag4 = true;
    }
    if (p._remoteAdminCaps._tag2 == 0)
        p._remoteAdminCaps._tag2 = 2;
    p._remoteAdminCaps._tag4 = true;
}

void correction210000(Camera& p)
{
    const u32 model = p.modelCode();
    // Only models 210001 and 210002 are changed.
    if (model != 210001 && model != 210002)
        return;
    // Watch tag 2 set with audio mode 0 raises the mode to 4; otherwise the mode is kept.
    if (p._remoteWatchCaps._tag2 && p._remoteAudioCaps._mode == 0)
        p._remoteAudioCaps._mode = 4;
}

} // namespace Tavo::CameraBlocks
