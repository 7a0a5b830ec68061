/*
 * Builds the catalog descriptions of recorder family 90000 and its sub-families 91000, 91100,
 * 92000, 92100 and 93000, and of their models. A defaults constructor first runs the chain above
 * it, appends its model code and writes its level's block. A model constructor passes its own code
 * into that chain, then overwrites the result through a shared row function or its own settings.
 * The correctFamily functions adjust an already built product according to its model code, OEM and
 * software version. recorderFamily90000Rows lists every factory entry.
 */
#include "DeviceModel/Catalog/RecorderFamily90000.h"

namespace Tavo {

using namespace CatalogEdit;
using namespace RecorderFamiliesAEdit;

namespace {

// Only the top level passes this vendor; each sub-family passes kCatalogDefaults with its own code
// instead.
constexpr u32 kVendor = 1;

// The search codes block90000 assigns; lower levels and models start from this set.
const std::initializer_list<u32> kSearch90000 = {
    1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 300003, 400000};
// The full event set block90000 assigns, from which the models drop codes.
const std::initializer_list<u32> kEvents90000 = {1, 2, 3, 4, 100, 101, 201, 202, 203, 204, 300, 301, 100000,
    100001, 100002, 100003, 200000, 200001, 200002, 200003, 200004, 200005, 300000, 300001, 300002, 300003,
    300004, 300005, 300006, 300007, 400000, 400001};
// Assigned by block92000, and used again by correctFamily92000 to refill an empty search set of
// 92001.
const std::initializer_list<u32> kSearch92000
    = {100, 201, 202, 100002, 200000, 200001, 200003, 200005, 400000};
// The codes the models of 92000 and 92100 lack in their event set.
const std::initializer_list<u32> kEventsWithout92001
    = {1, 2, 3, 4, 203, 204, 300, 301, 300001, 300002, 300003, 300004};

// model: the code this level's defaults constructor was given (91000, 92000 or 93000 inside the
// sub-family chains), so only 90002 itself loses admin tag 1.
void block90000(ZelProductInfo_DVR& p, u32 model)
{
    // The first list of tags is set and the second is cleared, going by its use here and in
    // row90001.
    flags(p._remoteAccessableCaps, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, {9, 12, 13, 14});
    set(p._remoteAccessableCaps, {15, 16}, 0);
    set(p._characterSetCaps, 1, 0);
    set(p._basicInfo, 1, 1);
    set(p._basicInfo, 2, 0);
    insertCodec(p._videoCodecInfo, 4, false);
    // row92001 clears the audio codecs again, and 92101 keeps only this codec.
    insertCodec(p._audioCodecInfo, 5);
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, {5, 6}, 1);
    // row92001 and 92101 turn this tag back off.
    p._remotePtzCaps._tag1 = true;
    // 92101 keeps mode 4, while row92001 resets it to 0.
    p._remoteAudioCaps._mode = 4;
    set(p._remoteAdminCaps, 1, model == 90002 ? 0 : 1);
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {3, 4}, 1);
    set(p._remoteAdminCaps, {5, 6, 7, 8}, 0);
    set(p._remoteAdminCaps, 14, p.oem() == 200 ? 1 : 0);
    set(p._remoteWatchCaps, {1, 2, 3, 5, 6, 7, 8}, 0);
    set(p._remoteWatchCaps, 4, 1);
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, {1, 3}, 2);
    set(p._remoteSearchCaps, {2, 4}, 0);
    set(p._remoteSearchCaps, {5, 6}, 1);
    // assign replaces the whole set, so a later assign in block91000, block91100 or block92000
    // discards these codes rather than adding to them.
    assign(p._remoteSearchCaps._searchCodes, kSearch90000);
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 4, 5, 7}, {6, 8, 9});
    set(p._remoteArchiveCaps, 1, 2);
    // Each row and model below edits this set by dropping or inserting codes, so its contents are
    // what they start from.
    assign(p._eventCaps._eventCodes, kEvents90000);
}

