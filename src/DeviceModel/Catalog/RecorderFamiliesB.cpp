/*
 * Builds the default capability records of recorder families 190000, 200000, 202000, 203000 and
 * 204000 and of hybrid families 201000 and 280000. Each defaults constructor first appends the
 * model code, then runs one block, and after that makes its OEM edits. Every block starts from
 * block200000 and overwrites parts of it, so the later write wins. block203000 serves both 203000
 * and 204000. Differences per model arrive through the applyModelRow overloads.
 * recorderFamilyRowsB then joins this group's factory rows with two other row lists.
 */
#include "DeviceModel/Catalog/RecorderFamiliesB.h"

#include "DeviceModel/Catalog/RecorderFamilies60000.h"
#include "DeviceModel/Catalog/VideoServerFamilies.h"

namespace Tavo {

using namespace CatalogEdit;

namespace {

// Family codes that go to the base constructors; the model rows in recorderFamilyRowsB repeat the
// same numbers as literals.
constexpr u32 kFamily200000 = 200000;
constexpr u32 kFamily202000 = 202000;
constexpr u32 kFamily203000 = 203000;
constexpr u32 kFamily204000 = 204000;
constexpr u32 kFamily201000 = 201000;
constexpr u32 kFamily190000 = 190000;
constexpr u32 kFamily280000 = 280000;

// Block 200000 as written for an OEM code other than 0, 200 and 390; the neighbouring families
// start from it and then apply their own differences and their own OEM rules only.
void block200000(ZelProductInfo_VideoServer& p)
{
    // The two lists get opposite values. Tags 3 and 4 sit in the second list, and block203000 and
    // family 202000 reset them with a plain set. Tag 8, from the first list, is the one
    // withoutAudio200000 clears.
    flags(p._remoteAccessableCaps, {2, 6, 7, 8, 10, 11}, {1, 3, 4, 5, 9, 12, 13, 14});
    set(p._characterSetCaps, 1, 0);
    set(p._basicInfo, {1, 2}, 0);
    // Codecs are inserted, not assigned. Families that need other codecs either clear the set
    // first (202000, 280000) or insert beside these (201000, and 200000 at OEM 0).
    insertCodec(p._videoCodecInfo, 3, true);
    insertCodec(p._audioCodecInfo, 1);
    set(p._remoteAccessCaps, 1, 0);
    set(p._remoteAccessCaps, 2, 16);
    set(p._remoteAccessCaps, 3, 10);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, {5, 6}, 10);
    // PTZ tag 1 and audio mode 4 are the values block190000 turns back off. Audio mode alone is
    // toggled by withoutAudio200000 and WithAudio200000.
    p._remotePtzCaps._tag1 = true;
    p._remoteAudioCaps._mode = 4;
    set(p._remoteAdminCaps, {1, 4, 5, 6, 7, 8}, 0);
    set(p._remoteAdminCaps, 2, 3);
    set(p._remoteAdminCaps, 3, 1);
    set(p._remoteAdminCaps, 15, 4);
    set(p._remoteWatchCaps, {1, 2, 3, 5, 6, 8}, 0);
    set(p._remoteWatchCaps, 4, 1);
    set(p._remoteWatchCaps, 7, 2);
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, 1, 1);
    set(p._remoteSearchCaps, 2, 2);
    set(p._remoteSearchCaps, 3, 3);
    // Search tag 4 is left here as flags writes it; correctSearchFlag200000 handles that tag again
    // for the correcting families.
    flags(p._remoteSearchCaps, {4, 6}, {5});
    // Six search codes. block203000 removes 102, and AddedEventCode {102} adds it back for models
    // 203001 and 204001.
    insert(p._remoteSearchCaps._searchCodes, {1, 100, 102, 201, 202, 300});
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 5, 7}, {4, 6, 8, 9});
    set(p._textInSearchCaps, 1, 1);
    set(p._textInSearchCaps, {2, 3}, 0);
    set(p._remoteArchiveCaps, 1, 1);
    set(p._recordDbCaps, 1, 1);
    // The event set is the search set plus 200003 and 300010. 300010 is removed only at OEM 200,
    // by dropEvent300010AtOem200.
    insert(p._eventCaps._eventCodes, {1, 100, 102, 201, 202, 300, 200003, 300010});
}

