/*
 * Builds the capability sets of six IP-camera families and of the models built on them. Each
 * family has two constructors: a bare one that keeps only what the category constructor sets, and
 * a catalog one that appends a model code and applies a shared preset. applyModelRow hands a row
 * to applyRow, which writes counts, codecs, audio mode and access tags over that preset, plus
 * events for AXIS models. AXIS alone carries an extra network-version record, stored after the
 * category's own records in both archive and stream form. Both of its read paths end with the AXIS
 * correction. otherMakerCameraRows lists every class here under type 2 with its code.
 */
#include "DeviceModel/Catalog/OtherMakersCameras.h"

#include "DeviceModel/Catalog/CameraBlocks.h"
#include "ZelFoundation/ZelArchive.h"

namespace Tavo {

namespace {

// Vendor codes passed as the first base-constructor argument of each family. Values 1, 5 and 6 are
// not used by these families.
enum Vendor : u32 {
    VendorRtsp = 0,
    VendorHitron = 2,
    VendorAxis = 3,
    VendorPanasonic = 4,
    VendorBasler = 7,
    VendorMobotix = 8,
};

// Archive key of the AXIS network-version record, written after the category's records.
constexpr u8 kKeyNetworkVersion = 100;

// The steps run in a fixed order, with clearing first so that the inserts land in empty maps.
// Without clearing, the inserts add to the preset's codecs. Example for kAxisP3301: both maps are
// cleared and the counts are one camera, one audio-in and one alarm-in. Then unflagged video codes
// 4, 1 and 5 go in, followed by audio codes 5, 4 and 11. Mode becomes 4, access tag 5 becomes 1,
// and accessable tags 4 and 13 become true and false. Last come events 1, 2, 100 and 101.
void applyRow(ZelProductInfo_IpCamera& p, const OtherMakerRow& row)
{
    // Only the AXIS model rows and the HITRON model rows set these flags. Other rows add to the
    // preset's codec maps.
    if (row.axisModel || row.emptiesCodecs) {
        p._videoCodecInfo._codecs.clear();
        p._audioCodecInfo._codecs.clear();
    }
    // The three zeros are fixed for every row; only cameras, audio-ins and alarm-ins come from the
    // row.
    CameraBlocks::setCounts(p, row.cameras, row.audioIns, 0, row.alarmIns, 0, 0);
    for (const OtherMakerVideo& video : row.video) {
        // Negative marks an unused slot (the default is -1). Code 0 is inserted, as in the HITRON
        // rows' f(0).
        if (video.code >= 0)
            p._videoCodecInfo.insert(
                ZelProductInfoCaps::VideoCodec(static_cast<u32>(video.code), video.flagged));
    }
    for (u8 code : row.audio) {
        // Zero marks an unused slot, so an audio codec 0 can never be inserted.
        if (code != 0)
            p._audioCodecInfo.insert(ZelProductInfoCaps::AudioCodec(code));
    }
    // The default of -1 leaves the preset's mode in place.
    if (row.audioMode >= 0)
        p._remoteAudioCaps._mode = static_cast<u32>(row.audioMode);
    // These three tags are written unconditionally. A row left at its defaults therefore sets tag
    // 5 to 0, tag 4 to true and tag 13 to false over the preset.
    p._remoteAccessCaps._tag5 = row.access5;
    p._remoteAccessableCaps._tag4 = row.accessable4;
    p._remoteAccessableCaps._tag13 = row.accessable13;
    // The generic AXIS_CAMERA row leaves axisModel false, so it gets neither the clearing nor
    // these events.
    if (row.axisModel)
        CameraBlocks::addEvents(p, {1, 2, 100, 101});
}

// The constructors of HITRON, Panasonic, BASLER and MOBOTIX also write access tags 5 and 6.
void clearAccess5And6(ZelProductInfo_IpCamera& p)
{
    // applyRow writes tag 5 again from its row; it never touches tag 6, which stays 0.
    p._remoteAccessCaps._tag5 = 0;
    p._remoteAccessCaps._tag6 = 0;
}

} // namespace

void correctPanasonic(ZelProductInfo_IpCamera& product)
{
    // Passed to Panasonic's CatalogCorrected base as its template argument.
    CameraBlocks::watchCorrection(product);
}

void correctAxis(ZelProductInfo_IpCamera& product)
{
    // Called at the end of both AXIS readCaps forms, after the network-version record has been
    // read.
    CameraBlocks::axisCorrection(product);
}

// --- AXIS

ZelProductInfo_AXIS::NetworkVersionCaps::NetworkVersionCaps()
    : _tag1(u"1.0")
    , _tag2(u"1.0")
{
}

ZelProductInfo_AXIS::NetworkVersionCaps::~NetworkVersionCaps() = default;

// Keyed form: the two texts sit under keys 1 and 2 inside the record, and readFrom looks them up
// by those keys.
void ZelProductInfo_AXIS::NetworkVersionCaps::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _tag1);
    archive.writeObject(2, _tag2);
}

