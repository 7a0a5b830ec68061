/*
 * Builds the capability records of recorder families 60000, 160000, 150000, 10200, 10100 and
 * 140000 and network recorder families 270000 and 240000, and corrects 60000-family records.
 * block60000 writes a complete baseline; each other recorder family runs it in its defaults
 * constructor and then overwrites, clears or trims parts with small helpers. Family 240000
 * likewise starts from block270000. Family 60000 also applies a per-model Row60000 that can cut
 * 300-range codes. correctDvrFamily60000 repairs device, admin, text and search values, most of
 * them only for models 60001 to 60016.
 */
#include "DeviceModel/Catalog/RecorderFamilies60000.h"

namespace Tavo {

using namespace CatalogEdit;

namespace {

// Family codes passed to each base constructor; the vendor code 1 is written inline.
constexpr u32 kFamily60000 = 60000;
constexpr u32 kFamily160000 = 160000;
constexpr u32 kFamily150000 = 150000;
constexpr u32 kFamily10200 = 10200;
constexpr u32 kFamily10100 = 10100;
constexpr u32 kFamily140000 = 140000;
constexpr u32 kFamily270000 = 270000;
constexpr u32 kFamily240000 = 240000;

// Block 60000 with audio present; the other recorder families of the group start from it.
void block60000(ZelProductInfo_VideoServer& p)
{
    flags(p._remoteAccessableCaps, {1, 2, 5, 6, 7, 8, 10, 11}, {3, 4, 9, 12, 13, 14});
    set(p._characterSetCaps, 1, 0);
    flags(p._basicInfo, {1}, {2});
    // 160000, 10200 and 10100 swap this entry for code 2; 140000 passes code 3 to replaceCodec
    // with false.
    insertCodec(p._videoCodecInfo, 3, true);
    // 10200 and 10100 clear the audio codec set after the block has filled it.
    insertCodec(p._audioCodecInfo, 1);
    set(p._deviceCaps, 2, 4);
    set(p._deviceCaps, 3, 1);
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, {5, 6}, 1);
    p._remotePtzCaps._tag1 = true;
    p._remoteAudioCaps._mode = 4;
    flags(p._remoteAdminCaps, {1, 3}, {4, 5, 6});
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {7, 8}, 0);
    flags(p._remoteWatchCaps, {5}, {1, 2, 3, 6});
    set(p._remoteWatchCaps, 4, 1);
    set(p._remoteWatchCaps, {7, 8}, 0);
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, 1, 2);
    set(p._remoteSearchCaps, 2, 0);
    set(p._remoteSearchCaps, 3, 2);
    flags(p._remoteSearchCaps, {5, 6}, {4});
    // 16 search codes and 26 event codes. Families 160000, 150000, 10200 and 140000 later strip
    // 300003 and 300004 from both sets.
    insert(p._remoteSearchCaps._searchCodes,
        {1, 2, 3, 100, 201, 202, 300, 100002, 200000, 200001, 200003, 300001, 300002, 300003, 300004,
            400000});
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 4, 5, 7}, {6, 8, 9});
    set(p._remoteArchiveCaps, 1, 1);
    insert(p._eventCaps._eventCodes,
        {1, 2, 3, 4, 100, 101, 201, 202, 300, 301, 100000, 100001, 100002, 100003, 200000, 200001, 200002,
            200003, 200004, 300000, 300001, 300002, 300003, 300004, 400000, 400001});
}

// Removes both codes from each set whose flag is true. 10100 passes false for search because it
// has already replaced its search set with codes that lack them.
void without300003And300004(ZelProductInfo_VideoServer& p, bool searchSet, bool eventSet)
{
    for (const u32 code : {300003u, 300004u}) {
        if (searchSet)
            p._remoteSearchCaps._searchCodes.erase(code);
        if (eventSet)
            p._eventCaps._eventCodes.erase(code);
    }
}

// Sets tag 1 to the given value and always zeroes tags 2 and 3.
void textInSearch(ZelProductInfo_VideoServer& p, u8 value)
{
    set(p._textInSearchCaps, 1, value);
    set(p._textInSearchCaps, {2, 3}, 0);
}