// Writes access tag 7 as 131039, the same value row90001 writes and correctFamily90000 and 91000
// pass to raise. It also resets admin tag 14, which block90000 sets to 1 for OEM 200.
void block91000(ZelProductInfo_DVR& p)
{
    set(p._remoteAccessCaps, 7, 131039);
    // Compared with kSearch90000, this list drops 300003 and adds 300008, 300009, 300011 and the
    // three 1210000000 codes.
    assign(p._remoteSearchCaps._searchCodes,
        {1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 300008,
            300009, 300011, 400000, 1210000000, 1210000001, 1210000002});
    set(p._remoteArchiveCaps, 1, 1);
    set(p._remoteAdminCaps, 14, 0);
}

// Sets admin tag 14 back to 1 for every OEM, over the 0 written by block91000.
void block91100(ZelProductInfo_DVR& p)
{
    dropCodes(p._eventCaps._eventCodes, {203, 204});
    set(p._remoteAdminCaps, 14, 1);
    // Holds the 91000 search list without 1, 2, 3 and 203, so search and events both lose 203.
    assign(p._remoteSearchCaps._searchCodes,
        {100, 201, 202, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 300008, 300009, 300011,
            400000, 1210000000, 1210000001, 1210000002});
}

// Replaces the search set with kSearch92000 and leaves the event set as block90000 wrote it.
void block92000(ZelProductInfo_DVR& p)
{
    assign(p._remoteSearchCaps._searchCodes, kSearch92000);
    set(p._remoteArchiveCaps, 1, 1);
}

// Access tag 7 differs only for OEM 480.
void block93000(ZelProductInfo_DVR& p)
{
    set(p._remoteAccessCaps, 7, p.oem() == 480 ? 3669983 : 524255);
    set(p._remoteAdminCaps, 15, 6);
    set(p._remoteAdminCaps, 5, 1);
    set(p._remoteAdminCaps, 14, 0);
    // The same two codes leave the search set and the event set, so the two sets stay in step.
    dropCodes(p._remoteSearchCaps._searchCodes, {300003, 300004});
    dropCodes(p._eventCaps._eventCodes, {300003, 300004});
}

// Rows shared by 90001 and 90003.
void row90001(ZelProductInfo_DVR& p)
{
    // The six counts go to setCounts unchanged. 90001 and 90003 share them.
    setCounts(p, {4, 4, 1, 4, 1, 4});
    set(p._remoteAccessableCaps, 8, 0);
    set(p._remoteAccessCaps, 7, 131039);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 0);
    set(p._remoteClipCopyCaps, 6, 1);
}

// Used by 91001 and 91002. The event edits follow the search codes of block91000.
void row91001(ZelProductInfo_DVR& p)
{
    setCounts(p, {4, 1, 1, 4, 1, 4});
    set(p._remoteAccessableCaps, 8, 0);
    set(p._remoteAccessCaps, 5, 10);
    set(p._remoteWatchCaps, 2, 1);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 0);
    // The event codes 300003 and 300004 give way to the newer codes that block91000 put into the
    // search set.
    dropCodes(p._eventCaps._eventCodes, {300003, 300004});
    insert(p._eventCaps._eventCodes, {300008, 300009, 300011, 1210000000, 1210000001, 1210000002});
}

// Turns off what block90000 enabled: audio codecs, PTZ tag, audio mode and admin tag 1. It also
// drops the codes in kEventsWithout92001.
void row92001(ZelProductInfo_DVR& p)
{
    setCounts(p, {4, 0, 0, 0, 0, 0});
    set(p._remoteAccessableCaps, 8, 0);
    // OEM 360 gets tags 15 and 16, while OEMs 3 and 22 get only 16.
    if (p.oem() == 360)
        set(p._remoteAccessableCaps, {15, 16}, 1);
    if (p.oem() == 3 || p.oem() == 22)
        set(p._remoteAccessableCaps, 16, 1);
    // Leaves no audio codec, including codec 5, which block90000 inserted.
    p._audioCodecInfo._codecs.clear();
    set(p._remoteAccessCaps, 2, 3);
    set(p._remoteAccessCaps, {5, 6}, 0);
    set(p._remoteAccessCaps, 7, 15455);
    p._remotePtzCaps._tag1 = false;
    p._remoteAudioCaps._mode = 0;
    set(p._remoteAdminCaps, 1, 0);
    set(p._remoteSearchCaps, 3, 1);
    set(p._remoteSearchCaps, 6, 0);
    set(p._remoteClipCopyCaps, 5, 0);
    set(p._textInSearchCaps, {1, 2, 3}, 0);
    // Cuts the event set down to what 92001 and 92002 report. 92101 applies the same list.
    dropCodes(p._eventCaps._eventCodes, kEventsWithout92001);
}

