/*
 * Builds the maker's own IP-camera families under vendor 1 and lists their factory rows, all of
 * product type 2. Each family's defaults constructor appends the model code and runs the family
 * block from CameraBlocks; families from 130000 on then store the row's camera flag. A model class
 * next applies its row values, and for 210000 also its irregular row. Families 50000, 130000 and
 * 210000 sit over CatalogCorrected, so their correction runs after every capability read; the
 * other four derive straight from the camera category and have no correction.
 */
#include "DeviceModel/Catalog/IpCameraFamilies.h"

#include "DeviceModel/Catalog/CameraBlocks.h"

namespace Tavo {

namespace {
// Vendor code given to every family constructor in this file.
constexpr u32 kVendor = 1;
} // namespace

// Passed to CatalogCorrected as the Correct argument of family 50000, so it runs after an archive
// or stream read and sees the values just read rather than the constructor's block.
void correctIpCameraFamily50000(ZelProductInfo_IpCamera& product)
{
    CameraBlocks::correction50000(product);
}

// The same hook for family 130000.
void correctIpCameraFamily130000(ZelProductInfo_IpCamera& product)
{
    CameraBlocks::correction130000(product);
}

// The same hook for family 210000.
void correctIpCameraFamily210000(ZelProductInfo_IpCamera& product)
{
    CameraBlocks::correction210000(product);
}

// --- 50000

ZelProductInfo_IpCamera_Family50000::ZelProductInfo_IpCamera_Family50000(u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 50000, oem, name)
{
}

// Model path: the defaults tag keeps this constructor from matching the bare (oem, name) one.
// There is no camera-flag parameter, because block50000 chooses the PTZ flag from the model code's
// range; this is also why the 50000 model rows pass no extra argument.
ZelProductInfo_IpCamera_Family50000::ZelProductInfo_IpCamera_Family50000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 50000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::block50000(*this, model);
}

ZelProductInfo_IpCamera_Family50000::~ZelProductInfo_IpCamera_Family50000() = default;

// --- 130000

ZelProductInfo_IpCamera_Family130000::ZelProductInfo_IpCamera_Family130000(u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 130000, oem, name)
{
}

// Every model row of this family passes true as the camera flag.
ZelProductInfo_IpCamera_Family130000::ZelProductInfo_IpCamera_Family130000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag)
    : CatalogCorrected(kVendor, 130000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::block130000(*this);
    // This is set after the block, so the row's flag wins over whatever block130000 put in this
    // field.
    _cameraCaps._tag1 = cameraFlag;
}

ZelProductInfo_IpCamera_Family130000::~ZelProductInfo_IpCamera_Family130000() = default;

// CatalogModel calls this once per row value, after the family constructor has finished, so these
// four fields overwrite the block's values. Accessable tag 8 is cleared for every model of the
// family, whatever the row holds.
void ZelProductInfo_IpCamera_Family130000::applyModelRow(const Row130000& row)
{
    _remoteAccessableCaps._tag8 = false;
    _deviceCaps._audioOuts = row.audioOuts;
    _remoteAccessCaps._tag6 = row.access6;
    _remoteAudioCaps._mode = row.audioMode;
}

// --- 170000

ZelProductInfo_IpCamera_Family170000::ZelProductInfo_IpCamera_Family170000(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(kVendor, 170000, oem, name)
{
}

// There is no CatalogCorrected level here, so values read for this family are kept with no
// load-time correction. Models 170001 and 170002 are listed with a false camera flag and the other
// models of the family with true.
ZelProductInfo_IpCamera_Family170000::ZelProductInfo_IpCamera_Family170000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag)
    : ZelProductInfo_IpCamera(kVendor, 170000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::block170000(*this);
    _cameraCaps._tag1 = cameraFlag;
}

ZelProductInfo_IpCamera_Family170000::~ZelProductInfo_IpCamera_Family170000() = default;

// --- 180000

ZelProductInfo_IpCamera_Family180000::ZelProductInfo_IpCamera_Family180000(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(kVendor, 180000, oem, name)
{
}

ZelProductInfo_IpCamera_Family180000::ZelProductInfo_IpCamera_Family180000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag)
    : ZelProductInfo_IpCamera(kVendor, 180000, oem, name)
{
    appendModelCode(model);
    // The OEM code is passed on because block180000 sets accessable tag 15 to 1 for OEM 200.
    CameraBlocks::block180000(*this, oem);
    _cameraCaps._tag1 = cameraFlag;
}

