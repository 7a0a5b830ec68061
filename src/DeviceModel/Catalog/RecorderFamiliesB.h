/*
 * Declares the family classes of this group, the row types for model differences, and the two
 * correction functions. Each family class has a public constructor for the bare family code and a
 * protected defaults constructor that builds the record for a model code. Model classes are final
 * CatalogModel instantiations that name their family, their model code and their row values. Each
 * row value has a matching applyModelRow overload in that family. The correction argument differs:
 * correctSearchFlag200000 for 200000 to 204000 and 201000, correctDvrFamily190000 for 190000, and
 * none for 280000.
 */
#pragma once
// Recorder families 190000 (mobile), 200000, 202000, 203000 and 204000, hybrid families 201000
// and 280000, and their models. The factory rows of the whole group B (with the families of
// RecorderFamilies60000.h and VideoServerFamilies.h) come from recorderFamilyRowsB().
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/Catalog/RecorderFamiliesBRows.h"
#include "DeviceModel/ZelProductInfo_DVR.h"
#include "DeviceModel/ZelProductInfo_HybridDVR.h"

namespace Tavo {

// A code added to both the search set and the event set.
struct AddedEventCode {
    // Passed to addToBothSets. Since both sets are std::set<u32>, a code the family already holds
    // is not added twice.
    u32 code;
};
// Audio as in Block 200000: Accessable tag 8 true, Access tags 5 and 6 = 10, audio mode 4.
struct WithAudio200000 {
    // When false, the three values get the no-audio settings of withoutAudio200000.
    bool on;
};

// Raises Search tag 4 to true (families 200000 to 204000 and 201000, family objects included).
void correctSearchFlag200000(ZelProductInfo_VideoServer& product);
// Models 190001 and 190002 with an empty search set get the 15 codes of their block.
void correctDvrFamily190000(ZelProductInfo_DVR& product);

// Family 200000. Its defaults constructor runs block200000 plus the OEM 0, 390 and 200 edits.
class ZelProductInfo_DVR_Family200000
    : public CatalogCorrected<ZelProductInfo_DVR, &correctSearchFlag200000> {
public:
    // The bare family code: the category only (vendor 1, list [200000]).
    ZelProductInfo_DVR_Family200000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family200000() override;

protected:
    // Protected, so only derived classes can ask for the full defaults; outside callers get the
    // bare family object through the public constructor.
    ZelProductInfo_DVR_Family200000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    // Fields equal to DeviceCountsRow::kFamilyCount keep the count already in the record; all
    // other fields are written.
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(AddedEventCode added);
};

// Family 202000. It is block200000 with Accessable 3 and 4 on, its own codec sets, and edits for
// OEMs 390, 460 and 200.
class ZelProductInfo_DVR_Family202000
    : public CatalogCorrected<ZelProductInfo_DVR, &correctSearchFlag200000> {
public:
    ZelProductInfo_DVR_Family202000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family202000() override;

protected:
    ZelProductInfo_DVR_Family202000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(AddedEventCode added);
};

// Family 203000. Its block drops audio and code 102 and keeps Accessable 3 and 4 on; the model
// rows can give back audio and 102.
class ZelProductInfo_DVR_Family203000
    : public CatalogCorrected<ZelProductInfo_DVR, &correctSearchFlag200000> {
public:
    ZelProductInfo_DVR_Family203000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family203000() override;

protected:
    ZelProductInfo_DVR_Family203000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(AddedEventCode added);
    // Lets a model row switch audio back on after block203000 cleared it.
    void applyModelRow(WithAudio200000 audio);
};

// Family 204000. It is like 203000 except that Accessable 3 and 4 stay off.
class ZelProductInfo_DVR_Family204000
    : public CatalogCorrected<ZelProductInfo_DVR, &correctSearchFlag200000> {
public:
    ZelProductInfo_DVR_Family204000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family204000() override;

protected:
    ZelProductInfo_DVR_Family204000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(AddedEventCode added);
    void applyModelRow(WithAudio200000 audio);
};

// Hybrid family 201000. It uses block200000 plus a second video codec, audio codec 7 and code 120,
// and takes both device-count and hybrid-device rows.
class ZelProductInfo_HybridDVR_Family201000
    : public CatalogCorrected<ZelProductInfo_HybridDVR, &correctSearchFlag200000> {
public:
    ZelProductInfo_HybridDVR_Family201000(u32 oem, const ZelString& name);
    ~ZelProductInfo_HybridDVR_Family201000() override;

protected:
    ZelProductInfo_HybridDVR_Family201000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    // All ten hybrid values and the tag 11 flag are written; unlike the device counts, none is
    // skipped.
    void applyModelRow(const HybridDeviceRow& row) { applyHybridDevice(*this, row); }
};

// The mobile recorders. The factory builds the bare family code as the category object with the
// family class; this constructor does exactly that.
class ZelProductInfo_DVR_Family190000 : public CatalogCorrected<ZelProductInfo_DVR, &correctDvrFamily190000> {
public:
    ZelProductInfo_DVR_Family190000(u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family190000() override;

protected:
    ZelProductInfo_DVR_Family190000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
};

// Hybrid family 280000, built on block280000. Its base class carries no correction function.
class ZelProductInfo_HybridDVR_Family280000 : public ZelProductInfo_HybridDVR {
public:
    ZelProductInfo_HybridDVR_Family280000(u32 oem, const ZelString& name);
    ~ZelProductInfo_HybridDVR_Family280000() override;

protected:
    ZelProductInfo_HybridDVR_Family280000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(const HybridDeviceRow& row) { applyHybridDevice(*this, row); }
};

// Audio-in, audio-out and alarm-out use kFamilyCount, so they keep block190000's values of 2, 1
// and 2. The model ends with 4 cameras, 2 audio-in, 1 audio-out, 4 alarm-in, 2 alarm-out and 4
// text-in.
class ZelProductInfo_DVR_Model190001 final
    : public CatalogModel<ZelProductInfo_DVR_Model190001, ZelProductInfo_DVR_Family190000, 190001,
          DeviceCountsRow {4, DeviceCountsRow::kFamilyCount, DeviceCountsRow::kFamilyCount, 4,
              DeviceCountsRow::kFamilyCount, 4}> {
public:
    using CatalogModel::CatalogModel;
};

// Same pattern as 190001 with 8 in place of 4.
class ZelProductInfo_DVR_Model190002 final
    : public CatalogModel<ZelProductInfo_DVR_Model190002, ZelProductInfo_DVR_Family190000, 190002,
          DeviceCountsRow {8, DeviceCountsRow::kFamilyCount, DeviceCountsRow::kFamilyCount, 8,
              DeviceCountsRow::kFamilyCount, 8}> {
public:
    using CatalogModel::CatalogModel;
};

// Sixteen cameras with one audio-in and one audio-out, and code 120 added to both sets.
class ZelProductInfo_DVR_Model200001 final
    : public CatalogModel<ZelProductInfo_DVR_Model200001, ZelProductInfo_DVR_Family200000, 200001,
          DeviceCountsRow {16, 1, 1, 16, 16, 16}, AddedEventCode {120}> {
public:
    using CatalogModel::CatalogModel;
};

// The status converter recognises this class at run time.
class ZelProductInfo_DVR_Model200002 final
    : public CatalogModel<ZelProductInfo_DVR_Model200002, ZelProductInfo_DVR_Family200000, 200002,
          DeviceCountsRow {32, 32, 1, 32, 32, 16}, AddedEventCode {120}> {
public:
    using CatalogModel::CatalogModel;
};

// The hybrid row is written after the family block. Its constructor then overrides tags 3 and 11
// at OEM 110.
class ZelProductInfo_HybridDVR_Model201001 final
    : public CatalogModel<ZelProductInfo_HybridDVR_Model201001, ZelProductInfo_HybridDVR_Family201000, 201001,
          DeviceCountsRow {16, 16, 1, 16, 16, 16},
          HybridDeviceRow {16, 16, 16, 0, 1, 16, 16, 0, 0, 0, true}> {
public:
    // OEM 110: HybridDeviceCaps tag 3 = 0 and tag 11 false.
    ZelProductInfo_HybridDVR_Model201001(u32 oem, const ZelString& name);
};

// Same counts and extra code as 200001, but built on family 202000's codecs and OEM rules.
class ZelProductInfo_DVR_Model202002 final
    : public CatalogModel<ZelProductInfo_DVR_Model202002, ZelProductInfo_DVR_Family202000, 202002,
          DeviceCountsRow {16, 16, 1, 16, 16, 16}, AddedEventCode {120}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model202003 final
    : public CatalogModel<ZelProductInfo_DVR_Model202003, ZelProductInfo_DVR_Family202000, 202003,
          DeviceCountsRow {32, 32, 1, 32, 32, 16}, AddedEventCode {120}> {
public:
    using CatalogModel::CatalogModel;
};

// WithAudio200000 {true} and AddedEventCode {102} give back exactly what block203000 removed.
class ZelProductInfo_DVR_Model203001 final
    : public CatalogModel<ZelProductInfo_DVR_Model203001, ZelProductInfo_DVR_Family203000, 203001,
          DeviceCountsRow {16, 16, 1, 16, 16, 16}, WithAudio200000 {true}, AddedEventCode {102}> {
public:
    using CatalogModel::CatalogModel;
};

// It gets the same audio and 102 restore as 203001, but only one audio-in and four text-ins, and
// Accessable 3 and 4 stay off from its family.
class ZelProductInfo_DVR_Model204001 final
    : public CatalogModel<ZelProductInfo_DVR_Model204001, ZelProductInfo_DVR_Family204000, 204001,
          DeviceCountsRow {16, 1, 1, 16, 16, 4}, WithAudio200000 {true}, AddedEventCode {102}> {
public:
    using CatalogModel::CatalogModel;
};

// The device row sets 17 audio-outs against 16 of the other counts. The hybrid row has zeros only
// at tags 4 and 8.
class ZelProductInfo_HybridDVR_Model280001 final
    : public CatalogModel<ZelProductInfo_HybridDVR_Model280001, ZelProductInfo_HybridDVR_Family280000, 280001,
          DeviceCountsRow {16, 16, 17, 16, 16, 16},
          HybridDeviceRow {16, 16, 16, 0, 16, 16, 1, 0, 16, 16, true}> {
public:
    using CatalogModel::CatalogModel;
};

// The factory entries of the group: these families, those of RecorderFamilies60000.h and
// VideoServerFamilies.h.
CatalogRows recorderFamilyRowsB();

} // namespace Tavo