// Rows shared by 93001 to 93003.
void row93001(ZelProductInfo_DVR& p, const Counts& counts)
{
    // Used by 93001 to 93003, which differ only in counts. 93003 then clears tags 15 and 16 again.
    setCounts(p, counts);
    set(p._remoteAccessableCaps, 8, 0);
    set(p._remoteAccessableCaps, {15, 16}, 1);
    set(p._remoteAccessCaps, 5, 10);
    set(p._remoteWatchCaps, 2, 1);
    dropCodes(p._remoteSearchCaps._searchCodes, {203, 300});
    set(p._remoteClipCopyCaps, 5, 0);
    set(p._remoteClipCopyCaps, 6, 1);
    set(p._textInSearchCaps, {1, 2, 3}, 0);
    dropCodes(p._eventCaps._eventCodes, {203, 204, 300, 301});
}

// Rows shared by 93004 and 93005.
void row93004(ZelProductInfo_DVR& p, const Counts& counts, bool audio)
{
    // Used by 93004 and 93005. The audio flag picks which adjustment runs last, after every other
    // setting.
    setCounts(p, counts);
    set(p._remoteAccessableCaps, 8, 0);
    const u32 oem = p.oem();
    // OEM 360 gets both tags 15 and 16, OEM 440 only 15, and OEMs 3 and 22 only 16.
    if (oem == 360 || oem == 440)
        set(p._remoteAccessableCaps, 15, 1);
    if (oem == 3 || oem == 22 || oem == 360)
        set(p._remoteAccessableCaps, 16, 1);
    set(p._remoteClipCopyCaps, 6, 1);
    // Adds code 303 to the search set and codes 303 and 304 to the event set.
    insert(p._remoteSearchCaps._searchCodes, {303});
    insert(p._eventCaps._eventCodes, {303, 304});
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 0);
    if (audio)
        adjustWithAudio(p);
    else
        adjustNoAudio(p);
}

// Adds to the set without replacing it, so the corrections can build a set up in several
// conditional steps.
void fillSearch(std::set<u32>& search, std::initializer_list<u32> codes)
{
    insert(search, codes);
}

} // namespace

// ---- Corrections

void correctFamily90000(ZelProductInfo_DVR& p)
{
    // Runs for every product of this family, bare family code included, before the model filter
    // below.
    repairAudioCodec(p, {1}, 5);
    const u32 model = p.modelCode();
    // Only 90001 to 90003 get the remaining corrections.
    if (model != 90001 && model != 90002 && model != 90003)
        return;
    // 90003 skips the admin and text-in repairs.
    if (model == 90001 || model == 90002) {
        repairAdmin(p);
        repairTextIn(p);
    }
    auto& search = p._remoteSearchCaps._searchCodes;
    // An empty search set is rebuilt in three steps. For 90002 the middle step is skipped, which
    // leaves 14 codes instead of 18. Those are the same four codes the 90002 constructor drops.
    if (search.empty()) {
        fillSearch(search, {1, 2, 100, 201, 202});
        if (model != 90002)
            fillSearch(search, {203, 300, 300001, 300002});
        fillSearch(search, {400000, 3, 100002, 200000, 200001, 200003, 200005, 300003, 300004});
    } else {
        // A non-empty set keeps its codes except 300004.
        dropCodes(search, {300004});
    }
    // Passes 131039, the access tag 7 that row90001 writes.
    raise(p._remoteAccessCaps, 7, 131039);
}

void correctFamily91000(ZelProductInfo_DVR& p)
{
    const u32 model = p.modelCode();
    // Only 91001 and 91002 get these corrections.
    if (model != 91001 && model != 91002)
        return;
    repairAdmin(p);
    repairTextIn(p);
    if (p.oem() == 200)
        dropCodes(p._eventCaps._eventCodes, {300003, 300004});
    auto& search = p._remoteSearchCaps._searchCodes;
    // The refill list holds 21 codes: the 22 of block91000 without 300011.
    if (search.empty())
        fillSearch(search,
            {1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 300008,
                300009, 400000, 1210000000, 1210000001, 1210000002});
    raise(p._remoteAccessCaps, 7, 131039);
}

