/*
 * Builds the capability records of recorder families 100000 and 250000 and hybrid families 102000
 * and 260000, with sub-families 101000 and 102100, and repairs the records of listed models
 * afterwards. Each family's defaults constructor appends its model code and calls one block
 * function that writes every capability group of the record. Sub-families reach their parent's
 * block through the parent's defaults constructor, and 260000 starts from block102000 and then
 * overwrites part of it. Hybrid families take a HybridModelRow through applyHybridRow, which reads
 * the record's OEM. The correctFamily functions, passed to CatalogCorrected as template arguments,
 * edit only their listed model codes.
 */
#include "DeviceModel/Catalog/RecorderFamilies100000.h"

namespace Tavo {

using namespace CatalogEdit;
using namespace RecorderFamiliesAEdit;

namespace {

// Vendor code passed first to every family base constructor in this file; 101000 and 102100 reach
// it through their parent's constructor.
constexpr u32 kVendor = 1;

// Event set of 30 codes shared by blocks 100000, 102000 and 260000. The two hybrid blocks add 104,
// 105, 205, 206, 500000 and 500001 on top; 102000 adds them only when fullSets holds.
const std::initializer_list<u32> kEvents100000
    = {1, 2, 3, 4, 100, 101, 200, 201, 202, 203, 204, 300, 301, 100000, 100001, 100002, 100003, 200000,
        200001, 200002, 200003, 200004, 200007, 300000, 300001, 300002, 300003, 300004, 400000, 400001};
// Block 100000's fifteen search codes plus 202 and 200007, making 17 codes in all.
const std::initializer_list<u32> kSearch102000 = {
    1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 200007, 300001, 300002, 300003, 400000};
// The 17 codes an empty search set of the 100000 and 101000 models is filled with.
const std::initializer_list<u32> kSearchFill100000 = {
    1, 2, 100, 201, 202, 203, 300, 300001, 300002, 400000, 3, 100002, 200000, 200001, 200003, 300003, 300004};

// Picks accessable tag 16 in blocks 102000 and 250000: 1 for OEM 3 or 22, 0 for any other OEM.
bool oem3Or22(u32 oem)
{
    return oem == 3 || oem == 22;
}

// Writes the full record of family 100000 without reading the OEM; 101000 gets the same record
// through the parent constructor. With the extra flag, accessable tag 14 is 1 and access tag 7 is
// 1048543, which is 524255 with bit 19 added. Without it, tag 14 is 0 and tag 7 is 524255.
void block100000(ZelProductInfo_DVR& p, bool extra)
{
    flags(p._remoteAccessableCaps, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, {9, 12, 13});
    set(p._remoteAccessableCaps, 14, extra ? 1 : 0);
    set(p._characterSetCaps, 1, 0);
    set(p._basicInfo, 1, 1);
    set(p._basicInfo, 2, 0);
    insertCodec(p._videoCodecInfo, 4, false);
    insertCodec(p._audioCodecInfo, 7);
    set(p._deviceCaps, 2, 4);
    set(p._deviceCaps, 3, 1);
    set(p._deviceCaps, 5, 4);
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, {5, 6}, 1);
    set(p._remoteAccessCaps, 7, extra ? 1048543 : 524255);
    p._remotePtzCaps._tag1 = true;
    p._remoteAudioCaps._mode = 4;
    set(p._remoteAdminCaps, 1, 1);
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {3, 4, 5}, 1);
    set(p._remoteAdminCaps, {6, 7, 8}, 0);
    set(p._remoteWatchCaps, {1, 2, 3, 5, 6, 7, 8}, 0);
    set(p._remoteWatchCaps, 4, 1);
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, {1, 3}, 2);
    set(p._remoteSearchCaps, 2, 0);
    set(p._remoteSearchCaps, {4, 5, 6}, 1);
    // Assigned rather than merged, so the set holds exactly these 15 codes and is non-empty
    // whenever repairRecorder100000 tests it.
    assign(p._remoteSearchCaps._searchCodes,
        {1, 2, 3, 100, 201, 203, 300, 100002, 200000, 200001, 200003, 300001, 300002, 300003, 400000});
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 4, 5, 7}, {6, 8, 9});
    set(p._remoteArchiveCaps, 1, 1);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 0);
    // Event tag 2 is 0 here, but 1 in the 102000, 250000 and 260000 blocks.
    p._eventCaps._tag2 = 0;
    assign(p._eventCaps._eventCodes, kEvents100000);
    set(p._recordDbCaps, 1, 2);
}

