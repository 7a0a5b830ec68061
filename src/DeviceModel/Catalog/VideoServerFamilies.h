#pragma once
// Video-server families 20000 (network video encoders) and 1040000 (video-analysis server), and
// their models.
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/Catalog/RecorderFamiliesBRows.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"

namespace Tavo {

// Models 20001 to 20004: 300000 added when missing (20001, 20002: 3 and 4 when 3 is missing),
// admin tag 2 raised to 2 and tag 4 to true. Admin tag 3 stays as read.
void correctVideoServerFamily20000(ZelProductInfo_VideoServer& product);

// The encoder values of models 20001 to 20004 beyond their counts.
struct Row20000 {
    bool accessable3And4And13; // 20001
    bool accessable8; // audio: Accessable tag 8, Access tags 5 and 6 = 1, audio mode 4
    bool events1To4And201And202; // 20001, 20002
    bool ptzOff; // 20003, 20004
};

class ZelProductInfo_VideoServer_Family20000
    : public CatalogCorrected<ZelProductInfo_VideoServer, &correctVideoServerFamily20000> {
public:
    ZelProductInfo_VideoServer_Family20000(u32 oem, const ZelString& name);
    ~ZelProductInfo_VideoServer_Family20000() override;

protected:
    ZelProductInfo_VideoServer_Family20000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const DeviceCountsRow& row) { applyDeviceCounts(*this, row); }
    void applyModelRow(const Row20000& row);
};

// Vendor 1 for the bare family code, vendor 6 for the defaults constructor (and so its model).
class ZelProductInfo_VideoServer_Family1040000 : public ZelProductInfo_VideoServer {
public:
    ZelProductInfo_VideoServer_Family1040000(u32 oem, const ZelString& name);
    ~ZelProductInfo_VideoServer_Family1040000() override;

protected:
    ZelProductInfo_VideoServer_Family1040000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
};

class ZelProductInfo_VideoServer_Model20001 final
    : public CatalogModel<ZelProductInfo_VideoServer_Model20001, ZelProductInfo_VideoServer_Family20000,
          20001, DeviceCountsRow {1, 1, 1, 1, 1, 0}, Row20000 {true, true, true, false}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_VideoServer_Model20002 final
    : public CatalogModel<ZelProductInfo_VideoServer_Model20002, ZelProductInfo_VideoServer_Family20000,
          20002, DeviceCountsRow {4, 1, 1, 4, 1, 0}, Row20000 {false, true, true, false}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_VideoServer_Model20003 final
    : public CatalogModel<ZelProductInfo_VideoServer_Model20003, ZelProductInfo_VideoServer_Family20000,
          20003, DeviceCountsRow {1, 1, 1, 0, 0, 0}, Row20000 {false, true, false, true}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_VideoServer_Model20004 final
    : public CatalogModel<ZelProductInfo_VideoServer_Model20004, ZelProductInfo_VideoServer_Family20000,
          20004, DeviceCountsRow {1, 0, 0, 0, 0, 0}, Row20000 {false, false, false, true}> {
public:
    using CatalogModel::CatalogModel;
};

// An encoder with search, clip copy and another codec set.
class ZelProductInfo_VideoServer_Model20005 final
    : public CatalogModel<ZelProductInfo_VideoServer_Model20005, ZelProductInfo_VideoServer_Family20000,
          20005, DeviceCountsRow {1, 1, 1, 1, 1, 0}> {
public:
    ZelProductInfo_VideoServer_Model20005(u32 oem, const ZelString& name);
};

class ZelProductInfo_VideoServer_Model1040001 final
    : public CatalogModel<ZelProductInfo_VideoServer_Model1040001, ZelProductInfo_VideoServer_Family1040000,
          1040001> {
public:
    using CatalogModel::CatalogModel;
};

CatalogRows videoServerFamilyRows();

} // namespace Tavo