void correctFamily91100(ZelProductInfo_DVR& p)
{
    // Passes 98015, the value the 91101 constructor writes for access tag 7.
    if (p.modelCode() == 91101)
        raise(p._remoteAccessCaps, 7, 98015);
}

void correctFamily92000(ZelProductInfo_DVR& p)
{
    const u32 model = p.modelCode();
    if (model == 92001) {
        // For software 1.0.0 only. An access tag 2 of 10, block90000's value, becomes 3,
        // row92001's value. Any other value stays.
        if (swIs(p, u"1.0.0")) {
            raise(p._remoteAccessableCaps, 5, 1);
            raise(p._remoteAccessableCaps, 6, 1);
            raise(p._remoteAccessableCaps, 7, 1);
            if (tag(p._remoteAccessCaps, 2) == 10)
                set(p._remoteAccessCaps, 2, 3);
        }
        // An empty search set is refilled with the same kSearch92000 that block92000 assigns.
        if (p._remoteSearchCaps._searchCodes.empty())
            fillSearch(p._remoteSearchCaps._searchCodes, kSearch92000);
    }
    // Matches the OEM 360 branch of row92001, which sets tag 15.
    if ((model == 92001 || model == 92002) && p.oem() == 360)
        raise(p._remoteAccessableCaps, 15, 1);
}

void correctFamily92100(ZelProductInfo_DVR& p)
{
    // Matches the OEMs for which the 92101 constructor sets tags 15 and 16.
    if (p.modelCode() == 92101 && (p.oem() == 360 || p.oem() == 240)) {
        raise(p._remoteAccessableCaps, 15, 1);
        raise(p._remoteAccessableCaps, 16, 1);
    }
}

void correctFamily93000(ZelProductInfo_DVR& p)
{
    const u32 model = p.modelCode();
    // The range is inclusive, so 93006 and 93007 get only the OEM 360 step below, and even that
    // applies just to 93004 and 93005.
    if (model >= 93001 && model <= 93005) {
        if (swIs(p, u"1.0.0") && tag(p._remoteWatchCaps, 3) != 0)
            set(p._remoteWatchCaps, 3, 0);
        repairAdmin(p);
        repairTextIn(p);
        auto& search = p._remoteSearchCaps._searchCodes;
        // The refill follows the event set. 93001 dropped events 203 and 300 in row93001, so its
        // search gains neither. 93004 keeps both, so both are added.
        if (search.empty()) {
            const auto& events = p._eventCaps._eventCodes;
            fillSearch(search, {1, 2, 100, 201, 202});
            if (holds(events, 203))
                fillSearch(search, {203});
            if (holds(events, 300))
                fillSearch(search, {300});
            fillSearch(search, {300001, 300002, 400000, 3, 100002, 200000, 200001, 200003, 200005});
        }
    }
    if ((model == 93004 || model == 93005) && p.oem() == 360)
        raise(p._remoteAccessableCaps, 15, 1);
}

// ---- Families

ZelProductInfo_DVR_Family90000::ZelProductInfo_DVR_Family90000(u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 90000, oem, name)
{
}

// The model code comes from the level below: 91000 in the 91000 chain, 90001 for that model.
// block90000 compares it with 90002.
ZelProductInfo_DVR_Family90000::ZelProductInfo_DVR_Family90000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 90000, oem, name)
{
    appendModelCode(model);
    block90000(*this, model);
}

ZelProductInfo_DVR_Family90000::~ZelProductInfo_DVR_Family90000() = default;

// A bare 91000 object goes through the parent's defaults with code 91000 but writes no block91000,
// so it carries only the 90000 block.
ZelProductInfo_DVR_Family91000::ZelProductInfo_DVR_Family91000(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 91000, oem, name)
{
}

// Runs under a model or a lower sub-family. The parent block runs first, then block91000
// overwrites part of it.
ZelProductInfo_DVR_Family91000::ZelProductInfo_DVR_Family91000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 91000, oem, name)
{
    appendModelCode(model);
    block91000(*this);
}