// Writes the full record of hybrid family 102000, which 102100 and 260000 build on. Unlike
// block100000, this block reads the OEM, which picks tag 16, access tag 7 and whether the search
// and event sets get their extra codes. The extra flag sets accessable tag 14 and adds the
// kAccessBit19 step. Example: OEM 22 with extra gets tag 16 = 1, tag 7 written as 524255, 22
// search codes and 36 event codes.
void block102000(ZelProductInfo_HybridDVR& p, bool extra)
{
    const u32 oem = p.oem();
    // False only for OEMs 480 and 140. Those OEMs keep kSearch102000's 17 codes and
    // kEvents100000's 30, while other OEMs reach 22 and 36.
    const bool fullSets = oem != 480 && oem != 140;
    flags(p._remoteAccessableCaps, {1, 2, 3, 4, 5, 6, 7, 10, 11}, {8, 9, 12, 13});
    set(p._remoteAccessableCaps, 14, extra ? 1 : 0);
    set(p._remoteAccessableCaps, 15, 0);
    set(p._remoteAccessableCaps, 16, oem3Or22(oem) ? 1 : 0);
    set(p._characterSetCaps, 1, 0);
    set(p._basicInfo, {1, 2}, 1);
    set(p._basicInfo, 3, 0);
    insertCodec(p._videoCodecInfo, 4, false);
    insertCodec(p._audioCodecInfo, 1);
    insertCodec(p._audioCodecInfo, 4);
    insertCodec(p._audioCodecInfo, 7);
    p._hybridRelayCaps.append(0);
    p._hybridRelayCaps.append(1);
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, {5, 6}, 1);
    set(p._remoteAccessCaps, 7, oem == 480 ? 3669983 : 524255);
    if (extra)
        setAccessBits(p, kAccessBit19);
    p._remotePtzCaps._tag1 = true;
    p._remoteAudioCaps._mode = 4;
    set(p._remoteAdminCaps, 1, 1);
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {3, 4, 5}, 1);
    set(p._remoteAdminCaps, {6, 7, 8}, 0);
    set(p._remoteAdminCaps, 11, 1);
    set(p._remoteWatchCaps, {1, 3, 5, 6, 7}, 0);
    set(p._remoteWatchCaps, 2, 1);
    set(p._remoteWatchCaps, 4, 1);
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, {1, 3}, 2);
    set(p._remoteSearchCaps, 2, 1);
    set(p._remoteSearchCaps, {4, 5, 6}, 1);
    assign(p._remoteSearchCaps._searchCodes, kSearch102000);
    if (fullSets)
        insert(p._remoteSearchCaps._searchCodes, {104, 105, 205, 206, 500000});
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 4, 5, 6, 7}, {8, 9});
    set(p._remoteArchiveCaps, 1, 1);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 0);
    p._eventCaps._tag2 = 1;
    assign(p._eventCaps._eventCodes, kEvents100000);
    if (fullSets)
        insert(p._eventCaps._eventCodes, {104, 105, 205, 206, 500000, 500001});
    set(p._recordDbCaps, 1, 3);
}

// Acts only for OEM 140, reversing how block102000 left accessable tags 11 and 12; every other OEM
// keeps the parent's values.
void block102100(ZelProductInfo_HybridDVR& p)
{
    if (p.oem() == 140) {
        set(p._remoteAccessableCaps, 11, 0);
        set(p._remoteAccessableCaps, 12, 1);
    }
}