// Undoes the three audio writes of block200000 (Accessable 8, Access 5 and 6, audio mode). The
// audio codec set and the device counts are left as they are.
void withoutAudio200000(ZelProductInfo_VideoServer& p)
{
    set(p._remoteAccessableCaps, 8, 0);
    set(p._remoteAccessCaps, {5, 6}, 0);
    p._remoteAudioCaps._mode = 0;
}

// Only the event set is touched, since none of these blocks put 300010 in the search set.
void dropEvent300010AtOem200(ZelProductInfo_VideoServer& p, u32 oem)
{
    if (oem == 200)
        p._eventCaps._eventCodes.erase(300010);
}

// Both sets are std::set<u32>, so a code already present is not duplicated. For example, adding
// 120 to block200000's six search codes gives seven.
void addToBothSets(ZelProductInfo_VideoServer& p, u32 code)
{
    p._remoteSearchCaps._searchCodes.insert(code);
    p._eventCaps._eventCodes.insert(code);
}

// Block 203000; 204000 is the same with Accessable tags 3 and 4 left false.
void block203000(ZelProductInfo_VideoServer& p, bool accessable3And4)
{
    // Trace for model 203001: this block clears audio and removes 102. The model's WithAudio200000
    // {true} and AddedEventCode {102} put both back, so its audio values and code sets match
    // block200000 again. Only the Accessable 3 and 4 argument separates it from 204001.
    block200000(p);
    set(p._remoteAccessableCaps, {3, 4}, accessable3And4 ? 1 : 0);
    withoutAudio200000(p);
    // Code 102 leaves both sets together, so a search on it and an event of it stay paired.
    p._remoteSearchCaps._searchCodes.erase(102);
    p._eventCaps._eventCodes.erase(102);
}

void block190000(ZelProductInfo_VideoServer& p)
{
    // Block190000 is block200000 with most remote caps and both code sets overwritten afterwards.
    // Its writes must therefore come after this call.
    block200000(p);
    // Accessable 5 becomes true and 2, 8 and 10 become false. This is the reverse of what
    // block200000 did for those tags.
    flags(p._remoteAccessableCaps, {5}, {2, 8, 10});
    set(p._basicInfo, 1, 1);
    set(p._deviceCaps, 2, 2);
    set(p._deviceCaps, 3, 1);
    set(p._deviceCaps, 5, 2);
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, {4, 5, 6}, 0);
    // PTZ and audio are switched off, although block200000 set them on.
    p._remotePtzCaps._tag1 = false;
    p._remoteAudioCaps._mode = 0;
    set(p._remoteAdminCaps, 1, 1);
    set(p._remoteAdminCaps, 2, 2);
    // Tag 15 is not part of this block: the record's own default stands.
    set(p._remoteAdminCaps, 15, ZelProductInfoCaps::RemoteAdminCaps()._tag15);
    set(p._remoteWatchCaps, 5, 1);
    set(p._remoteWatchCaps, 7, 1);
    set(p._remoteSearchCaps, 1, 2);
    set(p._remoteSearchCaps, 2, 0);
    set(p._remoteSearchCaps, 3, 1);
    flags(p._remoteSearchCaps, {5, 6}, {4});
    // assign replaces block200000's six codes with these 15. correctDvrFamily190000 fills the same
    // 15 into models 190001 and 190002 when they are read with an empty set, so both lists must
    // change together.
    assign(p._remoteSearchCaps._searchCodes,
        {1, 2, 3, 100, 201, 202, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 400000});
    set(p._remoteClipCopyCaps, {4, 6}, 1);
    set(p._textInSearchCaps, 1, 0);
    // Twenty-five event codes replace the block200000 set. 300010 is not among them, which is why
    // Family190000 makes no OEM 200 drop.
    assign(p._eventCaps._eventCodes,
        {1, 2, 3, 4, 100, 101, 201, 202, 300, 301, 100000, 100001, 100002, 100003, 200000, 200001, 200002,
            200003, 200004, 200005, 300000, 300001, 300002, 400000, 400001});
}