void ZelProductInfo_AXIS::NetworkVersionCaps::readFrom(ZelArchive& archive)
{
    archive.readObject(1, _tag1);
    archive.readObject(2, _tag2);
}

// The stream form has no keys, so readFrom must consume the two texts in this same order.
void ZelProductInfo_AXIS::NetworkVersionCaps::writeTo(ZelStream& stream) const
{
    _tag1.writeTo(stream);
    _tag2.writeTo(stream);
}

void ZelProductInfo_AXIS::NetworkVersionCaps::readFrom(ZelStream& stream)
{
    _tag1.readFrom(stream);
    _tag2.readFrom(stream);
}

// No preset or row is applied; the product keeps what the category constructor sets for family
// code 1000000.
ZelProductInfo_AXIS::ZelProductInfo_AXIS(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorAxis, 1000000, oem, name)
{
}

// appendModelCode puts the model after the family code. The factory walks the list from its end,
// so it meets the model code first.
ZelProductInfo_AXIS::ZelProductInfo_AXIS(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorAxis, 1000000, oem, name)
{
    appendModelCode(model);
    // AXIS and RTSP call presetV with false; Panasonic, BASLER and MOBOTIX call it with true;
    // HITRON calls presetH instead.
    CameraBlocks::presetV(*this, false);
}

ZelProductInfo_AXIS::~ZelProductInfo_AXIS() = default;

void ZelProductInfo_AXIS::applyModelRow(const OtherMakerRow& row)
{
    applyRow(*this, row);
}

void ZelProductInfo_AXIS::writeCaps(ZelArchive& archive) const
{
    // Base records come first, then key 100; both readCaps forms read in the same order.
    ZelProductInfo_IpCamera::writeCaps(archive);
    archive.writeObject(kKeyNetworkVersion, _networkVersionCaps);
}

void ZelProductInfo_AXIS::writeCaps(ZelStream& stream) const
{
    // Stream order matters: the base caps come first, then the two network-version texts.
    ZelProductInfo_IpCamera::writeCaps(stream);
    _networkVersionCaps.writeTo(stream);
}

void ZelProductInfo_AXIS::readCaps(ZelArchive& archive)
{
    ZelProductInfo_IpCamera::readCaps(archive);
    archive.readObject(kKeyNetworkVersion, _networkVersionCaps);
    // The correction runs only after every stored value is in, so it works on the peer's values.
    correctAxis(*this);
}

void ZelProductInfo_AXIS::readCaps(ZelStream& stream)
{
    ZelProductInfo_IpCamera::readCaps(stream);
    _networkVersionCaps.readFrom(stream);
    correctAxis(*this);
}

// --- HITRON

ZelProductInfo_HITRON::ZelProductInfo_HITRON(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorHitron, 1010000, oem, name)
{
}

// Same shape as the AXIS catalog constructor, but with presetH followed by zeroing access tags 5
// and 6.
ZelProductInfo_HITRON::ZelProductInfo_HITRON(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorHitron, 1010000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::presetH(*this);
    clearAccess5And6(*this);
}

ZelProductInfo_HITRON::~ZelProductInfo_HITRON() = default;

void ZelProductInfo_HITRON::applyModelRow(const OtherMakerRow& row)
{
    applyRow(*this, row);
}

// --- Panasonic

ZelProductInfo_Panasonic::ZelProductInfo_Panasonic(u32 oem, const ZelString& name)
    : CatalogCorrected(VendorPanasonic, 1020000, oem, name)
{
}