// Writes the full record of family 250000. Accessable tag 14 is always on, since the family takes
// no extra flag. Access tag 7 is 1032159, or 4177887 for OEM 480, which is the same value with
// bits 20 and 21 added. The search set (18 codes) and event set (36 codes) are this block's own
// lists, with events reaching 200008 and 300007.
void block250000(ZelProductInfo_DVR& p)
{
    const u32 oem = p.oem();
    flags(p._remoteAccessableCaps, {1, 2, 3, 4, 5, 6, 7, 10, 11, 14}, {8, 9, 12, 13});
    set(p._remoteAccessableCaps, 15, 0);
    set(p._remoteAccessableCaps, 16, oem3Or22(oem) ? 1 : 0);
    set(p._characterSetCaps, 1, 0);
    set(p._basicInfo, 1, 1);
    set(p._basicInfo, 2, 0);
    set(p._basicInfo, 3, 0);
    insertCodec(p._videoCodecInfo, 4, false);
    insertCodec(p._audioCodecInfo, 4);
    set(p._remoteAccessCaps, 1, 2);
    set(p._remoteAccessCaps, 2, 10);
    set(p._remoteAccessCaps, 3, 2);
    set(p._remoteAccessCaps, 4, 0);
    set(p._remoteAccessCaps, 5, 10);
    set(p._remoteAccessCaps, 6, 1);
    set(p._remoteAccessCaps, 7, oem == 480 ? 4177887 : 1032159);
    set(p._remoteAdminCaps, 1, 1);
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, {3, 4, 5}, 1);
    set(p._remoteAdminCaps, {6, 7}, 0);
    set(p._remoteAdminCaps, 8, 1);
    p._remoteAdminCaps._tag9 = {1, 2, 3, 4, 5, 6, 7};
    set(p._remoteAdminCaps, 10, 1);
    set(p._remoteAdminCaps, 11, 0);
    set(p._remoteWatchCaps, {1, 3, 5, 6, 8}, 0);
    set(p._remoteWatchCaps, {2, 4, 7}, 1);
    p._remotePtzCaps._tag1 = true;
    p._remoteAudioCaps._mode = 4;
    set(p._remoteRecordCaps, {1, 2, 3}, 0);
    set(p._remoteSearchCaps, {1, 3}, 2);
    set(p._remoteSearchCaps, 2, 1);
    set(p._remoteSearchCaps, 4, 0);
    set(p._remoteSearchCaps, {5, 6}, 1);
    assign(p._remoteSearchCaps._searchCodes,
        {1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 300003,
            300004, 400000});
    set(p._remoteClipCopyCaps, 1, 2);
    flags(p._remoteClipCopyCaps, {2, 3, 4, 5, 6, 7}, {8, 9});
    set(p._remoteArchiveCaps, 1, 1);
    set(p._textInSearchCaps, 1, 2);
    set(p._textInSearchCaps, {2, 3}, 1);
    p._eventCaps._tag2 = 1;
    assign(p._eventCaps._eventCodes,
        {1, 2, 3, 4, 100, 101, 200, 201, 202, 203, 204, 300, 301, 100000, 100001, 100002, 100003, 200000,
            200001, 200002, 200003, 200004, 200005, 200006, 200007, 200008, 300000, 300001, 300002, 300003,
            300004, 300005, 300006, 300007, 400000, 400001});
    set(p._recordDbCaps, 1, 3);
}

// Block 102000 with the extra flag set, then values fixed for every OEM code, so that no OEM rule
// of 102000 but the tag-16 one reaches 260000.
void block260000(ZelProductInfo_HybridDVR& p)
{
    block102000(p, true);
    set(p._remoteAccessableCaps, 14, 1);
    set(p._remoteAccessCaps, 5, 10);
    set(p._remoteAccessCaps, 7, 1048543);
    set(p._remoteSearchCaps, 4, 0);
    // 23 codes: kSearch102000 with 104, 105, 205, 206, 300004 and 500000 added.
    assign(p._remoteSearchCaps._searchCodes,
        {1, 2, 3, 100, 104, 105, 201, 202, 203, 205, 206, 300, 100002, 200000, 200001, 200003, 200007, 300001,
            300002, 300003, 300004, 400000, 500000});
    // Reassigned and extended without the fullSets test, so OEMs 480 and 140 also end with 36
    // event codes.
    assign(p._eventCaps._eventCodes, kEvents100000);
    insert(p._eventCaps._eventCodes, {104, 105, 205, 206, 500000, 500001});
}