ZelProductInfo_DVR_Family91000::~ZelProductInfo_DVR_Family91000() = default;

ZelProductInfo_DVR_Family91100::ZelProductInfo_DVR_Family91100(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 91100, oem, name)
{
}

// block91100 runs after the blocks of the levels above and overwrites their admin tag 14 and
// search set.
ZelProductInfo_DVR_Family91100::ZelProductInfo_DVR_Family91100(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 91100, oem, name)
{
    appendModelCode(model);
    block91100(*this);
}

ZelProductInfo_DVR_Family91100::~ZelProductInfo_DVR_Family91100() = default;

ZelProductInfo_DVR_Family92000::ZelProductInfo_DVR_Family92000(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 92000, oem, name)
{
}

ZelProductInfo_DVR_Family92000::ZelProductInfo_DVR_Family92000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 92000, oem, name)
{
    appendModelCode(model);
    block92000(*this);
}

ZelProductInfo_DVR_Family92000::~ZelProductInfo_DVR_Family92000() = default;

ZelProductInfo_DVR_Family92100::ZelProductInfo_DVR_Family92100(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 92100, oem, name)
{
}

// Block 92100 is Block 92000 under the code 92100.
ZelProductInfo_DVR_Family92100::ZelProductInfo_DVR_Family92100(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 92100, oem, name)
{
    appendModelCode(model);
}

ZelProductInfo_DVR_Family92100::~ZelProductInfo_DVR_Family92100() = default;

ZelProductInfo_DVR_Family93000::ZelProductInfo_DVR_Family93000(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 93000, oem, name)
{
}

// block93000 depends on the OEM for access tag 7, so the OEM must be set before this body runs.
ZelProductInfo_DVR_Family93000::ZelProductInfo_DVR_Family93000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 93000, oem, name)
{
    appendModelCode(model);
    block93000(*this);
}

ZelProductInfo_DVR_Family93000::~ZelProductInfo_DVR_Family93000() = default;

// ---- Models

ZelProductInfo_DVR_Model90001::ZelProductInfo_DVR_Model90001(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 90001, oem, name)
{
    // The row comes first so that the audio adjustment can override it.
    row90001(*this);
    // Returning early means a 90001 without audio never gets code 300011, even for OEM 200.
    if (!audio) {
        adjustNoAudio(*this);
        return;
    }
    adjustWithAudio(*this);
    // OEM 200 with audio gets code 300011 in both the search and the event set.
    if (oem == 200) {
        insert(_remoteSearchCaps._searchCodes, {300011});
        insert(_eventCaps._eventCodes, {300011});
    }
}

ZelProductInfo_DVR_Model90002::ZelProductInfo_DVR_Model90002(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 90002, oem, name)
{
    // 90002 uses no shared row. Its admin tag 1 is already 0 from block90000.
    setCounts(*this, {4, 0, 0, 4, 1, 0});
    set(_remoteAccessCaps, 2, 2);
    set(_remoteAccessCaps, 7, 64991);
    set(_remoteSearchCaps, 3, 1);
    // The search and event sets lose 203, 300, 300001 and 300002 together. The event set also
    // loses 204 and 301.
    dropCodes(_remoteSearchCaps._searchCodes, {203, 300, 300001, 300002});
    set(_remoteClipCopyCaps, 5, 0);
    set(_remoteClipCopyCaps, 6, 1);
    set(_textInSearchCaps, {1, 2, 3}, 0);
    dropCodes(_eventCaps._eventCodes, {203, 204, 300, 301, 300001, 300002});
    // With audio no adjustment runs, unlike 90001 and 90003.
    if (!audio)
        adjustNoAudio(*this);
}

ZelProductInfo_DVR_Model90003::ZelProductInfo_DVR_Model90003(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 90003, oem, name)
{
    // The same row as 90001, without the OEM 200 extra codes.
    row90001(*this);
    if (audio)
        adjustWithAudio(*this);
    else
        adjustNoAudio(*this);
}

ZelProductInfo_DVR_Model91001::ZelProductInfo_DVR_Model91001(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 91001, oem, name)
{
    row91001(*this);
}