ZelProductInfo_IpCamera_Family180000::~ZelProductInfo_IpCamera_Family180000() = default;

// The row value picks one of presets 1 to 4, which is written over what Block 180000 left.
void ZelProductInfo_IpCamera_Family180000::applyModelRow(int preset)
{
    CameraBlocks::preset180000(*this, preset);
}

// --- 210000

ZelProductInfo_IpCamera_Family210000::ZelProductInfo_IpCamera_Family210000(u32 oem, const ZelString& name)
    : CatalogCorrected(kVendor, 210000, oem, name)
{
}

// The irregular rows are not applied here; each model constructor applies its own once this
// constructor and CatalogModel's have run.
ZelProductInfo_IpCamera_Family210000::ZelProductInfo_IpCamera_Family210000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag)
    : CatalogCorrected(kVendor, 210000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::block210000(*this);
    _cameraCaps._tag1 = cameraFlag;
}

ZelProductInfo_IpCamera_Family210000::~ZelProductInfo_IpCamera_Family210000() = default;

// Takes the runtime OEM code, which a template row value cannot carry: for 210003 to 210005, OEM
// 200 changes the result.
void ZelProductInfo_IpCamera_Family210000::applyIrregularRow(u32 model, u32 oem)
{
    CameraBlocks::row210000(*this, model, oem);
}

// This runs last at construction, after the block, the camera flag and any row values;
// correction210000 still follows it on every capability read.
ZelProductInfo_IpCamera_Model210001::ZelProductInfo_IpCamera_Model210001(
    u32 oem, const ZelString& name, bool cameraFlag)
    : CatalogModel(oem, name, cameraFlag)
{
    applyIrregularRow(kModelCode, oem);
}

ZelProductInfo_IpCamera_Model210002::ZelProductInfo_IpCamera_Model210002(
    u32 oem, const ZelString& name, bool cameraFlag)
    : CatalogModel(oem, name, cameraFlag)
{
    applyIrregularRow(kModelCode, oem);
}

ZelProductInfo_IpCamera_Model210003::ZelProductInfo_IpCamera_Model210003(
    u32 oem, const ZelString& name, bool cameraFlag)
    : CatalogModel(oem, name, cameraFlag)
{
    applyIrregularRow(kModelCode, oem);
}

ZelProductInfo_IpCamera_Model210004::ZelProductInfo_IpCamera_Model210004(
    u32 oem, const ZelString& name, bool cameraFlag)
    : CatalogModel(oem, name, cameraFlag)
{
    applyIrregularRow(kModelCode, oem);
}

ZelProductInfo_IpCamera_Model210005::ZelProductInfo_IpCamera_Model210005(
    u32 oem, const ZelString& name, bool cameraFlag)
    : CatalogModel(oem, name, cameraFlag)
{
    applyIrregularRow(kModelCode, oem);
}

// --- 220000

ZelProductInfo_IpCamera_Family220000::ZelProductInfo_IpCamera_Family220000(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(kVendor, 220000, oem, name)
{
}

ZelProductInfo_IpCamera_Family220000::ZelProductInfo_IpCamera_Family220000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag)
    : ZelProductInfo_IpCamera(kVendor, 220000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::block220000(*this);
    // This is set after block220000, so the row's flag wins; preset220000 then runs over both.
    _cameraCaps._tag1 = cameraFlag;
}

ZelProductInfo_IpCamera_Family220000::~ZelProductInfo_IpCamera_Family220000() = default;

// The row value picks one of presets 1 to 3, which is written over Block 220000.
void ZelProductInfo_IpCamera_Family220000::applyModelRow(int preset)
{
    CameraBlocks::preset220000(*this, preset);
}

// --- 230000

ZelProductInfo_IpCamera_Family230000::ZelProductInfo_IpCamera_Family230000(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(kVendor, 230000, oem, name)
{
}

// Family 230000 has only its block: no row hook and no load-time correction.
ZelProductInfo_IpCamera_Family230000::ZelProductInfo_IpCamera_Family230000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag)
    : ZelProductInfo_IpCamera(kVendor, 230000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::block230000(*this);
    _cameraCaps._tag1 = cameraFlag;
}