// "Video code 2 flagged instead of 3": the entry is replaced, not added beside.
void videoCode2InsteadOf3(ZelProductInfo_VideoServer& p)
{
    p._videoCodecInfo._codecs.erase(3);
    insertCodec(p._videoCodecInfo, 2, true);
}

// Zeroes device tags 2 and 3, which block60000 set to 4 and 1; correctDvrFamily60000 restores
// those values for 60003 and 60004 under its own test.
void withoutFamilyAudioCounts(ZelProductInfo_VideoServer& p)
{
    set(p._deviceCaps, {2, 3}, 0);
}

// Baseline of network recorder families 270000 and 240000, taking the OEM as a parameter: OEM 3 or
// 22 sets accessable tag 16 to 1. Unlike block60000, it sets relay values 0 and 1 through
// setValues, clears admin tag 9, writes text-in-search tag 1 as 0 and sets event tag 2 to 1.
void block270000(ZelProductInfo_HybridDVR& p, u32 oem)
{
    flags(p._remoteAccessableCaps, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13}, {9, 12, 14});
    set(p._remoteAccessableCaps, 15, 1);
    set(p._remoteAccessableCaps, 16, oem == 3 || oem == 22 ? 1 : 0);
    set(p._characterSetCaps, 1, 0);
    set(p._basicInfo, {1, 2}, 1);
    set(p._basicInfo, 3, 1);
    insertCodec(p._videoCodecInfo, 4, false);
    insertCodec(p._audioCodecInfo, 4);
    p._hybridRelayCaps.setValues({0, 1});
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, 5, 10);
    set(p._remoteAccessCaps, 6, 1);
    // Builds access tag 7 from bit numbers: bits 0 to 19 except 5, 14, 15 and 16, giving 933855.
    u32 bits = 0;
    for (const u32 bit : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19})
        bits |= 1u << bit;
    set(p._remoteAccessCaps, 7, bits);
    flags(p._remoteAdminCaps, {1, 3, 4, 5}, {6, 10});
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {7, 8, 11}, 0);
    p._remoteAdminCaps._tag9.clear();
    flags(p._remoteWatchCaps, {2}, {1, 3, 5, 6});
    set(p._remoteWatchCaps, 4, 1);
    set(p._remoteWatchCaps, {7, 8}, 0);
    p._remotePtzCaps._tag1 = true;
    p._remoteAudioCaps._mode = 4;
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, 1, 4);
    set(p._remoteSearchCaps, 2, 1);
    set(p._remoteSearchCaps, 3, 2);
    flags(p._remoteSearchCaps, {5, 6}, {4});
    // 18 search codes and 28 event codes; 240000 reassigns both sets afterwards.
    insert(p._remoteSearchCaps._searchCodes,
        {1, 2, 100, 104, 105, 201, 202, 205, 206, 100002, 200000, 200001, 200003, 300001, 300002, 300003,
            300004, 400000});
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 4, 6, 7}, {5, 8, 9});
    set(p._remoteArchiveCaps, 1, 1);
    textInSearch(p, 0);
    insert(p._eventCaps._eventCodes,
        {1, 2, 100, 101, 104, 105, 200, 201, 202, 205, 206, 100000, 100001, 100002, 100003, 200000, 200001,
            200002, 200003, 200004, 200007, 300000, 300001, 300002, 300003, 300004, 400000, 400001});
    p._eventCaps._tag2 = 1;
    set(p._recordDbCaps, 1, 3);
}

// Linear scan; an empty list gives false.
bool isOneOf(u32 value, std::initializer_list<u32> codes)
{
    for (const u32 code : codes) {
        if (code == value)
            return true;
    }
    return false;
}

} // namespace