// Both constructors go through CatalogCorrected with the same vendor and family code.
ZelProductInfo_Panasonic::ZelProductInfo_Panasonic(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(VendorPanasonic, 1020000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::presetV(*this, true);
    clearAccess5And6(*this);
}

ZelProductInfo_Panasonic::~ZelProductInfo_Panasonic() = default;

void ZelProductInfo_Panasonic::applyModelRow(const OtherMakerRow& row)
{
    applyRow(*this, row);
}

// --- RTSP

ZelProductInfo_RTSP::ZelProductInfo_RTSP(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorRtsp, 1050000, oem, name)
{
}

ZelProductInfo_RTSP::ZelProductInfo_RTSP(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorRtsp, 1050000, oem, name)
{
    appendModelCode(model);
    CameraBlocks::presetV(*this, false);
}

ZelProductInfo_RTSP::~ZelProductInfo_RTSP() = default;

void ZelProductInfo_RTSP::applyModelRow(const OtherMakerRow& row)
{
    applyRow(*this, row);
}

// --- BASLER

ZelProductInfo_BASLER::ZelProductInfo_BASLER(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorBasler, 1060001, oem, name)
{
}

// The base gets code 1060001, the same code as the BASLER_CAMERA row; the family's own catalog row
// uses 1060000.
ZelProductInfo_BASLER::ZelProductInfo_BASLER(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorBasler, 1060001, oem, name)
{
    appendModelCode(model);
    CameraBlocks::presetV(*this, true);
    clearAccess5And6(*this);
}

ZelProductInfo_BASLER::~ZelProductInfo_BASLER() = default;

void ZelProductInfo_BASLER::applyModelRow(const OtherMakerRow& row)
{
    applyRow(*this, row);
}

// --- MOBOTIX

ZelProductInfo_MOBOTIX::ZelProductInfo_MOBOTIX(u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorMobotix, 1070001, oem, name)
{
}

ZelProductInfo_MOBOTIX::ZelProductInfo_MOBOTIX(CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : ZelProductInfo_IpCamera(VendorMobotix, 1070001, oem, name)
{
    appendModelCode(model);
    CameraBlocks::presetV(*this, true);
    clearAccess5And6(*this);
}

ZelProductInfo_MOBOTIX::~ZelProductInfo_MOBOTIX() = default;

void ZelProductInfo_MOBOTIX::applyModelRow(const OtherMakerRow& row)
{
    applyRow(*this, row);
}

// Every entry is of type 2, the type createVideoServerProductInfo walks; each code is the one its
// class is found under.
CatalogRows otherMakerCameraRows()
{
    return {
        catalogRow<ZelProductInfo_AXIS>(2, 1000000),
        catalogRow<ZelProductInfo_AXISCAMERA1000>(2, 1000002),
        catalogRow<ZelProductInfo_AXISENCODER4000>(2, 1000003),
        catalogRow<ZelProductInfo_AXIS_210>(2, 1000004),
        catalogRow<ZelProductInfo_AXIS_213_PTZ>(2, 1000005),
        catalogRow<ZelProductInfo_AXIS_241Q>(2, 1000006),
        catalogRow<ZelProductInfo_AXISCAMERA_H264>(2, 1000007),
        catalogRow<ZelProductInfo_AXIS_P3301>(2, 1000008),
        catalogRow<ZelProductInfo_AXIS_Q1755>(2, 1000009),
        catalogRow<ZelProductInfo_AXIS_P3343>(2, 1000010),
        catalogRow<ZelProductInfo_AXIS_P5534>(2, 1000011),
        catalogRow<ZelProductInfo_AXIS_CAMERA>(2, 1000012),
        catalogRow<ZelProductInfo_HITRON>(2, 1010000),
        catalogRow<ZelProductInfo_HITRONCAMERA1000>(2, 1010001),
        catalogRow<ZelProductInfo_HITRONENCODER4000>(2, 1010002),
        catalogRow<ZelProductInfo_Panasonic>(2, 1020000),
        catalogRow<ZelProductInfo_PANASONIC_BB_CAMERA1000>(2, 1020001),
        catalogRow<ZelProductInfo_PANASONIC_BB_HCM515>(2, 1020002),
        catalogRow<ZelProductInfo_PANASONIC_WV_CAMERA1000>(2, 1021001),
        catalogRow<ZelProductInfo_PANASONIC_WV_NP244>(2, 1021002),
        catalogRow<ZelProductInfo_PANASONIC_WV_NP1004>(2, 1021003),
        catalogRow<ZelProductInfo_PANASONIC_WV_NS202A>(2, 1021004),
        catalogRow<ZelProductInfo_PANASONIC_WV_CAMERA_RTSP>(2, 1021005),
        catalogRow<ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_MPEG4>(2, 1021006),
        catalogRow<ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_H264>(2, 1021007),
        catalogRow<ZelProductInfo_PANASONIC_WV_SC385>(2, 1021008),
        catalogRow<ZelProductInfo_RTSP>(2, 1050000),
        catalogRow<ZelProductInfo_RTSP_CAMERA>(2, 1050001),
        catalogRow<ZelProductInfo_BASLER>(2, 1060000),
        catalogRow<ZelProductInfo_BASLER_CAMERA>(2, 1060001),
        catalogRow<ZelProductInfo_MOBOTIX>(2, 1070000),
        catalogRow<ZelProductInfo_MOBOTIX_CAMERA>(2, 1070001),
    };
}

} // namespace Tavo