// Block280000 takes a hybrid record but calls the video-server blocks on it, then overwrites
// codecs, relay values and both code sets.
void block280000(ZelProductInfo_HybridDVR& p)
{
    block200000(p);
    // Tags 1, 3, 4 and 5 are switched on and tag 8 off, the opposite of block200000 for those
    // tags.
    flags(p._remoteAccessableCaps, {1, 3, 4, 5}, {8});
    set(p._remoteAccessableCaps, 16, 1);
    set(p._characterSetCaps, 1, 1);
    set(p._basicInfo, 2, 1);
    // Clearing before each insert leaves exactly one codec per kind: video 4 and audio 5, with
    // none of block200000's codecs left.
    p._videoCodecInfo._codecs.clear();
    insertCodec(p._videoCodecInfo, 4, false);
    p._audioCodecInfo._codecs.clear();
    insertCodec(p._audioCodecInfo, 5);
    // Relay values are written with setValues rather than with the tag helpers used for the other
    // caps.
    p._hybridRelayCaps.setValues({0, 1});
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, {2, 3, 5}, 16);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, 6, 1);
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {4, 5}, 1);
    set(p._remoteAdminCaps, {11, 15}, 0);
    set(p._remoteWatchCaps, 2, 1);
    set(p._remoteWatchCaps, 7, 1);
    set(p._remoteSearchCaps, 1, 4);
    set(p._remoteSearchCaps, 2, 1);
    set(p._remoteSearchCaps, 3, 2);
    // The search set is replaced whole. It is block200000's six codes plus 120.
    assign(p._remoteSearchCaps._searchCodes, {1, 100, 102, 120, 201, 202, 300});
    set(p._textInSearchCaps, 1, 0);
    set(p._recordDbCaps, 1, 3);
    // 300010 stays in the event set here so that dropEvent300010AtOem200 in the 280000 constructor
    // can remove it at OEM 200.
    assign(p._eventCaps._eventCodes, {1, 100, 102, 120, 201, 202, 300, 200003, 300010});
}

} // namespace

void correctSearchFlag200000(ZelProductInfo_VideoServer& p)
{
    // Installed as the CatalogCorrected argument of families 200000 to 204000 and 201000, so every
    // product of those classes passes through it.
    raise(p._remoteSearchCaps, 4, 1);
}

void correctDvrFamily190000(ZelProductInfo_DVR& p)
{
    const u32 model = p.modelCode();
    // Only an empty set is filled. A non-empty set read for these models is kept as it is, even
    // when it differs from block190000's list. Family 190000 itself and any other model code are
    // left alone.
    if ((model == 190001 || model == 190002) && p._remoteSearchCaps._searchCodes.empty())
        insert(p._remoteSearchCaps._searchCodes,
            {1, 2, 3, 100, 201, 202, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 400000});
}

// 200000

ZelProductInfo_DVR_Family200000::ZelProductInfo_DVR_Family200000(u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily200000, oem, name)
{
}

ZelProductInfo_DVR_Family200000::ZelProductInfo_DVR_Family200000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily200000, oem, name)
{
    // The model code goes on before the block runs. The OEM edits then override the block, and the
    // 300010 drop comes last.
    appendModelCode(model);
    block200000(*this);
    if (oem == 0) {
        // At OEM 0 the block's codecs 3 and 1 stay, and 4 and 7 are added beside them, giving two
        // codecs of each kind.
        insertCodec(_videoCodecInfo, 4, true);
        insertCodec(_audioCodecInfo, 7);
    }
    // OEM 390 loses the audio flags and audio mode, but its audio codecs stay.
    if (oem == 390)
        withoutAudio200000(*this);
    dropEvent300010AtOem200(*this, oem);
}

ZelProductInfo_DVR_Family200000::~ZelProductInfo_DVR_Family200000() = default;

void ZelProductInfo_DVR_Family200000::applyModelRow(AddedEventCode added)
{
    // Models 200001 and 200002 pass 120 here, so both their search set and their event set gain
    // it.
    addToBothSets(*this, added.code);
}

// 202000

ZelProductInfo_DVR_Family202000::ZelProductInfo_DVR_Family202000(u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily202000, oem, name)
{
}