// Applies a hybrid model row to a 102000 or 260000 record. Example: row k102001 at OEM 480 writes
// counts {24, 20, 17, 24, 20, 8} and hybrid tags {8, 8, 8, 8, 4, 4, 1, 8, 8, 8}. widerAtOem480
// then lifts tags 3, 4, 8, 9 and 10 to 16, and adds200008 puts 200008 into the event set. At any
// other OEM the counts are {16, 12, 9, 16, 12, 8} and the tags stay as listed.
void applyHybridRow(ZelProductInfo_HybridDVR& p, const HybridModelRow& row)
{
    const bool oem480 = p.oem() == 480;
    setCounts(p, oem480 ? row.countsOem480 : row.counts);
    // Tag t takes row.hybrid[t - 1], so tags 1 to 10 read indices 0 to 9.
    for (u8 t = 1; t <= 10; ++t)
        set(p._hybridDeviceCaps, t, row.hybrid[t - 1]);
    set(p._hybridDeviceCaps, 11, 0);
    // Runs after the loop, so the 16s replace the row's values for those five tags.
    if (row.widerAtOem480 && oem480)
        set(p._hybridDeviceCaps, {3, 4, 8, 9, 10}, 16);
    if (row.adds200008)
        insert(p._eventCaps._eventCodes, {200008});
}

// Steps shared by C100000 and C101000 after their model test.
void repairRecorder100000(ZelProductInfo_DVR& p)
{
    raise(p._textInSearchCaps, 1, 2);
    // The fill fires only on an empty set; a set holding even one code is left as it is.
    if (p._remoteSearchCaps._searchCodes.empty())
        insert(p._remoteSearchCaps._searchCodes, kSearchFill100000);
    repairAudioCodec(p, {1}, 7);
    raise(p._remoteSearchCaps, 4, 1);
    // 524255 is the tag 7 value block100000 writes without the extra flag.
    raise(p._remoteAccessCaps, 7, 524255);
}

} // namespace

// ---- Corrections

void correctFamily100000(ZelProductInfo_DVR& p)
{
    // The bare family 100000 and any other model code leave here unchanged.
    const u32 model = p.modelCode();
    if (model != 100001 && model != 100002 && model != 100003)
        return;
    // The watch and admin repair applies only when swIs matches "1.0.0", and it runs before the
    // shared steps.
    if (swIs(p, u"1.0.0")) {
        if (tag(p._remoteWatchCaps, 3) != 0)
            set(p._remoteWatchCaps, 3, 0);
        repairAdmin(p);
    }
    repairRecorder100000(p);
}

void correctFamily101000(ZelProductInfo_DVR& p)
{
    // Same shared steps as 100001 to 100003 but never the "1.0.0" step. The model test in
    // correctFamily100000 lets no 1010xx code through.
    const u32 model = p.modelCode();
    if (model == 101001 || model == 101002)
        repairRecorder100000(p);
}

void correctFamily102000(ZelProductInfo_HybridDVR& p)
{
    const u32 model = p.modelCode();
    // Models 102003 and 102004 and the bare family get no correction.
    if (model == 102001 || model == 102002)
        raise(p._remoteSearchCaps, 4, 1);
}

void correctFamily102100(ZelProductInfo_HybridDVR& p)
{
    const u32 model = p.modelCode();
    if (model == 102101 || model == 102102)
        raise(p._remoteSearchCaps, 4, 1);
}

// ---- Families

ZelProductInfo_DVR_Family100000::ZelProductInfo_DVR_Family100000(u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 100000, oem, name)
{
}

ZelProductInfo_DVR_Family100000::ZelProductInfo_DVR_Family100000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool extra)
    : CatalogCorrected(kVendor, 100000, oem, name)
{
    appendModelCode(model);
    block100000(*this, extra);
}

ZelProductInfo_DVR_Family100000::~ZelProductInfo_DVR_Family100000() = default;

ZelProductInfo_DVR_Family101000::ZelProductInfo_DVR_Family101000(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 101000, oem, name, true)
{
}

// Block 101000 is Block 100000 under the code 101000.
ZelProductInfo_DVR_Family101000::ZelProductInfo_DVR_Family101000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool extra)
    : CatalogCorrected(kCatalogDefaults, 101000, oem, name, extra)
{
    // Appended after the 101000 that the parent's defaults constructor already appended.
    appendModelCode(model);
}

ZelProductInfo_DVR_Family101000::~ZelProductInfo_DVR_Family101000() = default;

ZelProductInfo_HybridDVR_Family102000::ZelProductInfo_HybridDVR_Family102000(u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 102000, oem, name)
{
}

ZelProductInfo_HybridDVR_Family102000::ZelProductInfo_HybridDVR_Family102000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool extra)
    : CatalogCorrected(kVendor, 102000, oem, name)
{
    appendModelCode(model);
    block102000(*this, extra);
}

ZelProductInfo_HybridDVR_Family102000::~ZelProductInfo_HybridDVR_Family102000() = default;