// Runs four steps in order. The device tag 5 step applies to every model code, including the bare
// family; the rest apply only to named models or the 60001 to 60016 range.
void correctDvrFamily60000(ZelProductInfo_DVR& p)
{
    const u32 model = p.modelCode();
    // A value of 0 or 2 becomes 1; every other value is kept.
    const u32 alarmOuts = tag(p._deviceCaps, 5);
    if (alarmOuts == 0 || alarmOuts == 2)
        set(p._deviceCaps, 5, 1);

    // A 60003 or 60004 record with accessable tag 8 set but no audio inputs or outputs gets
    // block60000's device tags 2 and 3 (4 and 1) back.
    if ((model == 60003 || model == 60004) && p._remoteAccessableCaps._tag8 && p._deviceCaps._audioIns == 0
        && p._deviceCaps._audioOuts == 0) {
        set(p._deviceCaps, 2, 4);
        set(p._deviceCaps, 3, 1);
    }

    // The range is inclusive and contains codes such as 60007 to 60009 that appear in neither list
    // below. Those codes still get admin tags 2 and 3 raised and the search fill.
    if (model >= 60001 && model <= 60016) {
        if (isOneOf(model, {60001, 60003, 60004, 60010, 60011, 60014, 60015}))
            raise(p._remoteAdminCaps, 1, 1);
        raise(p._remoteAdminCaps, 2, 2);
        raise(p._remoteAdminCaps, 3, 1);
        // Acts only when tag 1 is 0 and the record counts text inputs; a non-zero tag 1 is kept.
        if (isOneOf(model, {60001, 60003, 60004, 60005, 60006, 60010, 60011, 60012, 60013, 60016})
            && tag(p._textInSearchCaps, 1) == 0 && p._deviceCaps._textIns > 0)
            set(p._textInSearchCaps, 1, 2);
        auto& search = p._remoteSearchCaps._searchCodes;
        const auto& events = p._eventCaps._eventCodes;
        // Fills only an empty search set. 11 fixed codes always go in, plus each of 300, 300001,
        // 300002, 300003 and 300004 only if the event set holds it, so the result has 11 to 16
        // codes. Example: events without 300003 and 300004 give 14 codes.
        if (search.empty()) {
            const auto ifEvent = [&](u32 code) {
                if (events.count(code) != 0)
                    search.insert(code);
            };
            insert(search, {1, 2, 100, 201, 202});
            ifEvent(300);
            ifEvent(300001);
            ifEvent(300002);
            insert(search, {400000, 3, 100002, 200000, 200001, 200003});
            ifEvent(300003);
            ifEvent(300004);
        }
    }

    // Only OEM 3 or 200 with sw or build text above the reference keeps search tag 3 at 2; any
    // other record with tag 3 at 2 drops to 1. Example: OEM 110 drops whatever its software, and
    // OEM 3 with older text drops too.
    if (model == 60002) {
        // Compared as whole texts, code unit by code unit ("4.10.0" is below "4.2.0"), as the peers do.
        const bool newer
            = textAbove(p.sw(), kFamily60000Version) || textAbove(p.build(), kFamily60000BuildText);
        const bool keeps = newer && (p.oem() == 3 || p.oem() == 200);
        if (!keeps && tag(p._remoteSearchCaps, 3) == 2)
            set(p._remoteSearchCaps, 3, 1);
    }
}

// 60000

ZelProductInfo_DVR_Family60000::ZelProductInfo_DVR_Family60000(u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily60000, oem, name)
{
}

// applyNoAudio runs after block60000, so the block's writes cannot overwrite its edits.
ZelProductInfo_DVR_Family60000::ZelProductInfo_DVR_Family60000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool audio)
    : CatalogCorrected(1, kFamily60000, oem, name)
{
    appendModelCode(model);
    block60000(*this);
    if (!audio)
        applyNoAudio(*this);
}

ZelProductInfo_DVR_Family60000::~ZelProductInfo_DVR_Family60000() = default;

