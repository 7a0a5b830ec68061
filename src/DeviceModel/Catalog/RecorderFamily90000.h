#pragma once
// Recorder family 90000 with its sub-families 91000, 91100, 92000, 92100 and 93000.
#include "DeviceModel/Catalog/RecorderFamiliesAEdit.h"
#include "DeviceModel/ZelProductInfo_DVR.h"

namespace Tavo {

// The corrections of each level; a level's class runs those of the levels above it first.
void correctFamily90000(ZelProductInfo_DVR& product);
void correctFamily91000(ZelProductInfo_DVR& product);
void correctFamily91100(ZelProductInfo_DVR& product);
void correctFamily92000(ZelProductInfo_DVR& product);
void correctFamily92100(ZelProductInfo_DVR& product);
void correctFamily93000(ZelProductInfo_DVR& product);

// The (OEM code, name) constructors serve the factory for a bare family or sub-family code: 90000
// gets the category defaults only, a sub-family its parent's block under its own code. The
// defaults constructors (kCatalogDefaults, model code, OEM code, name) write the level's block
// and end the list in the given model code.
class ZelProductInfo_DVR_Family90000 : public CatalogCorrected<ZelProductInfo_DVR, &correctFamily90000> {
public:
    ZelProductInfo_DVR_Family90000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family90000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family90000() override;
};

class ZelProductInfo_DVR_Family91000
    : public CatalogCorrected<ZelProductInfo_DVR_Family90000, &correctFamily91000> {
public:
    ZelProductInfo_DVR_Family91000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family91000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family91000() override;
};

class ZelProductInfo_DVR_Family91100
    : public CatalogCorrected<ZelProductInfo_DVR_Family91000, &correctFamily91100> {
public:
    ZelProductInfo_DVR_Family91100(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family91100(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family91100() override;
};

class ZelProductInfo_DVR_Family92000
    : public CatalogCorrected<ZelProductInfo_DVR_Family90000, &correctFamily92000> {
public:
    ZelProductInfo_DVR_Family92000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family92000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family92000() override;
};

class ZelProductInfo_DVR_Family92100
    : public CatalogCorrected<ZelProductInfo_DVR_Family92000, &correctFamily92100> {
public:
    ZelProductInfo_DVR_Family92100(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family92100(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family92100() override;
};

class ZelProductInfo_DVR_Family93000
    : public CatalogCorrected<ZelProductInfo_DVR_Family90000, &correctFamily93000> {
public:
    ZelProductInfo_DVR_Family93000(u32 oem, const ZelString& name);
    ZelProductInfo_DVR_Family93000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    ~ZelProductInfo_DVR_Family93000() override;
};

// Models: (OEM code, name[, audio flag]); copy keeps the class.
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model90001, ZelProductInfo_DVR_Family90000, bool audio);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model90002, ZelProductInfo_DVR_Family90000, bool audio);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model90003, ZelProductInfo_DVR_Family90000, bool audio);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model91001, ZelProductInfo_DVR_Family91000);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model91002, ZelProductInfo_DVR_Family91000);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model91101, ZelProductInfo_DVR_Family91100);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model92001, ZelProductInfo_DVR_Family92000);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model92002, ZelProductInfo_DVR_Family92000);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model92101, ZelProductInfo_DVR_Family92100, bool audio);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model93001, ZelProductInfo_DVR_Family93000);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model93002, ZelProductInfo_DVR_Family93000);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model93003, ZelProductInfo_DVR_Family93000);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model93004, ZelProductInfo_DVR_Family93000, bool audio);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model93005, ZelProductInfo_DVR_Family93000, bool audio);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model93006, ZelProductInfo_DVR_Family93000);
KESTROM_RECORDER_MODEL(ZelProductInfo_DVR_Model93007, ZelProductInfo_DVR_Family93000, bool audio);

// The factory entries of this family tree.
CatalogRows recorderFamily90000Rows();

} // namespace Tavo