// Same row logic as family 260000, through applyHybridRow.
void ZelProductInfo_HybridDVR_Family102000::applyModelRow(const HybridModelRow& row)
{
    applyHybridRow(*this, row);
}

ZelProductInfo_HybridDVR_Family102100::ZelProductInfo_HybridDVR_Family102100(u32 oem, const ZelString& name)
    : CatalogCorrected(kCatalogDefaults, 102100, oem, name, true)
{
}

ZelProductInfo_HybridDVR_Family102100::ZelProductInfo_HybridDVR_Family102100(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool extra)
    : CatalogCorrected(kCatalogDefaults, 102100, oem, name, extra)
{
    // block102100 runs after the parent constructor's block102000, so its OEM 140 values replace
    // the parent's.
    appendModelCode(model);
    block102100(*this);
}

ZelProductInfo_HybridDVR_Family102100::~ZelProductInfo_HybridDVR_Family102100() = default;

ZelProductInfo_DVR_Family250000::ZelProductInfo_DVR_Family250000(u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(kVendor, 250000, oem, name)
{
}

ZelProductInfo_DVR_Family250000::ZelProductInfo_DVR_Family250000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_DVR(kVendor, 250000, oem, name)
{
    appendModelCode(model);
    block250000(*this);
}

ZelProductInfo_DVR_Family250000::~ZelProductInfo_DVR_Family250000() = default;

ZelProductInfo_HybridDVR_Family260000::ZelProductInfo_HybridDVR_Family260000(u32 oem, const ZelString& name)
    : ZelProductInfo_HybridDVR(kVendor, 260000, oem, name)
{
}

ZelProductInfo_HybridDVR_Family260000::ZelProductInfo_HybridDVR_Family260000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_HybridDVR(kVendor, 260000, oem, name)
{
    appendModelCode(model);
    block260000(*this);
}

ZelProductInfo_HybridDVR_Family260000::~ZelProductInfo_HybridDVR_Family260000() = default;

void ZelProductInfo_HybridDVR_Family260000::applyModelRow(const HybridModelRow& row)
{
    applyHybridRow(*this, row);
}

// Each family row precedes its models. Models of families that take the extra flag are marked
// true; the 250000 and 260000 models, whose families take no such flag, are not.
CatalogRows recorderFamily100000Rows()
{
    return {
        catalogRow<ZelProductInfo_DVR_Family100000>(2, 100000),
        catalogRow<ZelProductInfo_DVR_Model100001, true>(2, 100001),
        catalogRow<ZelProductInfo_DVR_Model100002, true>(2, 100002),
        catalogRow<ZelProductInfo_DVR_Model100003, true>(2, 100003),
        catalogRow<ZelProductInfo_DVR_Family101000>(2, 101000),
        catalogRow<ZelProductInfo_DVR_Model101001, true>(2, 101001),
        catalogRow<ZelProductInfo_DVR_Model101002, true>(2, 101002),
        catalogRow<ZelProductInfo_HybridDVR_Family102000>(2, 102000),
        catalogRow<ZelProductInfo_HybridDVR_Model102001, true>(2, 102001),
        catalogRow<ZelProductInfo_HybridDVR_Model102002, true>(2, 102002),
        catalogRow<ZelProductInfo_HybridDVR_Model102003, true>(2, 102003),
        catalogRow<ZelProductInfo_HybridDVR_Model102004, true>(2, 102004),
        catalogRow<ZelProductInfo_HybridDVR_Family102100>(2, 102100),
        catalogRow<ZelProductInfo_HybridDVR_Model102101, true>(2, 102101),
        catalogRow<ZelProductInfo_HybridDVR_Model102102, true>(2, 102102),
        catalogRow<ZelProductInfo_DVR_Family250000>(2, 250000),
        catalogRow<ZelProductInfo_DVR_Model250001>(2, 250001),
        catalogRow<ZelProductInfo_DVR_Model250002>(2, 250002),
        catalogRow<ZelProductInfo_HybridDVR_Family260000>(2, 260000),
        catalogRow<ZelProductInfo_HybridDVR_Model260001>(2, 260001),
        catalogRow<ZelProductInfo_HybridDVR_Model260002>(2, 260002),
        catalogRow<ZelProductInfo_HybridDVR_Model260003>(2, 260003),
    };
}

} // namespace Tavo