// Applies a Row60000 on top of the block. textInSearch is always written with the row's value, and
// the cut chooses which 300-range codes leave the sets.
void ZelProductInfo_DVR_Family60000::applyModelRow(const Row60000& row)
{
    if (row.videoCode4)
        insertCodec(_videoCodecInfo, 4, false);
    if (row.adminTag1False)
        set(_remoteAdminCaps, 1, 0);
    if (row.clipCopyTag5False)
        set(_remoteClipCopyCaps, 5, 0);
    textInSearch(*this, row.textInSearch);
    auto& search = _remoteSearchCaps._searchCodes;
    auto& events = _eventCaps._eventCodes;
    switch (row.cut) {
    case SetCut60000::None:
        break;
    // AllOf300 removes every 300-range search code and also 301 from events. FirstOf300 keeps
    // 300003 and 300004. Pair300001 removes only 300001 and 300002 from both sets, leaving 300 and
    // 301.
    case SetCut60000::AllOf300:
        for (const u32 code : {300u, 300001u, 300002u, 300003u, 300004u})
            search.erase(code);
        for (const u32 code : {300u, 301u, 300001u, 300002u, 300003u, 300004u})
            events.erase(code);
        break;
    case SetCut60000::FirstOf300:
        for (const u32 code : {300u, 300001u, 300002u})
            search.erase(code);
        for (const u32 code : {300u, 301u, 300001u, 300002u})
            events.erase(code);
        break;
    case SetCut60000::Pair300001:
        for (const u32 code : {300001u, 300002u}) {
            search.erase(code);
            events.erase(code);
        }
        break;
    }
}

// The OEM decides remote access tags 1 to 3: OEMs 3, 22, 130 and 200 get 1, 3, 1; OEM 110 gets 2,
// 1, 1; any other OEM gets 2, 2, 2. Search tag 3 is 2 only for OEMs 3 and 200, the same OEMs that
// correctDvrFamily60000 lets keep 2 when their text is newer.
ZelProductInfo_DVR_Model60002::ZelProductInfo_DVR_Model60002(u32 oem, const ZelString& name)
    : CatalogModel(oem, name, false)
{
    if (isOneOf(oem, {3, 22, 130, 200})) {
        set(_remoteAccessCaps, 1, 1);
        set(_remoteAccessCaps, 2, 3);
        set(_remoteAccessCaps, 3, 1);
    } else if (oem == 110) {
        set(_remoteAccessCaps, 1, 2);
        set(_remoteAccessCaps, 2, 1);
        set(_remoteAccessCaps, 3, 1);
    } else {
        set(_remoteAccessCaps, {1, 2, 3}, 2);
    }
    set(_remoteSearchCaps, 3, oem == 3 || oem == 200 ? 2 : 1);
}

// 160000

ZelProductInfo_DVR_Family160000::ZelProductInfo_DVR_Family160000(u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily160000, oem, name)
{
}

// Each later step overrides block60000. The audio codec entry from the block stays, unlike in
// 10200 and 10100, which clear it.
ZelProductInfo_DVR_Family160000::ZelProductInfo_DVR_Family160000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily160000, oem, name)
{
    appendModelCode(model);
    block60000(*this);
    set(_remoteAccessableCaps, {1, 2, 8}, 0);
    videoCode2InsteadOf3(*this);
    withoutFamilyAudioCounts(*this);
    set(_remoteAccessCaps, {5, 6}, 0);
    _remoteAudioCaps._mode = 0;
    set(_remoteSearchCaps, 3, 1);
    without300003And300004(*this, true, true);
    textInSearch(*this, 2);
}

ZelProductInfo_DVR_Family160000::~ZelProductInfo_DVR_Family160000() = default;

// 150000

ZelProductInfo_DVR_Family150000::ZelProductInfo_DVR_Family150000(u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily150000, oem, name)
{
}

// Lighter than 160000: accessable tag 8, video code 3, access tags 5 and 6, audio mode 4 and
// search tag 3 stay as block60000 wrote them. Only device tags 2 and 3 are zeroed, and search tag
// 4 is set to 1.
ZelProductInfo_DVR_Family150000::ZelProductInfo_DVR_Family150000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily150000, oem, name)
{
    appendModelCode(model);
    block60000(*this);
    set(_remoteAccessableCaps, {1, 2}, 0);
    withoutFamilyAudioCounts(*this);
    set(_remoteSearchCaps, 4, 1);
    without300003And300004(*this, true, true);
    textInSearch(*this, 2);
}

ZelProductInfo_DVR_Family150000::~ZelProductInfo_DVR_Family150000() = default;