ZelProductInfo_DVR_Family202000::ZelProductInfo_DVR_Family202000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily202000, oem, name)
{
    appendModelCode(model);
    block200000(*this);
    set(_remoteAccessableCaps, {3, 4}, 1);
    // Both codec sets are cleared, so family 202000 carries only video 4 and audio 7.
    _videoCodecInfo._codecs.clear();
    insertCodec(_videoCodecInfo, 4, false);
    _audioCodecInfo._codecs.clear();
    insertCodec(_audioCodecInfo, 7);
    // This must follow the set of tags 3 and 4 above, which it reverses at OEM 390.
    if (oem == 390) {
        set(_remoteAccessableCaps, {3, 4}, 0);
        withoutAudio200000(*this);
    }
    // OEM 460 also drops Accessable 10, which block200000 had switched on.
    if (oem == 460)
        set(_remoteAccessableCaps, {3, 4, 10}, 0);
    // At OEM 200 this family gains Accessable 15, and the call below also removes event 300010.
    if (oem == 200)
        set(_remoteAccessableCaps, 15, 1);
    dropEvent300010AtOem200(*this, oem);
}

ZelProductInfo_DVR_Family202000::~ZelProductInfo_DVR_Family202000() = default;

void ZelProductInfo_DVR_Family202000::applyModelRow(AddedEventCode added)
{
    addToBothSets(*this, added.code);
}

// 203000

ZelProductInfo_DVR_Family203000::ZelProductInfo_DVR_Family203000(u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily203000, oem, name)
{
}

ZelProductInfo_DVR_Family203000::ZelProductInfo_DVR_Family203000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily203000, oem, name)
{
    appendModelCode(model);
    // Passing true keeps Accessable 3 and 4 on; this argument is the only difference between
    // 203000 and 204000.
    block203000(*this, true);
    dropEvent300010AtOem200(*this, oem);
}

ZelProductInfo_DVR_Family203000::~ZelProductInfo_DVR_Family203000() = default;

void ZelProductInfo_DVR_Family203000::applyModelRow(AddedEventCode added)
{
    addToBothSets(*this, added.code);
}

// Rewrites the three values withoutAudio200000 clears. When on is true it writes Accessable 8
// true, Access 5 and 6 as 10, and mode 4; when false it writes false, 0 and 0.
void ZelProductInfo_DVR_Family203000::applyModelRow(WithAudio200000 audio)
{
    set(_remoteAccessableCaps, 8, audio.on);
    set(_remoteAccessCaps, {5, 6}, audio.on ? 10 : 0);
    _remoteAudioCaps._mode = audio.on ? 4 : 0;
}

// 204000

ZelProductInfo_DVR_Family204000::ZelProductInfo_DVR_Family204000(u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily204000, oem, name)
{
}

ZelProductInfo_DVR_Family204000::ZelProductInfo_DVR_Family204000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily204000, oem, name)
{
    appendModelCode(model);
    // Passing false leaves Accessable 3 and 4 switched off.
    block203000(*this, false);
    dropEvent300010AtOem200(*this, oem);
}

ZelProductInfo_DVR_Family204000::~ZelProductInfo_DVR_Family204000() = default;

void ZelProductInfo_DVR_Family204000::applyModelRow(AddedEventCode added)
{
    addToBothSets(*this, added.code);
}

// Same audio switch as the 203000 overload, because both families start from block203000's
// no-audio state.
void ZelProductInfo_DVR_Family204000::applyModelRow(WithAudio200000 audio)
{
    set(_remoteAccessableCaps, 8, audio.on);
    set(_remoteAccessCaps, {5, 6}, audio.on ? 10 : 0);
    _remoteAudioCaps._mode = audio.on ? 4 : 0;
}

// 201000

ZelProductInfo_HybridDVR_Family201000::ZelProductInfo_HybridDVR_Family201000(u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily201000, oem, name)
{
}

