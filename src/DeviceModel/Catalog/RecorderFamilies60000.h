/*
 * Declares the family classes of six recorder families and two network-recorder families, and one
 * final class per model code. A model class hands CatalogModel its own type, its family, its model
 * code and zero to two constant rows. Each row type a model passes has a matching applyModelRow
 * overload in its family. Presets in Catalog60000 and Catalog240000 let models with equal values
 * share one constant. The 60000 family alone has a corrected base and a second, family-specific
 * row type, Row60000; the models of 150000, 10100 and 140000 pass no rows at all.
 */
#pragma once
// Recorder families 60000, 160000, 150000, 10200, 10100 and 140000, network-recorder families
// 270000 and 240000, and their models.
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/Catalog/RecorderFamiliesBRows.h"
#include "DeviceModel/ZelProductInfo_DVR.h"
#include "DeviceModel/ZelProductInfo_NVR.h"

namespace Tavo {

// The build identifier above which a 60002 of OEM 3 or 200 keeps the search value it reports
// (a family abbreviation and a build number). Chosen here: the recorders do not publish it.
inline constexpr char16_t kFamily60000BuildText[] = u"DRS4210";
// The software version above which the same holds.
inline constexpr char16_t kFamily60000Version[] = u"4.2.0";

// The 60000 family's load-time correction (alarm-out, audio counts of older 60003/60004, admin
// repair, text-in and search fill for 60001 to 60016, search value of 60002).
void correctDvrFamily60000(ZelProductInfo_DVR& product);

// The codes a 60000 model takes out of its block's search and event sets.
enum class SetCut60000 : u8 {
    // Leaves both sets as the block gives them; the kTis2, kVideo4Tis2 and kVideo4NoAdminTis2
    // presets use it, so 60001, 60003 to 60006, 60010 and 60011 keep every code.
    None,
    // 300, 300001 to 300004 from the search set; those and 301 from the event set.
    AllOf300,
    // 300, 300001 and 300002 from the search set; those and 301 from the event set.
    FirstOf300,
    // 300001 and 300002 from both sets.
    Pair300001,
};

// The 60000 family's per-model additions, passed after a model's DeviceCountsRow and taken by the
// Row60000 overload of applyModelRow. Every 60000 model except 60002 uses a preset from
// Catalog60000; 60002 writes its row inline because it is the only one that cuts AllOf300.
struct Row60000 {
    bool videoCode4; // video code 4, not flagged, added
    // True for 60002, 60005 to 60009, 60012, 60013 and 60016; false only in the kTis2 and
    // kVideo4Tis2 presets.
    bool adminTag1False;
    // Zero in exactly the rows of the models whose DeviceCountsRow ends in 0 (60002, 60007, 60008
    // and 60009); every other 60000 model carries 2.
    u8 textInSearch; // TextInSearchCaps tag 1 (tags 2 and 3 false)
    // Set only for 60002 and the kFirstOf300 models, the same models whose cut takes 300 out of
    // the search set.
    bool clipCopyTag5False;
    SetCut60000 cut;
};

// The only family here whose base is CatalogCorrected; it binds correctDvrFamily60000 to the class
// as a template argument, while every other family derives straight from ZelProductInfo_DVR or
// ZelProductInfo_NVR. Its models pass both a DeviceCountsRow and a Row60000, one for each
// applyModelRow overload.
class ZelProductInfo_DVR_Family60000 : public CatalogCorrected<ZelProductInfo_DVR, &correctDvrFamily60000> {
public:
    ZelProductInfo_DVR_Family60000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family60000() override;

protected:
    // Block 60000; without audio the no-audio adjustment follows.
    ZelProductInfo_DVR_Family60000(CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool audio);
    // Counts rows go to the shared applyDeviceCounts writer; the Row60000 overload below is the
    // family's own and is defined out of line.
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(const Row60000& row);
};

// Takes only counts rows. Both its models write 4 and 1 in the second and third entries and 2 in
// the fifth, literal values instead of the kAudio placeholder the 60000 rows use.
class ZelProductInfo_DVR_Family160000 : public ZelProductInfo_DVR {
public:
    ZelProductInfo_DVR_Family160000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family160000() override;

protected:
    ZelProductInfo_DVR_Family160000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
};

// Has no applyModelRow: its three models pass no rows and each declares a constructor with an
// audio flag, leaving applyModelCounts as the protected writer of their counts.
class ZelProductInfo_DVR_Family150000 : public ZelProductInfo_DVR {
public:
    ZelProductInfo_DVR_Family150000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family150000() override;

protected:
    ZelProductInfo_DVR_Family150000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    // The model's counts, audio-in and audio-out 4 and 1 with audio; without audio the no-audio
    // adjustment.
    void applyModelCounts(u8 cameras, u8 alarmIns, u8 alarmOuts, u8 textIns, bool audio);
};

// The factory builds the bare family code as the category object with the family class; this
// constructor does exactly that.
class ZelProductInfo_DVR_Family10200 : public ZelProductInfo_DVR {
public:
    // Its four models come in pairs with equal counts: 10201 and 10211 share the 9-channel row,
    // 10202 and 10212 the 16-channel row.
    ZelProductInfo_DVR_Family10200(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family10200() override;

protected:
    ZelProductInfo_DVR_Family10200(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
};

// No row overload and no counts writer; its four models inherit CatalogModel's constructors and
// pass no rows.
class ZelProductInfo_DVR_Family10100 : public ZelProductInfo_DVR {
public:
    ZelProductInfo_DVR_Family10100(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family10100() override;

protected:
    // The family writes the counts; 10104 has one audio input.
    ZelProductInfo_DVR_Family10100(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
};

// Neither a row overload nor a counts writer; its one model, 140001, passes no rows.
class ZelProductInfo_DVR_Family140000 : public ZelProductInfo_DVR {
public:
    ZelProductInfo_DVR_Family140000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family140000() override;

protected:
    ZelProductInfo_DVR_Family140000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
};

// Each model passes one counts row and one hybrid row; the hybrid row goes to applyHybridDevice.
class ZelProductInfo_NVR_Family270000 : public ZelProductInfo_NVR {
public:
    ZelProductInfo_NVR_Family270000(u32 oem, const ZelString& name);
    ~ZelProductInfo_NVR_Family270000() override;

protected:
    ZelProductInfo_NVR_Family270000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(const HybridDeviceRow& row) { applyHybridDevice(*this, row); }
};

// Eight models share two preset pairs from Catalog240000: odd model codes take the 16-channel
// rows, even codes the 32-channel rows.
class ZelProductInfo_NVR_Family240000 : public ZelProductInfo_NVR {
public:
    ZelProductInfo_NVR_Family240000(u32 oem, const ZelString& name);
    ~ZelProductInfo_NVR_Family240000() override;

protected:
    ZelProductInfo_NVR_Family240000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(const HybridDeviceRow& row) { applyHybridDevice(*this, row); }
};

// Models of 60000. kAudio counts are the family's: 4 and 1 with audio, 0 and 0 without.
namespace Catalog60000 {
// Sits in the second and third entries of every 60000 counts row except those of 60002, 60005 and
// 60006, which write literal zeros there.
inline constexpr u16 kAudio = DeviceCountsRow::kFamilyCount;
// Used by 60001, 60010 and 60011, whose counts rows are also identical, so those three models
// differ only in model code.
inline constexpr Row60000 kTis2 {false, false, 2, false, SetCut60000::None};
// Used by 60003 and 60004, the 16- and 8-camera rows.
inline constexpr Row60000 kVideo4Tis2 {true, false, 2, false, SetCut60000::None};
// kVideo4Tis2 with adminTag1False set, used by 60005 and 60006; their counts rows match 60003 and
// 60004 except for zeros in place of kAudio.
inline constexpr Row60000 kVideo4NoAdminTis2 {true, true, 2, false, SetCut60000::None};
// Used by 60007, 60008 and 60009 (16, 8 and 4 cameras), whose counts rows all end in 0, matching
// the 0 text-in search value here.
inline constexpr Row60000 kFirstOf300 {false, true, 0, true, SetCut60000::FirstOf300};
// Used by 60012, 60013 and 60016, whose counts rows repeat those of 60003, 60004 and 60001; the
// cut, the admin flag and the absence of video code 4 set them apart.
inline constexpr Row60000 kPair300001 {false, true, 2, false, SetCut60000::Pair300001};
} // namespace Catalog60000

// Models with the audio flag take (OEM code, name, audio); 60002, 60005 and 60006 have no audio.
class ZelProductInfo_DVR_Model60001 final
    : public CatalogModel<ZelProductInfo_DVR_Model60001, ZelProductInfo_DVR_Family60000, 60001,
          DeviceCountsRow {4, Catalog60000::kAudio, Catalog60000::kAudio, 4, 1, 4}, Catalog60000::kTis2> {
public:
    using CatalogModel::CatalogModel;
};

// Access tags 1 to 3 and Search tag 3 depend on the OEM code.
class ZelProductInfo_DVR_Model60002 final
    : public CatalogModel<ZelProductInfo_DVR_Model60002, ZelProductInfo_DVR_Family60000, 60002,
          DeviceCountsRow {4, 0, 0, 4, 1, 0}, Row60000 {true, true, 0, true, SetCut60000::AllOf300}> {
public:
    ZelProductInfo_DVR_Model60002(u32 oem, const ZelString& name);
};

// Audio entries left to the family through kAudio; the row differs from 60004 only in the
// channel-sized entries, 16, 16 and 10 against 8, 8 and 8.
class ZelProductInfo_DVR_Model60003 final
    : public CatalogModel<ZelProductInfo_DVR_Model60003, ZelProductInfo_DVR_Family60000, 60003,
          DeviceCountsRow {16, Catalog60000::kAudio, Catalog60000::kAudio, 16, 1, 10},
          Catalog60000::kVideo4Tis2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model60004 final
    : public CatalogModel<ZelProductInfo_DVR_Model60004, ZelProductInfo_DVR_Family60000, 60004,
          DeviceCountsRow {8, Catalog60000::kAudio, Catalog60000::kAudio, 8, 1, 8},
          Catalog60000::kVideo4Tis2> {
public:
    using CatalogModel::CatalogModel;
};

// Passes false for the audio flag itself instead of taking one from the caller, so this model is
// always built without audio; its counts row already holds 0 in both audio entries.
class ZelProductInfo_DVR_Model60005 final
    : public CatalogModel<ZelProductInfo_DVR_Model60005, ZelProductInfo_DVR_Family60000, 60005,
          DeviceCountsRow {16, 0, 0, 16, 1, 10}, Catalog60000::kVideo4NoAdminTis2> {
public:
    ZelProductInfo_DVR_Model60005(u32 oem, const ZelString& name)
        : CatalogModel(oem, name, false)
    {
    }
};

// Same fixed false as 60005, for the 8-camera counts row.
class ZelProductInfo_DVR_Model60006 final
    : public CatalogModel<ZelProductInfo_DVR_Model60006, ZelProductInfo_DVR_Family60000, 60006,
          DeviceCountsRow {8, 0, 0, 8, 1, 8}, Catalog60000::kVideo4NoAdminTis2> {
public:
    ZelProductInfo_DVR_Model60006(u32 oem, const ZelString& name)
        : CatalogModel(oem, name, false)
    {
    }
};

// First of the three kFirstOf300 models; its 16-camera counts row ends in 0.
class ZelProductInfo_DVR_Model60007 final
    : public CatalogModel<ZelProductInfo_DVR_Model60007, ZelProductInfo_DVR_Family60000, 60007,
          DeviceCountsRow {16, Catalog60000::kAudio, Catalog60000::kAudio, 16, 1, 0},
          Catalog60000::kFirstOf300> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model60008 final
    : public CatalogModel<ZelProductInfo_DVR_Model60008, ZelProductInfo_DVR_Family60000, 60008,
          DeviceCountsRow {8, Catalog60000::kAudio, Catalog60000::kAudio, 8, 1, 0},
          Catalog60000::kFirstOf300> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model60009 final
    : public CatalogModel<ZelProductInfo_DVR_Model60009, ZelProductInfo_DVR_Family60000, 60009,
          DeviceCountsRow {4, Catalog60000::kAudio, Catalog60000::kAudio, 4, 1, 0},
          Catalog60000::kFirstOf300> {
public:
    using CatalogModel::CatalogModel;
};

// Identical template arguments to 60001 except the model code.
class ZelProductInfo_DVR_Model60010 final
    : public CatalogModel<ZelProductInfo_DVR_Model60010, ZelProductInfo_DVR_Family60000, 60010,
          DeviceCountsRow {4, Catalog60000::kAudio, Catalog60000::kAudio, 4, 1, 4}, Catalog60000::kTis2> {
public:
    using CatalogModel::CatalogModel;
};

// Identical template arguments to 60001 and 60010 except the model code.
class ZelProductInfo_DVR_Model60011 final
    : public CatalogModel<ZelProductInfo_DVR_Model60011, ZelProductInfo_DVR_Family60000, 60011,
          DeviceCountsRow {4, Catalog60000::kAudio, Catalog60000::kAudio, 4, 1, 4}, Catalog60000::kTis2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model60012 final
    : public CatalogModel<ZelProductInfo_DVR_Model60012, ZelProductInfo_DVR_Family60000, 60012,
          DeviceCountsRow {16, Catalog60000::kAudio, Catalog60000::kAudio, 16, 1, 10},
          Catalog60000::kPair300001> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model60013 final
    : public CatalogModel<ZelProductInfo_DVR_Model60013, ZelProductInfo_DVR_Family60000, 60013,
          DeviceCountsRow {8, Catalog60000::kAudio, Catalog60000::kAudio, 8, 1, 8},
          Catalog60000::kPair300001> {
public:
    using CatalogModel::CatalogModel;
};

// The 4-camera member of the kPair300001 group, counted like 60001.
class ZelProductInfo_DVR_Model60016 final
    : public CatalogModel<ZelProductInfo_DVR_Model60016, ZelProductInfo_DVR_Family60000, 60016,
          DeviceCountsRow {4, Catalog60000::kAudio, Catalog60000::kAudio, 4, 1, 4},
          Catalog60000::kPair300001> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model160001 final
    : public CatalogModel<ZelProductInfo_DVR_Model160001, ZelProductInfo_DVR_Family160000, 160001,
          DeviceCountsRow {8, 4, 1, 8, 2, 8}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model160002 final
    : public CatalogModel<ZelProductInfo_DVR_Model160002, ZelProductInfo_DVR_Family160000, 160002,
          DeviceCountsRow {16, 4, 1, 16, 2, 16}> {
public:
    using CatalogModel::CatalogModel;
};

// Unlike most models here, declares its own constructor with the audio flag rather than inheriting
// CatalogModel's; no rows are passed, so the family's counts writer is left to supply them.
class ZelProductInfo_DVR_Model150001 final
    : public CatalogModel<ZelProductInfo_DVR_Model150001, ZelProductInfo_DVR_Family150000, 150001> {
public:
    ZelProductInfo_DVR_Model150001(u32 oem, const ZelString& name, bool audio);
};

class ZelProductInfo_DVR_Model150002 final
    : public CatalogModel<ZelProductInfo_DVR_Model150002, ZelProductInfo_DVR_Family150000, 150002> {
public:
    ZelProductInfo_DVR_Model150002(u32 oem, const ZelString& name, bool audio);
};

class ZelProductInfo_DVR_Model150003 final
    : public CatalogModel<ZelProductInfo_DVR_Model150003, ZelProductInfo_DVR_Family150000, 150003> {
public:
    ZelProductInfo_DVR_Model150003(u32 oem, const ZelString& name, bool audio);
};

class ZelProductInfo_DVR_Model10201 final
    : public CatalogModel<ZelProductInfo_DVR_Model10201, ZelProductInfo_DVR_Family10200, 10201,
          DeviceCountsRow {9, 4, 1, 9, 9, 9}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model10202 final
    : public CatalogModel<ZelProductInfo_DVR_Model10202, ZelProductInfo_DVR_Family10200, 10202,
          DeviceCountsRow {16, 4, 1, 16, 16, 16}> {
public:
    using CatalogModel::CatalogModel;
};

// Built only from a peer's short identity, never by the product-info factory.
class ZelProductInfo_DVR_Model10211 final
    : public CatalogModel<ZelProductInfo_DVR_Model10211, ZelProductInfo_DVR_Family10200, 10211,
          DeviceCountsRow {9, 4, 1, 9, 9, 9}> {
public:
    using CatalogModel::CatalogModel;
};

// Same counts as 10202; like 10211 with 10201, it differs from its pair only in model code.
class ZelProductInfo_DVR_Model10212 final
    : public CatalogModel<ZelProductInfo_DVR_Model10212, ZelProductInfo_DVR_Family10200, 10212,
          DeviceCountsRow {16, 4, 1, 16, 16, 16}> {
public:
    using CatalogModel::CatalogModel;
};

// No rows; the counts come from the family, as do those of 10102 to 10104.
class ZelProductInfo_DVR_Model10101 final
    : public CatalogModel<ZelProductInfo_DVR_Model10101, ZelProductInfo_DVR_Family10100, 10101> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model10102 final
    : public CatalogModel<ZelProductInfo_DVR_Model10102, ZelProductInfo_DVR_Family10100, 10102> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model10103 final
    : public CatalogModel<ZelProductInfo_DVR_Model10103, ZelProductInfo_DVR_Family10100, 10103> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model10104 final
    : public CatalogModel<ZelProductInfo_DVR_Model10104, ZelProductInfo_DVR_Family10100, 10104> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model140001 final
    : public CatalogModel<ZelProductInfo_DVR_Model140001, ZelProductInfo_DVR_Family140000, 140001> {
public:
    using CatalogModel::CatalogModel;
};

// In the hybrid row the third, fourth and eighth to tenth entries equal the four channels of the
// counts row; 270002 puts 8 in the same places and keeps the rest.
class ZelProductInfo_NVR_Model270001 final
    : public CatalogModel<ZelProductInfo_NVR_Model270001, ZelProductInfo_NVR_Family270000, 270001,
          DeviceCountsRow {4, 4, 5, 8, 5, 0}, HybridDeviceRow {0, 4, 4, 4, 1, 0, 1, 4, 4, 4, false}> {
public:
    using CatalogModel::CatalogModel;
};

// Counts are 270001's plus 4 in the first four entries and the fifth, for example 4 to 8 and 5 to
// 9; the last entry stays 0.
class ZelProductInfo_NVR_Model270002 final
    : public CatalogModel<ZelProductInfo_NVR_Model270002, ZelProductInfo_NVR_Family270000, 270002,
          DeviceCountsRow {8, 8, 9, 12, 9, 0}, HybridDeviceRow {0, 4, 8, 8, 1, 0, 1, 8, 8, 8, false}> {
public:
    using CatalogModel::CatalogModel;
};

namespace Catalog240000 {
// Each entry of kCounts32 is the matching entry here plus 16: 16 to 32, 17 to 33, 18 to 34, 20 to
// 36, 17 to 33 and 16 to 32.
inline constexpr DeviceCountsRow kCounts16 {16, 17, 18, 20, 17, 16};
// The third, fourth and eighth to tenth entries hold the channel count, 16 here and 32 in
// kHybrid32; every other entry is equal in both rows.
inline constexpr HybridDeviceRow kHybrid16 {0, 4, 16, 16, 1, 1, 2, 16, 16, 16, false};
inline constexpr DeviceCountsRow kCounts32 {32, 33, 34, 36, 33, 32};
inline constexpr HybridDeviceRow kHybrid32 {0, 4, 32, 32, 1, 1, 2, 32, 32, 32, false};
} // namespace Catalog240000

// 240001, 240003, 240005 and 240007 take the 16-channel pair and so differ only in model code.
class ZelProductInfo_NVR_Model240001 final
    : public CatalogModel<ZelProductInfo_NVR_Model240001, ZelProductInfo_NVR_Family240000, 240001,
          Catalog240000::kCounts16, Catalog240000::kHybrid16> {
public:
    using CatalogModel::CatalogModel;
};

// 240002, 240004, 240006 and 240008 take the 32-channel pair.
class ZelProductInfo_NVR_Model240002 final
    : public CatalogModel<ZelProductInfo_NVR_Model240002, ZelProductInfo_NVR_Family240000, 240002,
          Catalog240000::kCounts32, Catalog240000::kHybrid32> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_NVR_Model240003 final
    : public CatalogModel<ZelProductInfo_NVR_Model240003, ZelProductInfo_NVR_Family240000, 240003,
          Catalog240000::kCounts16, Catalog240000::kHybrid16> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_NVR_Model240004 final
    : public CatalogModel<ZelProductInfo_NVR_Model240004, ZelProductInfo_NVR_Family240000, 240004,
          Catalog240000::kCounts32, Catalog240000::kHybrid32> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_NVR_Model240005 final
    : public CatalogModel<ZelProductInfo_NVR_Model240005, ZelProductInfo_NVR_Family240000, 240005,
          Catalog240000::kCounts16, Catalog240000::kHybrid16> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_NVR_Model240006 final
    : public CatalogModel<ZelProductInfo_NVR_Model240006, ZelProductInfo_NVR_Family240000, 240006,
          Catalog240000::kCounts32, Catalog240000::kHybrid32> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_NVR_Model240007 final
    : public CatalogModel<ZelProductInfo_NVR_Model240007, ZelProductInfo_NVR_Family240000, 240007,
          Catalog240000::kCounts16, Catalog240000::kHybrid16> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_NVR_Model240008 final
    : public CatalogModel<ZelProductInfo_NVR_Model240008, ZelProductInfo_NVR_Family240000, 240008,
          Catalog240000::kCounts32, Catalog240000::kHybrid32> {
public:
    using CatalogModel::CatalogModel;
};

// Returns a CatalogRows list, the same type recorderFamilyRowsA builds by joining per-family lists
// in a fixed order.
CatalogRows recorderFamily60000Rows();

} // namespace Tavo