// Builds a DeviceCountsRow whose second and third values are fixed at 4 and 1. With audio false,
// applyNoAudio runs after the counts are written.
void ZelProductInfo_DVR_Family150000::applyModelCounts(
    u8 cameras, u8 alarmIns, u8 alarmOuts, u8 textIns, bool audio)
{
    applyDeviceCounts(*this, DeviceCountsRow {cameras, 4, 1, alarmIns, alarmOuts, textIns});
    if (!audio)
        applyNoAudio(*this);
}

ZelProductInfo_DVR_Model150001::ZelProductInfo_DVR_Model150001(u32 oem, const ZelString& name, bool audio)
    : CatalogModel(oem, name)
{
    applyModelCounts(8, 8, 8, 8, audio);
}

ZelProductInfo_DVR_Model150002::ZelProductInfo_DVR_Model150002(u32 oem, const ZelString& name, bool audio)
    : CatalogModel(oem, name)
{
    applyModelCounts(16, 16, 16, 16, audio);
}

ZelProductInfo_DVR_Model150003::ZelProductInfo_DVR_Model150003(u32 oem, const ZelString& name, bool audio)
    : CatalogModel(oem, name)
{
    // Same counts as 150002.
    applyModelCounts(16, 16, 16, 16, audio);
}

// 10200

ZelProductInfo_DVR_Family10200::ZelProductInfo_DVR_Family10200(u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily10200, oem, name)
{
}

// Differs from 160000 by clearing the audio codec set, keeping device tags 2 and 3, and setting
// watch tag 7 and search tag 4 to 1.
ZelProductInfo_DVR_Family10200::ZelProductInfo_DVR_Family10200(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily10200, oem, name)
{
    appendModelCode(model);
    block60000(*this);
    set(_remoteAccessableCaps, {1, 2, 8}, 0);
    videoCode2InsteadOf3(*this);
    _audioCodecInfo._codecs.clear();
    set(_remoteAccessCaps, {5, 6}, 0);
    _remoteAudioCaps._mode = 0;
    set(_remoteWatchCaps, 7, 1);
    set(_remoteSearchCaps, 3, 1);
    set(_remoteSearchCaps, 4, 1);
    without300003And300004(*this, true, true);
    textInSearch(*this, 2);
}

ZelProductInfo_DVR_Family10200::~ZelProductInfo_DVR_Family10200() = default;

// 10100

ZelProductInfo_DVR_Family10100::ZelProductInfo_DVR_Family10100(u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily10100, oem, name)
{
}

ZelProductInfo_DVR_Family10100::ZelProductInfo_DVR_Family10100(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily10100, oem, name)
{
    appendModelCode(model);
    block60000(*this);
    set(_remoteAccessableCaps, {1, 2, 8, 10}, 0);
    videoCode2InsteadOf3(*this);
    _audioCodecInfo._codecs.clear();
    // The second value is 1 for model 10104 and 4 for every other model code.
    applyDeviceCounts(*this, DeviceCountsRow {4, static_cast<u16>(model == 10104 ? 1 : 4), 1, 4, 2, 4});
    set(_remoteAccessCaps, {5, 6}, 0);
    _remotePtzCaps._tag1 = false;
    _remoteAudioCaps._mode = 0;
    set(_remoteAdminCaps, 1, 0);
    set(_remoteAdminCaps, 2, 1);
    set(_remoteAdminCaps, 15, 3);
    set(_remoteWatchCaps, 5, 0);
    set(_remoteWatchCaps, 7, 1);
    set(_remoteSearchCaps, 1, 1);
    set(_remoteSearchCaps, 2, 2);
    set(_remoteSearchCaps, 3, 1);
    set(_remoteSearchCaps, 4, 0);
    // Assigned to four codes, which is why the strip below touches only the event set.
    assign(_remoteSearchCaps._searchCodes, {1, 100, 201, 300});
    set(_remoteClipCopyCaps, 1, 1);
    set(_remoteClipCopyCaps, {2, 3, 4, 5, 6, 7, 8, 9}, 0);
    without300003And300004(*this, false, true);
    textInSearch(*this, 2);
    set(_recordDbCaps, 1, 1);
}