ZelProductInfo_HybridDVR_Family201000::ZelProductInfo_HybridDVR_Family201000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily201000, oem, name)
{
    appendModelCode(model);
    block200000(*this);
    set(_remoteAccessableCaps, {3, 4}, 1);
    set(_basicInfo, 2, 1);
    // Video codec 4 is added beside block200000's codec 3, while audio is replaced by codec 7
    // alone.
    insertCodec(_videoCodecInfo, 4, true);
    _audioCodecInfo._codecs.clear();
    insertCodec(_audioCodecInfo, 7);
    // Code 120 is added at family level, which is why Model201001 carries no AddedEventCode row.
    addToBothSets(*this, 120);
    dropEvent300010AtOem200(*this, oem);
}

ZelProductInfo_HybridDVR_Family201000::~ZelProductInfo_HybridDVR_Family201000() = default;

ZelProductInfo_HybridDVR_Model201001::ZelProductInfo_HybridDVR_Model201001(u32 oem, const ZelString& name)
    : CatalogModel(oem, name)
{
    // Model 201001's HybridDeviceRow has tag 3 = 16 and tag 11 true. At OEM 110 this body writes 0
    // and false instead. Because a constructor body runs only after its CatalogModel base is fully
    // built, these writes come after anything that base writes.
    if (oem == 110) {
        set(_hybridDeviceCaps, 3, 0);
        set(_hybridDeviceCaps, 11, 0);
    }
}

// 190000

ZelProductInfo_DVR_Family190000::ZelProductInfo_DVR_Family190000(u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily190000, oem, name)
{
}

ZelProductInfo_DVR_Family190000::ZelProductInfo_DVR_Family190000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, kFamily190000, oem, name)
{
    appendModelCode(model);
    // No OEM branch and no 300010 drop here; block190000's event set never holds 300010.
    block190000(*this);
}

ZelProductInfo_DVR_Family190000::~ZelProductInfo_DVR_Family190000() = default;

// 280000

ZelProductInfo_HybridDVR_Family280000::ZelProductInfo_HybridDVR_Family280000(u32 oem, const ZelString& name)
    : ZelProductInfo_HybridDVR(1, kFamily280000, oem, name)
{
}

// This family derives from ZelProductInfo_HybridDVR directly, so no correction function is
// attached to its products.
ZelProductInfo_HybridDVR_Family280000::ZelProductInfo_HybridDVR_Family280000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_HybridDVR(1, kFamily280000, oem, name)
{
    appendModelCode(model);
    block280000(*this);
    dropEvent300010AtOem200(*this, oem);
}

ZelProductInfo_HybridDVR_Family280000::~ZelProductInfo_HybridDVR_Family280000() = default;

CatalogRows recorderFamilyRowsB()
{
    // This file's 17 rows, each family row followed by its model rows.
    CatalogRows rows = {
        catalogRow<ZelProductInfo_DVR_Family190000>(2, 190000),
        catalogRow<ZelProductInfo_DVR_Model190001>(2, 190001),
        catalogRow<ZelProductInfo_DVR_Model190002>(2, 190002),
        catalogRow<ZelProductInfo_DVR_Family200000>(2, 200000),
        catalogRow<ZelProductInfo_DVR_Model200001>(2, 200001),
        catalogRow<ZelProductInfo_DVR_Model200002>(2, 200002),
        catalogRow<ZelProductInfo_HybridDVR_Family201000>(2, 201000),
        catalogRow<ZelProductInfo_HybridDVR_Model201001>(2, 201001),
        catalogRow<ZelProductInfo_DVR_Family202000>(2, 202000),
        catalogRow<ZelProductInfo_DVR_Model202002>(2, 202002),
        catalogRow<ZelProductInfo_DVR_Model202003>(2, 202003),
        catalogRow<ZelProductInfo_DVR_Family203000>(2, 203000),
        catalogRow<ZelProductInfo_DVR_Model203001>(2, 203001),
        catalogRow<ZelProductInfo_DVR_Family204000>(2, 204000),
        catalogRow<ZelProductInfo_DVR_Model204001>(2, 204001),
        catalogRow<ZelProductInfo_HybridDVR_Family280000>(2, 280000),
        catalogRow<ZelProductInfo_HybridDVR_Model280001>(2, 280001),
    };
    // Each list is copied and appended in turn, so the 60000 rows follow this file's rows and the
    // video server rows come last.
    for (CatalogRows more : {recorderFamily60000Rows(), videoServerFamilyRows()})
        rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

} // namespace Tavo