ZelProductInfo_DVR_Model91002::ZelProductInfo_DVR_Model91002(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 91002, oem, name)
{
    // Differs from 91001 only in admin tag 14.
    row91001(*this);
    set(_remoteAdminCaps, 14, 1);
}

ZelProductInfo_DVR_Model91101::ZelProductInfo_DVR_Model91101(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 91101, oem, name)
{
    setCounts(*this, {4, 1, 1, 0, 0, 4});
    set(_remoteAccessCaps, 7, 98015);
    set(_textInSearchCaps, 1, 2);
    set(_textInSearchCaps, {2, 3}, 0);
    // Drops events 1 to 4, unlike row91001, and swaps 300003/300004 for the newer codes.
    dropCodes(_eventCaps._eventCodes, {1, 2, 3, 4, 300003, 300004});
    insert(_eventCaps._eventCodes, {300008, 300009, 300011, 1210000000, 1210000001, 1210000002});
}

ZelProductInfo_DVR_Model92001::ZelProductInfo_DVR_Model92001(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 92001, oem, name)
{
    row92001(*this);
}

ZelProductInfo_DVR_Model92002::ZelProductInfo_DVR_Model92002(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 92002, oem, name)
{
    row92001(*this);
    // Only OEM 500 gets three extra event codes.
    if (oem == 500)
        insert(_eventCaps._eventCodes, {300012, 300013, 300014});
}

ZelProductInfo_DVR_Model92101::ZelProductInfo_DVR_Model92101(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 92101, oem, name)
{
    // Restates much of row92001 but keeps audio. Codec 5 is reinserted after the clear, and audio
    // mode stays 4.
    setCounts(*this, {4, 4, 1, 0, 0, 0});
    set(_remoteAccessableCaps, 8, 0);
    if (oem == 360 || oem == 240)
        set(_remoteAccessableCaps, {15, 16}, 1);
    _audioCodecInfo._codecs.clear();
    insertCodec(_audioCodecInfo, 5);
    set(_remoteAccessCaps, 2, 10);
    set(_remoteAccessCaps, {5, 6}, 1);
    set(_remoteAccessCaps, 7, 15455);
    _remotePtzCaps._tag1 = false;
    _remoteAudioCaps._mode = 4;
    set(_remoteAdminCaps, 1, 0);
    set(_remoteWatchCaps, 2, 1);
    set(_remoteSearchCaps, 3, 2);
    set(_remoteSearchCaps, 6, 1);
    set(_remoteClipCopyCaps, 5, 0);
    set(_textInSearchCaps, {1, 2, 3}, 0);
    dropCodes(_eventCaps._eventCodes, kEventsWithout92001);
    // Without audio, watch tag 2 also returns to 0 after the adjustment.
    if (!audio) {
        adjustNoAudio(*this);
        set(_remoteWatchCaps, 2, 0);
    }
}

ZelProductInfo_DVR_Model93001::ZelProductInfo_DVR_Model93001(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 93001, oem, name)
{
    row93001(*this, {4, 4, 1, 4, 1, 0});
}

ZelProductInfo_DVR_Model93002::ZelProductInfo_DVR_Model93002(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 93002, oem, name)
{
    row93001(*this, {8, 8, 1, 8, 1, 0});
}

ZelProductInfo_DVR_Model93003::ZelProductInfo_DVR_Model93003(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 93003, oem, name)
{
    // row93001 set tags 15 and 16 to 1. 93003 clears them again and also clears two access bits.
    row93001(*this, {4, 1, 1, 4, 1, 0});
    set(_remoteAccessableCaps, {15, 16}, 0);
    clearAccessBits(*this, kAccessBit9 | kAccessBit16);
}

ZelProductInfo_DVR_Model93004::ZelProductInfo_DVR_Model93004(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 93004, oem, name)
{
    row93004(*this, {4, 4, 1, 4, 1, 4}, audio);
}

ZelProductInfo_DVR_Model93005::ZelProductInfo_DVR_Model93005(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 93005, oem, name)
{
    row93004(*this, {8, 4, 1, 8, 1, 8}, audio);
}