ZelProductInfo_DVR_Family10100::~ZelProductInfo_DVR_Family10100() = default;

// 140000

ZelProductInfo_DVR_Family140000::ZelProductInfo_DVR_Family140000(u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily140000, oem, name)
{
}

ZelProductInfo_DVR_Family140000::ZelProductInfo_DVR_Family140000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(1, kFamily140000, oem, name)
{
    appendModelCode(model);
    block60000(*this);
    set(_remoteAccessableCaps, {1, 2}, 0);
    // Code 3 is kept but passed to replaceCodec with false, where block60000 inserted it with
    // true; other families swap code 3 for 2 instead.
    replaceCodec(_videoCodecInfo, 3, false);
    applyDeviceCounts(*this, DeviceCountsRow {16, 16, 1, 16, 16, 16});
    set(_remoteWatchCaps, 7, 1);
    set(_remoteSearchCaps, 4, 1);
    without300003And300004(*this, true, true);
    // Adds 2 search codes and 4 event codes on top of the block's sets, giving 16 search and 28
    // event codes after the strip.
    insert(_remoteSearchCaps._searchCodes, {102, 203});
    insert(_eventCaps._eventCodes, {102, 103, 203, 204});
    textInSearch(*this, 2);
}

ZelProductInfo_DVR_Family140000::~ZelProductInfo_DVR_Family140000() = default;

// 270000

ZelProductInfo_NVR_Family270000::ZelProductInfo_NVR_Family270000(u32 oem, const ZelString& name)
    : ZelProductInfo_NVR(1, kFamily270000, oem, name)
{
}

ZelProductInfo_NVR_Family270000::ZelProductInfo_NVR_Family270000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_NVR(1, kFamily270000, oem, name)
{
    // The whole record comes from block270000 with the record's OEM.
    appendModelCode(model);
    block270000(*this, oem);
}

ZelProductInfo_NVR_Family270000::~ZelProductInfo_NVR_Family270000() = default;

// 240000

ZelProductInfo_NVR_Family240000::ZelProductInfo_NVR_Family240000(u32 oem, const ZelString& name)
    : ZelProductInfo_NVR(1, kFamily240000, oem, name)
{
}

ZelProductInfo_NVR_Family240000::ZelProductInfo_NVR_Family240000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_NVR(1, kFamily240000, oem, name)
{
    appendModelCode(model);
    block270000(*this, oem);
    // Turns accessable tag 14 on and tags 8 and 13 off, the reverse of what block270000 wrote.
    flags(_remoteAccessableCaps, {14}, {8, 13});
    set(_remoteAccessableCaps, 15, 0);
    // OEM 140 turns tag 12 on and tag 11 off.
    if (oem == 140)
        flags(_remoteAccessableCaps, {12}, {11});
    set(_basicInfo, 3, 2);
    insertCodec(_videoCodecInfo, 1, false);
    insertCodec(_audioCodecInfo, 1);
    // ORs into the value block270000 wrote: for OEM 480, 933855 plus bits 20 and 21 gives 4079583.
    if (oem == 480)
        _remoteAccessCaps._tag7 |= (1u << 20) | (1u << 21);
    set(_remoteSearchCaps, 4, 1);
    // Both sets are reassigned, replacing block270000's lists: 23 search codes and 36 event codes.
    assign(_remoteSearchCaps._searchCodes,
        {1, 2, 3, 100, 104, 105, 201, 202, 203, 205, 206, 300, 100002, 200000, 200001, 200003, 300001, 300002,
            300003, 300004, 400000, 500000, 500001});
    set(_remoteClipCopyCaps, 5, 1);
    // Replaces block270000's text-in-search value 0 with 2.
    textInSearch(*this, 2);
    assign(_eventCaps._eventCodes,
        {1, 2, 3, 4, 100, 101, 104, 105, 200, 201, 202, 203, 204, 205, 206, 300, 301, 100000, 100001, 100002,
            100003, 200000, 200001, 200002, 200003, 200004, 200007, 300000, 300001, 300002, 300003, 300004,
            400000, 400001, 500000, 500001});
}

