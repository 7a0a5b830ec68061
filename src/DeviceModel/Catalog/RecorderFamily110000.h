#pragma once
// Recorder family 110000 with its sub-families 111000, 111100, 111200 and 111300, and recorder
// family 120000.
#include "DeviceModel/Catalog/RecorderFamiliesAEdit.h"
#include "DeviceModel/ZelProductInfo_DVR.h"

namespace Tavo {

void correctFamily110000(ZelProductInfo_DVR& product);
void correctFamily111000(ZelProductInfo_DVR& product);
void correctFamily111100(ZelProductInfo_DVR& product);
void correctFamily111200(ZelProductInfo_DVR& product);
void correctFamily120000(ZelProductInfo_DVR& product);

// The (OEM code, name) constructors serve the factory for a bare family or sub-family code:
// 110000 and 120000 get the category defaults only; 111000 Block 110000; 111100 Block 111000
// with audio; 111200 Block 111000 without audio; 111300 Block 111100 with audio. The defaults
// constructors write the level's block and end the list in the given model code; from 111000
// down the audio flag false applies the no-audio adjustment.
class ZelProductInfo_DVR_Family110000 : public CatalogCorrected<ZelProductInfo_DVR, &correctFamily110000> {
public:
    ZelProductInfo_DVR_Family110000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family110000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family110000() override;
};

class ZelProductInfo_DVR_Family111000
    : public CatalogCorrected<ZelProductInfo_DVR_Family110000, &correctFamily111000> {
public:
    ZelProductInfo_DVR_Family111000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family111000(CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool audio);
    ~ZelProductInfo_DVR_Family111000() override;
};

class ZelProductInfo_DVR_Family111100
    : public CatalogCorrected<ZelProductInfo_DVR_Family111000, &correctFamily111100> {
public:
    ZelProductInfo_DVR_Family111100(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family111100(CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool audio);
    ~ZelProductInfo_DVR_Family111100() override;
};

// Its models always have audio; only the factory's bare 111200 object is built without.
class ZelProductInfo_DVR_Family111200
    : public CatalogCorrected<ZelProductInfo_DVR_Family111000, &correctFamily111200> {
public:
    ZelProductInfo_DVR_Family111200(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family111200(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family111200() override;

protected:
    void applyModelRow(const RecorderFamiliesAEdit::Counts& counts)
    {
        RecorderFamiliesAEdit::setCounts(*this, counts);
    }
};

// No correction of its own: the reading hooks of 111100 stand.
class ZelProductInfo_DVR_Family111300 : public ZelProductInfo_DVR_Family111100 {
public:
    ZelProductInfo_DVR_Family111300(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family111300(CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool audio);
    ~ZelProductInfo_DVR_Family111300() override;
};

class ZelProductInfo_DVR_Family120000 : public CatalogCorrected<ZelProductInfo_DVR, &correctFamily120000> {
public:
    ZelProductInfo_DVR_Family120000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family120000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family120000() override;

protected:
    void applyModelRow(const RecorderFamiliesAEdit::Counts& counts)
    {
        RecorderFamiliesAEdit::setCounts(*this, counts);
    }
};

// Models: (OEM code, name, then the flags the factory passes: the extra flag for 110001 and
// 110002, the audio flag and the extra flag for 111001 and 111002, the audio flag for 111101,
// 111301 and 111302); copy keeps the class.
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model110001, ZelProductInfo_DVR_Family110000, bool extra);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model110002, ZelProductInfo_DVR_Family110000, bool extra);
KESTROM_RECORDER_MODEL(
    ZelProductInfo_DVR_Model111001, ZelProductInfo_DVR_Family111000, bool audio, bool extra);
KESTROM_RECORDER_MODEL(
    ZelProductInfo_DVR_Model111002, ZelProductInfo_DVR_Family111000, bool audio, bool extra);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model111101, ZelProductInfo_DVR_Family111100, bool audio);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model111301, ZelProductInfo_DVR_Family111300, bool audio);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model111302, ZelProductInfo_DVR_Family111300, bool audio);

namespace RecorderRows {
inline constexpr RecorderFamiliesAEdit::Counts k111201 {8, 4, 1, 8, 2, 0};
inline constexpr RecorderFamiliesAEdit::Counts k111202 {16, 4, 1, 16, 2, 0};
inline constexpr RecorderFamiliesAEdit::Counts k120001 {8, 2, 1, 8, 2, 8};
inline constexpr RecorderFamiliesAEdit::Counts k120002 {16, 2, 1, 8, 2, 16};
inline constexpr RecorderFamiliesAEdit::Counts k120003 {4, 2, 1, 8, 2, 4};
inline constexpr RecorderFamiliesAEdit::Counts k120004 {8, 2, 1, 8, 2, 8};
} // namespace RecorderRows

class ZelProductInfo_DVR_Model111201 final
    : public CatalogModel<ZelProductInfo_DVR_Model111201, ZelProductInfo_DVR_Family111200, 111201,
          RecorderRows::k111201> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model111202 final
    : public CatalogModel<ZelProductInfo_DVR_Model111202, ZelProductInfo_DVR_Family111200, 111202,
          RecorderRows::k111202> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model120001 final
    : public CatalogModel<ZelProductInfo_DVR_Model120001, ZelProductInfo_DVR_Family120000, 120001,
          RecorderRows::k120001> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model120002 final
    : public CatalogModel<ZelProductInfo_DVR_Model120002, ZelProductInfo_DVR_Family120000, 120002,
          RecorderRows::k120002> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model120003 final
    : public CatalogModel<ZelProductInfo_DVR_Model120003, ZelProductInfo_DVR_Family120000, 120003,
          RecorderRows::k120003> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_DVR_Model120004 final
    : public CatalogModel<ZelProductInfo_DVR_Model120004, ZelProductInfo_DVR_Family120000, 120004,
          RecorderRows::k120004> {
public:
    using CatalogModel::CatalogModel;
};

// The factory entries of these families, the alias 111003 among them.
CatalogRows recorderFamily110000Rows();

} // namespace Tavo
