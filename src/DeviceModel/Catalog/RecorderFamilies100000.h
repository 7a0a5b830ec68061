/*
 * Declares the families built in RecorderFamilies100000.cpp, the per-model value rows and one
 * final class per model. KESTROM_ROW_MODEL binds a model class to its family, code and row through
 * CatalogModel and inherits CatalogModel's constructors. Families 100000, 101000, 102000 and
 * 102100 sit on CatalogCorrected with their correctFamily function as template argument, so 101000
 * and 102100 wrap their parent class with a correction of their own. 250000 and 260000 derive
 * straight from their base. Plain recorder rows are RecorderFamiliesAEdit::Counts written by
 * setCounts. Hybrid rows are HybridModelRow values written by applyHybridRow, with an OEM 480
 * variant.
 */
#pragma once
// Recorder families 100000 (with its sub-family 101000) and 250000, hybrid recorder families
// 102000 (with its sub-family 102100) and 260000.
#include "DeviceModel/Catalog/RecorderFamiliesAEdit.h"
#include "DeviceModel/ZelProductInfo_DVR.h"
#include "DeviceModel/ZelProductInfo_HybridDVR.h"

namespace Tavo {

// Each edits the record in place and acts only on its family's listed model codes; any other code
// returns with the record unchanged.
void correctFamily100000(ZelProductInfo_DVR& product);
void correctFamily101000(ZelProductInfo_DVR& product);
void correctFamily102000(ZelProductInfo_HybridDVR& product);
void correctFamily102100(ZelProductInfo_HybridDVR& product);

// A hybrid model's row: counts, counts at OEM 480 (where they differ), and the HybridDeviceCaps
// values of tags 1 to 10 (tag 11 stays false in every row).
struct HybridModelRow {
    // Used for every OEM but 480.
    RecorderFamiliesAEdit::Counts counts;
    // Equals counts in every row below except k102001 and k102101, where each of the first five
    // values is 8 higher.
    RecorderFamiliesAEdit::Counts countsOem480;
    // Index t - 1 holds tag t; the zero initializer leaves any omitted trailing tag at 0.
    u8 hybrid[10] = {};
    // OEM 480 raises HybridDeviceCaps tags 3, 4, 8, 9 and 10 to 16.
    bool widerAtOem480 = false;
    // When true, applyHybridRow inserts event code 200008 after the family block has written the
    // event set.
    bool adds200008 = false;
};

// The (OEM code, name) constructors serve the factory for a bare family or sub-family code: a
// top family gets the category defaults only, 101000 and 102100 their parent's block with the
// extra flag set. The defaults constructors write the block and end the list in the given model
// code; the extra flag (accessable tag 14) widens access tag 7 by bit 19.
class ZelProductInfo_DVR_Family100000 : public CatalogCorrected<ZelProductInfo_DVR, &correctFamily100000> {
public:
    ZelProductInfo_DVR_Family100000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family100000(CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool extra);
    ~ZelProductInfo_DVR_Family100000() override;

protected:
    // Writes the six counts through setCounts, with no OEM choice, unlike the hybrid row.
    void applyModelRow(const RecorderFamiliesAEdit::Counts& counts)
    {
        RecorderFamiliesAEdit::setCounts(*this, counts);
    }
};

// Wraps Family100000, so its records get block100000 and Family100000's applyModelRow, with
// correctFamily101000 as its own correction.
class ZelProductInfo_DVR_Family101000
    : public CatalogCorrected<ZelProductInfo_DVR_Family100000, &correctFamily101000> {
public:
    ZelProductInfo_DVR_Family101000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family101000(CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool extra);
    ~ZelProductInfo_DVR_Family101000() override;
};

class ZelProductInfo_HybridDVR_Family102000
    : public CatalogCorrected<ZelProductInfo_HybridDVR, &correctFamily102000> {
public:
    ZelProductInfo_HybridDVR_Family102000(u32 oem, const ZelString& name);
    ZelProductInfo_HybridDVR_Family102000(
        CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool extra);
    ~ZelProductInfo_HybridDVR_Family102000() override;

protected:
    // Defined through applyHybridRow, as in family 260000.
    void applyModelRow(const HybridModelRow& row);
};

// Wraps Family102000, so block102000 and the hybrid row apply. Its defaults constructor adds
// block102100's OEM 140 step afterwards.
class ZelProductInfo_HybridDVR_Family102100
    : public CatalogCorrected<ZelProductInfo_HybridDVR_Family102000, &correctFamily102100> {
public:
    ZelProductInfo_HybridDVR_Family102100(u32 oem, const ZelString& name);
    ZelProductInfo_HybridDVR_Family102100(
        CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool extra);
    ~ZelProductInfo_HybridDVR_Family102100() override;
};

// No correction: what a peer stores stands.
class ZelProductInfo_DVR_Family250000 : public ZelProductInfo_DVR {
public:
    ZelProductInfo_DVR_Family250000(u32 oem, const ZelString& name);
    // No extra flag: block250000 always sets accessable tag 14.
    ZelProductInfo_DVR_Family250000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family250000() override;

protected:
    void applyModelRow(const RecorderFamiliesAEdit::Counts& counts)
    {
        RecorderFamiliesAEdit::setCounts(*this, counts);
    }
};

// Block 102000's records with its own fixed values; no correction.
class ZelProductInfo_HybridDVR_Family260000 : public ZelProductInfo_HybridDVR {
public:
    ZelProductInfo_HybridDVR_Family260000(u32 oem, const ZelString& name);
    // No extra flag: block260000 always runs block102000 with the flag set.
    ZelProductInfo_HybridDVR_Family260000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_HybridDVR_Family260000() override;

protected:
    void applyModelRow(const HybridModelRow& row);
};

namespace RecorderRows {
using C = RecorderFamiliesAEdit::Counts;
// The 101000 rows differ from the matching 100000 rows only in the second value (8 and 16 against
// 4). The 250000 rows have 2 as their fifth value where the others have 4.
inline constexpr C k100001 {8, 4, 1, 8, 4, 8};
inline constexpr C k100002 {16, 4, 1, 16, 4, 14};
inline constexpr C k100003 {4, 4, 1, 4, 4, 4};
inline constexpr C k101001 {8, 8, 1, 8, 4, 8};
inline constexpr C k101002 {16, 16, 1, 16, 4, 14};
inline constexpr C k250001 {8, 4, 1, 8, 2, 8};
inline constexpr C k250002 {16, 4, 1, 16, 2, 16};
// Both flags are true. At OEM 480 the counts become {24, 20, 17, 24, 20, 8}, and hybrid tags 3, 4,
// 8, 9 and 10 become 16.
inline constexpr HybridModelRow k102001 {
    {16, 12, 9, 16, 12, 8}, {24, 20, 17, 24, 20, 8}, {8, 8, 8, 8, 4, 4, 1, 8, 8, 8}, true, true};
inline constexpr HybridModelRow k102002 {
    {32, 20, 17, 32, 20, 16}, {32, 20, 17, 32, 20, 16}, {16, 16, 16, 16, 4, 4, 1, 16, 16, 16}, false, true};
// The only 102000-family row that does not add event 200008.
inline constexpr HybridModelRow k102003 {
    {8, 8, 5, 8, 5, 4}, {8, 8, 5, 8, 5, 4}, {4, 4, 4, 4, 1, 4, 1, 4, 4, 4}, false, false};
inline constexpr HybridModelRow k102004 {
    {8, 8, 5, 8, 8, 4}, {8, 8, 5, 8, 8, 4}, {4, 4, 4, 4, 4, 4, 1, 4, 4, 4}, false, true};
inline constexpr HybridModelRow k102101 {
    {16, 16, 9, 16, 12, 8}, {24, 24, 17, 24, 20, 8}, {8, 8, 8, 8, 4, 8, 1, 8, 8, 8}, true, true};
inline constexpr HybridModelRow k102102 {
    {32, 32, 17, 32, 20, 16}, {32, 32, 17, 32, 20, 16}, {16, 16, 16, 16, 4, 16, 1, 16, 16, 16}, false, true};
// The 260000 rows set neither flag, so OEM 480 changes nothing they write.
inline constexpr HybridModelRow k260001 {
    {12, 8, 5, 12, 6, 8}, {12, 8, 5, 12, 6, 8}, {8, 8, 4, 4, 2, 4, 1, 4, 4, 4}, false, false};
inline constexpr HybridModelRow k260002 {
    {20, 8, 5, 20, 6, 16}, {20, 8, 5, 20, 6, 16}, {16, 16, 4, 4, 2, 4, 1, 4, 4, 4}, false, false};
inline constexpr HybridModelRow k260003 {
    {8, 8, 5, 8, 6, 4}, {8, 8, 5, 8, 6, 4}, {4, 4, 4, 4, 2, 4, 1, 4, 4, 4}, false, false};
} // namespace RecorderRows

// Models: (OEM code, name[, extra flag]); copy keeps the class.
#define KESTROM_ROW_MODEL(Class, Family, Code, Row)                                                          \
    class Class final : public CatalogModel<Class, Family, Code, Row> {                                      \
    public:                                                                                                  \
        using CatalogModel::CatalogModel;                                                                    \
    }

// Each model class is final. The family template argument decides which block, correction and
// applyModelRow its records get.
KESTROM_ROW_MODEL(
    ZelProductInfo_DVR_Model100001, ZelProductInfo_DVR_Family100000, 100001, RecorderRows::k100001);
KESTROM_ROW_MODEL(
    ZelProductInfo_DVR_Model100002, ZelProductInfo_DVR_Family100000, 100002, RecorderRows::k100002);
KESTROM_ROW_MODEL(
    ZelProductInfo_DVR_Model100003, ZelProductInfo_DVR_Family100000, 100003, RecorderRows::k100003);
KESTROM_ROW_MODEL(
    ZelProductInfo_DVR_Model101001, ZelProductInfo_DVR_Family101000, 101001, RecorderRows::k101001);
KESTROM_ROW_MODEL(
    ZelProductInfo_DVR_Model101002, ZelProductInfo_DVR_Family101000, 101002, RecorderRows::k101002);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model102001, ZelProductInfo_HybridDVR_Family102000, 102001,
    RecorderRows::k102001);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model102002, ZelProductInfo_HybridDVR_Family102000, 102002,
    RecorderRows::k102002);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model102003, ZelProductInfo_HybridDVR_Family102000, 102003,
    RecorderRows::k102003);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model102004, ZelProductInfo_HybridDVR_Family102000, 102004,
    RecorderRows::k102004);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model102101, ZelProductInfo_HybridDVR_Family102100, 102101,
    RecorderRows::k102101);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model102102, ZelProductInfo_HybridDVR_Family102100, 102102,
    RecorderRows::k102102);
KESTROM_ROW_MODEL(
    ZelProductInfo_DVR_Model250001, ZelProductInfo_DVR_Family250000, 250001, RecorderRows::k250001);
KESTROM_ROW_MODEL(
    ZelProductInfo_DVR_Model250002, ZelProductInfo_DVR_Family250000, 250002, RecorderRows::k250002);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model260001, ZelProductInfo_HybridDVR_Family260000, 260001,
    RecorderRows::k260001);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model260002, ZelProductInfo_HybridDVR_Family260000, 260002,
    RecorderRows::k260002);
KESTROM_ROW_MODEL(ZelProductInfo_HybridDVR_Model260003, ZelProductInfo_HybridDVR_Family260000, 260003,
    RecorderRows::k260003);

#undef KESTROM_ROW_MODEL

// Returns each family row followed by its models.
CatalogRows recorderFamily100000Rows();

} // namespace Tavo