ZelProductInfo_NVR_Family240000::~ZelProductInfo_NVR_Family240000() = default;

// Each family row precedes its models. Rows marked true are models whose constructors take an
// audio flag, as 150001 to 150003 do; 60002's constructor takes none.
CatalogRows recorderFamily60000Rows()
{
    return {
        catalogRow<ZelProductInfo_DVR_Family10100>(2, 10100),
        catalogRow<ZelProductInfo_DVR_Model10101>(2, 10101),
        catalogRow<ZelProductInfo_DVR_Model10102>(2, 10102),
        catalogRow<ZelProductInfo_DVR_Model10103>(2, 10103),
        catalogRow<ZelProductInfo_DVR_Model10104>(2, 10104),
        catalogRow<ZelProductInfo_DVR_Family10200>(2, 10200),
        catalogRow<ZelProductInfo_DVR_Model10201>(2, 10201),
        catalogRow<ZelProductInfo_DVR_Model10202>(2, 10202),
        catalogRow<ZelProductInfo_DVR_Family60000>(2, 60000),
        catalogRow<ZelProductInfo_DVR_Model60001, true>(2, 60001),
        catalogRow<ZelProductInfo_DVR_Model60002>(2, 60002),
        catalogRow<ZelProductInfo_DVR_Model60003, true>(2, 60003),
        catalogRow<ZelProductInfo_DVR_Model60004, true>(2, 60004),
        catalogRow<ZelProductInfo_DVR_Model60005>(2, 60005),
        catalogRow<ZelProductInfo_DVR_Model60006>(2, 60006),
        catalogRow<ZelProductInfo_DVR_Model60007, true>(2, 60007),
        catalogRow<ZelProductInfo_DVR_Model60008, true>(2, 60008),
        catalogRow<ZelProductInfo_DVR_Model60009, true>(2, 60009),
        catalogRow<ZelProductInfo_DVR_Model60010, true>(2, 60010),
        catalogRow<ZelProductInfo_DVR_Model60011, true>(2, 60011),
        catalogRow<ZelProductInfo_DVR_Model60012, true>(2, 60012),
        catalogRow<ZelProductInfo_DVR_Model60013, true>(2, 60013),
        catalogRow<ZelProductInfo_DVR_Model60016, true>(2, 60016),
        catalogRow<ZelProductInfo_DVR_Family140000>(2, 140000),
        catalogRow<ZelProductInfo_DVR_Model140001>(2, 140001),
        catalogRow<ZelProductInfo_DVR_Family150000>(2, 150000),
        catalogRow<ZelProductInfo_DVR_Model150001, true>(2, 150001),
        catalogRow<ZelProductInfo_DVR_Model150002, true>(2, 150002),
        catalogRow<ZelProductInfo_DVR_Model150003, true>(2, 150003),
        catalogRow<ZelProductInfo_DVR_Family160000>(2, 160000),
        catalogRow<ZelProductInfo_DVR_Model160001>(2, 160001),
        catalogRow<ZelProductInfo_DVR_Model160002>(2, 160002),
        catalogRow<ZelProductInfo_NVR_Family240000>(2, 240000),
        catalogRow<ZelProductInfo_NVR_Model240001>(2, 240001),
        catalogRow<ZelProductInfo_NVR_Model240002>(2, 240002),
        catalogRow<ZelProductInfo_NVR_Model240003>(2, 240003),
        catalogRow<ZelProductInfo_NVR_Model240004>(2, 240004),
        catalogRow<ZelProductInfo_NVR_Model240005>(2, 240005),
        catalogRow<ZelProductInfo_NVR_Model240006>(2, 240006),
        catalogRow<ZelProductInfo_NVR_Model240007>(2, 240007),
        catalogRow<ZelProductInfo_NVR_Model240008>(2, 240008),
        catalogRow<ZelProductInfo_NVR_Family270000>(2, 270000),
        catalogRow<ZelProductInfo_NVR_Model270001>(2, 270001),
        catalogRow<ZelProductInfo_NVR_Model270002>(2, 270002),
    };
}

} // namespace Tavo