ZelProductInfo_IpCamera_Family230000::~ZelProductInfo_IpCamera_Family230000() = default;

// Each family code is listed before its models with no extra argument, which builds the bare
// family with category defaults only. A model row's extra true or false reaches the model
// constructor as its camera flag; family 50000's models take none.
CatalogRows ipCameraFamilyRows()
{
    return {
        catalogRow<ZelProductInfo_IpCamera_Family50000>(2, 50000),
        catalogRow<ZelProductInfo_IpCamera_Model50001>(2, 50001),
        catalogRow<ZelProductInfo_IpCamera_Model50002>(2, 50002),
        catalogRow<ZelProductInfo_IpCamera_Model50003>(2, 50003),
        catalogRow<ZelProductInfo_IpCamera_Model50004>(2, 50004),
        catalogRow<ZelProductInfo_IpCamera_Model50005>(2, 50005),
        catalogRow<ZelProductInfo_IpCamera_Model50006>(2, 50006),
        catalogRow<ZelProductInfo_IpCamera_Model50011>(2, 50011),
        catalogRow<ZelProductInfo_IpCamera_Model50012>(2, 50012),
        catalogRow<ZelProductInfo_IpCamera_Model50013>(2, 50013),
        catalogRow<ZelProductInfo_IpCamera_Model50014>(2, 50014),
        catalogRow<ZelProductInfo_IpCamera_Model50015>(2, 50015),
        catalogRow<ZelProductInfo_IpCamera_Model50016>(2, 50016),
        catalogRow<ZelProductInfo_IpCamera_Model50021>(2, 50021),
        catalogRow<ZelProductInfo_IpCamera_Model50022>(2, 50022),
        catalogRow<ZelProductInfo_IpCamera_Model50023>(2, 50023),
        catalogRow<ZelProductInfo_IpCamera_Model50024>(2, 50024),
        catalogRow<ZelProductInfo_IpCamera_Model50025>(2, 50025),
        catalogRow<ZelProductInfo_IpCamera_Model50026>(2, 50026),
        catalogRow<ZelProductInfo_IpCamera_Family130000>(2, 130000),
        catalogRow<ZelProductInfo_IpCamera_Model130001, true>(2, 130001),
        catalogRow<ZelProductInfo_IpCamera_Model130002, true>(2, 130002),
        catalogRow<ZelProductInfo_IpCamera_Model130003, true>(2, 130003),
        catalogRow<ZelProductInfo_IpCamera_Model130004, true>(2, 130004),
        catalogRow<ZelProductInfo_IpCamera_Model130005, true>(2, 130005),
        catalogRow<ZelProductInfo_IpCamera_Model130006, true>(2, 130006),
        catalogRow<ZelProductInfo_IpCamera_Family170000>(2, 170000),
        catalogRow<ZelProductInfo_IpCamera_Model170001, false>(2, 170001),
        catalogRow<ZelProductInfo_IpCamera_Model170002, false>(2, 170002),
        catalogRow<ZelProductInfo_IpCamera_Model170003, true>(2, 170003),
        catalogRow<ZelProductInfo_IpCamera_Model170004, true>(2, 170004),
        catalogRow<ZelProductInfo_IpCamera_Model170005, true>(2, 170005),
        catalogRow<ZelProductInfo_IpCamera_Model170006, true>(2, 170006),
        catalogRow<ZelProductInfo_IpCamera_Family180000>(2, 180000),
        catalogRow<ZelProductInfo_IpCamera_Model180001, true>(2, 180001),
        catalogRow<ZelProductInfo_IpCamera_Model180002, true>(2, 180002),
        catalogRow<ZelProductInfo_IpCamera_Model180003, true>(2, 180003),
        catalogRow<ZelProductInfo_IpCamera_Model180004, true>(2, 180004),
        catalogRow<ZelProductInfo_IpCamera_Model180005, true>(2, 180005),
        catalogRow<ZelProductInfo_IpCamera_Model180006, true>(2, 180006),
        catalogRow<ZelProductInfo_IpCamera_Model180007, true>(2, 180007),
        catalogRow<ZelProductInfo_IpCamera_Model180008, true>(2, 180008),
        catalogRow<ZelProductInfo_IpCamera_Model180009, true>(2, 180009),
        catalogRow<ZelProductInfo_IpCamera_Model180010, true>(2, 180010),
        catalogRow<ZelProductInfo_IpCamera_Model180011, true>(2, 180011),
        catalogRow<ZelProductInfo_IpCamera_Model180012, true>(2, 180012),
        catalogRow<ZelProductInfo_IpCamera_Model180013, true>(2, 180013),
        catalogRow<ZelProductInfo_IpCamera_Model180014, true>(2, 180014),
        catalogRow<ZelProductInfo_IpCamera_Model180015, true>(2, 180015),
        catalogRow<ZelProductInfo_IpCamera_Model180016, true>(2, 180016),
        catalogRow<ZelProductInfo_IpCamera_Model180017, true>(2, 180017),
        catalogRow<ZelProductInfo_IpCamera_Family210000>(2, 210000),
        catalogRow<ZelProductInfo_IpCamera_Model210001, true>(2, 210001),
        catalogRow<ZelProductInfo_IpCamera_Model210002, true>(2, 210002),
        catalogRow<ZelProductInfo_IpCamera_Model210003, true>(2, 210003),
        catalogRow<ZelProductInfo_IpCamera_Model210004, true>(2, 210004),
        catalogRow<ZelProductInfo_IpCamera_Model210005, true>(2, 210005),
        catalogRow<ZelProductInfo_IpCamera_Family220000>(2, 220000),
        catalogRow<ZelProductInfo_IpCamera_Model220001, true>(2, 220001),
        catalogRow<ZelProductInfo_IpCamera_Model220002, true>(2, 220002),
        catalogRow<ZelProductInfo_IpCamera_Model220003, true>(2, 220003),
        catalogRow<ZelProductInfo_IpCamera_Model220004, true>(2, 220004),
        catalogRow<ZelProductInfo_IpCamera_Model220005, true>(2, 220005),
        catalogRow<ZelProductInfo_IpCamera_Model220006, true>(2, 220006),
        catalogRow<ZelProductInfo_IpCamera_Model220007, true>(2, 220007),
        catalogRow<ZelProductInfo_IpCamera_Model220008, true>(2, 220008),
        catalogRow<ZelProductInfo_IpCamera_Model220009, true>(2, 220009),
        catalogRow<ZelProductInfo_IpCamera_Model220010, true>(2, 220010),
        catalogRow<ZelProductInfo_IpCamera_Model220011, true>(2, 220011),
        catalogRow<ZelProductInfo_IpCamera_Model220012, true>(2, 220012),
        catalogRow<ZelProductInfo_IpCamera_Model220013, true>(2, 220013),
        catalogRow<ZelProductInfo_IpCamera_Model220014, true>(2, 220014),
        catalogRow<ZelProductInfo_IpCamera_Model220015, true>(2, 220015),
        catalogRow<ZelProductInfo_IpCamera_Model220016, true>(2, 220016),
        catalogRow<ZelProductInfo_IpCamera_Model220017, true>(2, 220017),
        catalogRow<ZelProductInfo_IpCamera_Model220018, true>(2, 220018),
        catalogRow<ZelProductInfo_IpCamera_Model220019, true>(2, 220019),
        catalogRow<ZelProductInfo_IpCamera_Model220020, true>(2, 220020),
        catalogRow<ZelProductInfo_IpCamera_Model220021, true>(2, 220021),
        catalogRow<ZelProductInfo_IpCamera_Model220022, true>(2, 220022),
        catalogRow<ZelProductInfo_IpCamera_Model220023, true>(2, 220023),
        catalogRow<ZelProductInfo_IpCamera_Model220024, true>(2, 220024),
        catalogRow<ZelProductInfo_IpCamera_Model220025, true>(2, 220025),
        catalogRow<ZelProductInfo_IpCamera_Model220026, true>(2, 220026),
        catalogRow<ZelProductInfo_IpCamera_Model220027, true>(2, 220027),
        catalogRow<ZelProductInfo_IpCamera_Model220028, true>(2, 220028),
        catalogRow<ZelProductInfo_IpCamera_Family230000>(2, 230000),
        catalogRow<ZelProductInfo_IpCamera_Model230001, true>(2, 230001),
        catalogRow<ZelProductInfo_IpCamera_Model230002, true>(2, 230002),
        catalogRow<ZelProductInfo_IpCamera_Model230003, true>(2, 230003),
    };
}

} // namespace Tavo