ZelProductInfo_DVR_Model93006::ZelProductInfo_DVR_Model93006(u32 oem, const ZelString& name)
    : CatalogCopy(kCatalogDefaults, 93006, oem, name)
{
    setCounts(*this, {4, 1, 1, 4, 1, 4});
    // Like 93003, 93006 clears access bits 9 and 16. It uses no shared row.
    clearAccessBits(*this, kAccessBit9 | kAccessBit16);
    set(_remoteAccessableCaps, 8, 0);
    set(_remoteAccessCaps, 5, 10);
    set(_remoteAdminCaps, 11, 1);
    set(_remoteWatchCaps, 2, 1);
    set(_remoteSearchCaps, 3, 1);
    // Search code 303 replaces 203, and events 303 and 304 replace 203 and 204.
    dropCodes(_remoteSearchCaps._searchCodes, {203});
    insert(_remoteSearchCaps._searchCodes, {303});
    set(_textInSearchCaps, 1, 2);
    set(_textInSearchCaps, {2, 3}, 0);
    insert(_eventCaps._eventCodes, {303, 304});
    dropCodes(_eventCaps._eventCodes, {203, 204});
}

ZelProductInfo_DVR_Model93007::ZelProductInfo_DVR_Model93007(u32 oem, const ZelString& name, bool audio)
    : CatalogCopy(kCatalogDefaults, 93007, oem, name)
{
    setCounts(*this, {4, 1, 1, 4, 1, 0});
    clearAccessBits(*this, kAccessBit9 | kAccessBit16);
    set(_remoteAccessableCaps, 8, 0);
    set(_remoteSearchCaps, 3, oem == 200 ? 2 : 1);
    dropCodes(_remoteSearchCaps._searchCodes, {203, 300});
    set(_remoteClipCopyCaps, 5, 0);
    set(_textInSearchCaps, {1, 2, 3}, 0);
    dropCodes(_eventCaps._eventCodes, {203, 204, 300, 301});
    // Unlike 90001, the OEM 200 codes are added whatever the audio flag, and before the adjustment
    // runs.
    if (oem == 200) {
        insert(_remoteSearchCaps._searchCodes, {300011});
        insert(_eventCaps._eventCodes, {300011});
    }
    if (audio)
        adjustWithAudio(*this);
    else
        adjustNoAudio(*this);
}

// Returns 22 rows, all with first argument 2. The bool template argument appears only on rows
// whose constructor takes an audio flag, and is true for each of them except 90002.
CatalogRows recorderFamily90000Rows()
{
    return {
        catalogRow<ZelProductInfo_DVR_Family90000>(2, 90000),
        catalogRow<ZelProductInfo_DVR_Model90001, true>(2, 90001),
        catalogRow<ZelProductInfo_DVR_Model90002, false>(2, 90002),
        catalogRow<ZelProductInfo_DVR_Model90003, true>(2, 90003),
        catalogRow<ZelProductInfo_DVR_Family91000>(2, 91000),
        catalogRow<ZelProductInfo_DVR_Model91001>(2, 91001),
        catalogRow<ZelProductInfo_DVR_Model91002>(2, 91002),
        catalogRow<ZelProductInfo_DVR_Family91100>(2, 91100),
        catalogRow<ZelProductInfo_DVR_Model91101>(2, 91101),
        catalogRow<ZelProductInfo_DVR_Family92000>(2, 92000),
        catalogRow<ZelProductInfo_DVR_Model92001>(2, 92001),
        catalogRow<ZelProductInfo_DVR_Model92002>(2, 92002),
        catalogRow<ZelProductInfo_DVR_Family92100>(2, 92100),
        catalogRow<ZelProductInfo_DVR_Model92101, true>(2, 92101),
        catalogRow<ZelProductInfo_DVR_Family93000>(2, 93000),
        catalogRow<ZelProductInfo_DVR_Model93001>(2, 93001),
        catalogRow<ZelProductInfo_DVR_Model93002>(2, 93002),
        catalogRow<ZelProductInfo_DVR_Model93003>(2, 93003),
        catalogRow<ZelProductInfo_DVR_Model93004, true>(2, 93004),
        catalogRow<ZelProductInfo_DVR_Model93005, true>(2, 93005),
        catalogRow<ZelProductInfo_DVR_Model93006>(2, 93006),
        catalogRow<ZelProductInfo_DVR_Model93007, true>(2, 93007),
    };
}

} // namespace Tavo
