/*
 * Declares the six family classes and the model classes derived from them. A model class is a
 * final CatalogModel instance that names itself, its family, its model code and an OtherMakerRow.
 * The row is a constexpr aggregate that the family's applyModelRow writes over the family preset.
 * The f and plain helpers build video slots with and without the flag, and two shared rows serve
 * several models with identical capabilities. AXIS adds a nested two-text record with keyed and
 * stream forms. Panasonic's correction is bound through its CatalogCorrected base, while AXIS's
 * runs from its readCaps overrides.
 */
#pragma once
// Cameras of other makers: the AXIS, HITRON, Panasonic, generic RTSP, BASLER and MOBOTIX
// families and their models, all IP-camera category products with a vendor code of their own.
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/ZelProductInfo_IpCamera.h"

namespace Tavo {

// One video codec entry of a model row; code -1 marks an unused slot.
struct OtherMakerVideo {
    // applyRow skips negative codes; 0 is inserted like any other code.
    int code = -1;
    // Becomes the second argument of the VideoCodec entry; f sets it and plain leaves it false.
    bool flagged = false;
};

// What a model writes over its family's preset. Audio code 0 marks an unused slot (no such codec
// exists); audio mode -1 keeps the preset's mode.
struct OtherMakerRow {
    // cameras, audioIns and alarmIns become the first, second and fourth counts given to
    // setCounts. The other three counts are always 0.
    u8 cameras = 0;
    u8 audioIns = 0;
    u8 alarmIns = 0;
    // At most three video codecs per model; slots left out stay at -1 and are skipped.
    OtherMakerVideo video[3] {};
    // Zero-initialised, so slots left out are skipped.
    u8 audio[3] {};
    int audioMode = -1;
    // Written even when left at 0, so every row decides tag 5.
    u8 access5 = 0;
    // Rows in this header set it false only for PANASONIC_WV_CAMERA1000 and the kWvNp244 models.
    bool accessable4 = true;
    // Only PANASONIC_WV_SC385 sets this true.
    bool accessable13 = false;
    // Every AXIS model but the generic one empties both codec maps and adds events 1, 2, 100, 101.
    bool axisModel = false;
    // HITRON models empty both codec maps first.
    bool emptiesCodecs = false;
};

// Search tag 2 = 1 and watch tag 7 = 0 give watch tag 7 = 1 (Panasonic; AXIS step 1).
void correctPanasonic(ZelProductInfo_IpCamera& product);
// The watch correction; then alarm-in raised to 1 for event code 1 or six models; codes 1 and 2
// added with a non-zero alarm-in; codes 100 and 101 added when 100 is missing.
void correctAxis(ZelProductInfo_IpCamera& product);

class ZelProductInfo_AXIS : public ZelProductInfo_IpCamera {
public:
    // Two texts, "1.0" each after construction.
    class NetworkVersionCaps : public ZelObject {
    public:
        NetworkVersionCaps();
        ~NetworkVersionCaps() override;

        // Key 1 in the archive form, first in the stream form.
        ZelString _tag1;
        // Key 2 in the archive form, second in the stream form.
        ZelString _tag2;

        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
        void writeTo(ZelStream& stream) const override;
        void readFrom(ZelStream& stream) override;
    };

    // The bare family code: the category defaults only, model codes [1000000].
    ZelProductInfo_AXIS(u32 oem, const ZelString& name);
    ~ZelProductInfo_AXIS() override;

    NetworkVersionCaps _networkVersionCaps; // key 100

protected:
    // Protected, so only derived classes get the preset form. It appends the model code and then
    // calls presetV with false.
    ZelProductInfo_AXIS(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    // Non-virtual; forwards the row to the shared applyRow in the source file.
    void applyModelRow(const OtherMakerRow& row);

    // Key 100 (or its stream form) after the category's records; the correction after both.
    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    // Reads the base records, then key 100, then runs correctAxis; the stream form does the same.
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;
};

// Its catalog constructor uses presetH and then zeroes access tags 5 and 6.
class ZelProductInfo_HITRON : public ZelProductInfo_IpCamera {
public:
    ZelProductInfo_HITRON(u32 oem, const ZelString& name);
    ~ZelProductInfo_HITRON() override;

protected:
    // Appends the model code, applies presetH, then clears access tags 5 and 6.
    ZelProductInfo_HITRON(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const OtherMakerRow& row);
};

// Both model ranges (1020001 and up, 1021001 and up) belong to this one family.
class ZelProductInfo_Panasonic : public CatalogCorrected<ZelProductInfo_IpCamera, &correctPanasonic> {
public:
    // Bare family form for code 1020000.
    ZelProductInfo_Panasonic(u32 oem, const ZelString& name);
    ~ZelProductInfo_Panasonic() override;

protected:
    // Appends the model code, applies presetV with true, then clears access tags 5 and 6.
    ZelProductInfo_Panasonic(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const OtherMakerRow& row);
};

// Its catalog constructor uses presetV with false and, unlike HITRON, BASLER, MOBOTIX and
// Panasonic, leaves access tags 5 and 6 as the preset set them.
class ZelProductInfo_RTSP : public ZelProductInfo_IpCamera {
public:
    ZelProductInfo_RTSP(u32 oem, const ZelString& name);
    ~ZelProductInfo_RTSP() override;

protected:
    ZelProductInfo_RTSP(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const OtherMakerRow& row);
};

// Intended: the list starts with the model code 1060001, not the family code; a peer's stored
// list replaces it on every read.
class ZelProductInfo_BASLER : public ZelProductInfo_IpCamera {
public:
    ZelProductInfo_BASLER(u32 oem, const ZelString& name);
    ~ZelProductInfo_BASLER() override;

protected:
    // Appends the model code after 1060001, applies presetV with true, then clears access tags 5
    // and 6.
    ZelProductInfo_BASLER(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const OtherMakerRow& row);
};

// Intended: the list starts with the model code 1070001, as for BASLER.
class ZelProductInfo_MOBOTIX : public ZelProductInfo_IpCamera {
public:
    ZelProductInfo_MOBOTIX(u32 oem, const ZelString& name);
    ~ZelProductInfo_MOBOTIX() override;

protected:
    // Appends the model code after 1070001, applies presetV with true, then clears access tags 5
    // and 6.
    ZelProductInfo_MOBOTIX(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(const OtherMakerRow& row);
};

namespace OtherMakerRows {
// A video slot with the flag set.
inline constexpr OtherMakerVideo f(int code)
{
    return {code, true};
}
// A video slot with the flag clear.
inline constexpr OtherMakerVideo plain(int code)
{
    return {code, false};
}
// Shared by P3301, Q1755, P3343 and P5534. Its three video codecs are unflagged, where AXIS_210
// and AXIS_213_PTZ flag theirs.
inline constexpr OtherMakerRow kAxisP3301 {.cameras = 1,
    .audioIns = 1,
    .alarmIns = 1,
    .video = {plain(4), plain(1), plain(5)},
    .audio = {5, 4, 11},
    .audioMode = 4,
    .access5 = 1,
    .axisModel = true};
// Shared by WV_NP244, WV_NP1004 and WV_NS202A. It matches the BB_HCM515 row except that accessable
// tag 4 is false.
inline constexpr OtherMakerRow kWvNp244 {.cameras = 1,
    .audioIns = 1,
    .video = {f(3)},
    .audio = {4},
    .audioMode = 1,
    .access5 = 1,
    .accessable4 = false};
} // namespace OtherMakerRows

// Clears both codec maps, inserts flagged codec 3 and the four events; access tag 5 becomes 0.
class ZelProductInfo_AXISCAMERA1000 final
    : public CatalogModel<ZelProductInfo_AXISCAMERA1000, ZelProductInfo_AXIS, 1000002,
          OtherMakerRow {.cameras = 1, .alarmIns = 1, .video = {OtherMakerRows::f(3)}, .axisModel = true}> {
public:
    using CatalogModel::CatalogModel;
};

// The AXISCAMERA1000 row with four cameras instead of one.
class ZelProductInfo_AXISENCODER4000 final
    : public CatalogModel<ZelProductInfo_AXISENCODER4000, ZelProductInfo_AXIS, 1000003,
          OtherMakerRow {.cameras = 4, .alarmIns = 1, .video = {OtherMakerRows::f(3)}, .axisModel = true}> {
public:
    using CatalogModel::CatalogModel;
};

// Three flagged video codecs, no audio-in, and the preset's audio mode kept because the mode stays
// at -1.
class ZelProductInfo_AXIS_210 final
    : public CatalogModel<ZelProductInfo_AXIS_210, ZelProductInfo_AXIS, 1000004,
          OtherMakerRow {.cameras = 1,
              .alarmIns = 1,
              .video = {OtherMakerRows::f(3), OtherMakerRows::f(1), OtherMakerRows::f(5)},
              .axisModel = true}> {
public:
    using CatalogModel::CatalogModel;
};

// The only AXIS row outside kAxisP3301 with audio: one audio-in, three audio codecs, mode 4 and
// access tag 5 set to 1.
class ZelProductInfo_AXIS_213_PTZ final
    : public CatalogModel<ZelProductInfo_AXIS_213_PTZ, ZelProductInfo_AXIS, 1000005,
          OtherMakerRow {.cameras = 1,
              .audioIns = 1,
              .alarmIns = 1,
              .video = {OtherMakerRows::f(3), OtherMakerRows::f(1), OtherMakerRows::f(5)},
              .audio = {5, 10, 3},
              .audioMode = 4,
              .access5 = 1,
              .axisModel = true}> {
public:
    using CatalogModel::CatalogModel;
};

// Four cameras, with codec 1 unflagged and codec 3 flagged.
class ZelProductInfo_AXIS_241Q final
    : public CatalogModel<ZelProductInfo_AXIS_241Q, ZelProductInfo_AXIS, 1000006,
          OtherMakerRow {.cameras = 4,
              .alarmIns = 1,
              .video = {OtherMakerRows::plain(1), OtherMakerRows::f(3)},
              .axisModel = true}> {
public:
    using CatalogModel::CatalogModel;
};

// A single unflagged codec 4 after the clearing.
class ZelProductInfo_AXISCAMERA_H264 final
    : public CatalogModel<ZelProductInfo_AXISCAMERA_H264, ZelProductInfo_AXIS, 1000007,
          OtherMakerRow {
              .cameras = 1, .alarmIns = 1, .video = {OtherMakerRows::plain(4)}, .axisModel = true}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_AXIS_P3301 final : public CatalogModel<ZelProductInfo_AXIS_P3301, ZelProductInfo_AXIS,
                                            1000008, OtherMakerRows::kAxisP3301> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_AXIS_Q1755 final : public CatalogModel<ZelProductInfo_AXIS_Q1755, ZelProductInfo_AXIS,
                                            1000009, OtherMakerRows::kAxisP3301> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_AXIS_P3343 final : public CatalogModel<ZelProductInfo_AXIS_P3343, ZelProductInfo_AXIS,
                                            1000010, OtherMakerRows::kAxisP3301> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_AXIS_P5534 final : public CatalogModel<ZelProductInfo_AXIS_P5534, ZelProductInfo_AXIS,
                                            1000011, OtherMakerRows::kAxisP3301> {
public:
    using CatalogModel::CatalogModel;
};

// All-default row: all three counts become 0, and no codec changes because nothing is cleared and
// every slot is -1. Access tag 5 becomes 0 and no events are added.
class ZelProductInfo_AXIS_CAMERA final
    : public CatalogModel<ZelProductInfo_AXIS_CAMERA, ZelProductInfo_AXIS, 1000012, OtherMakerRow {}> {
public:
    using CatalogModel::CatalogModel;
};

// f(0) is inserted, since only negative codes are skipped. The row has one audio-in but no audio
// codec.
class ZelProductInfo_HITRONCAMERA1000 final
    : public CatalogModel<ZelProductInfo_HITRONCAMERA1000, ZelProductInfo_HITRON, 1010001,
          OtherMakerRow {
              .cameras = 1, .audioIns = 1, .video = {OtherMakerRows::f(0)}, .emptiesCodecs = true}> {
public:
    using CatalogModel::CatalogModel;
};

// The HITRONCAMERA1000 row with four cameras.
class ZelProductInfo_HITRONENCODER4000 final
    : public CatalogModel<ZelProductInfo_HITRONENCODER4000, ZelProductInfo_HITRON, 1010002,
          OtherMakerRow {
              .cameras = 4, .audioIns = 1, .video = {OtherMakerRows::f(0)}, .emptiesCodecs = true}> {
public:
    using CatalogModel::CatalogModel;
};

// Panasonic rows do not clear, so flagged codec 3 is added to the preset's video codecs. The audio
// mode is kept.
class ZelProductInfo_PANASONIC_BB_CAMERA1000 final
    : public CatalogModel<ZelProductInfo_PANASONIC_BB_CAMERA1000, ZelProductInfo_Panasonic, 1020001,
          OtherMakerRow {.cameras = 1, .audioIns = 1, .video = {OtherMakerRows::f(3)}, .access5 = 1}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_PANASONIC_BB_HCM515 final
    : public CatalogModel<ZelProductInfo_PANASONIC_BB_HCM515, ZelProductInfo_Panasonic, 1020002,
          OtherMakerRow {.cameras = 1,
              .audioIns = 1,
              .video = {OtherMakerRows::f(3)},
              .audio = {4},
              .audioMode = 1,
              .access5 = 1}> {
public:
    using CatalogModel::CatalogModel;
};

// No audio-in, and the mode stays at -1, so the preset's audio mode remains.
class ZelProductInfo_PANASONIC_WV_CAMERA1000 final
    : public CatalogModel<ZelProductInfo_PANASONIC_WV_CAMERA1000, ZelProductInfo_Panasonic, 1021001,
          OtherMakerRow {.cameras = 1, .video = {OtherMakerRows::f(3)}, .accessable4 = false}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_PANASONIC_WV_NP244 final
    : public CatalogModel<ZelProductInfo_PANASONIC_WV_NP244, ZelProductInfo_Panasonic, 1021002,
          OtherMakerRows::kWvNp244> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_PANASONIC_WV_NP1004 final
    : public CatalogModel<ZelProductInfo_PANASONIC_WV_NP1004, ZelProductInfo_Panasonic, 1021003,
          OtherMakerRows::kWvNp244> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_PANASONIC_WV_NS202A final
    : public CatalogModel<ZelProductInfo_PANASONIC_WV_NS202A, ZelProductInfo_Panasonic, 1021004,
          OtherMakerRows::kWvNp244> {
public:
    using CatalogModel::CatalogModel;
};

// Adds unflagged codec 4 and flagged codec 3, plus audio codec 4 with mode 1.
class ZelProductInfo_PANASONIC_WV_CAMERA_RTSP final
    : public CatalogModel<ZelProductInfo_PANASONIC_WV_CAMERA_RTSP, ZelProductInfo_Panasonic, 1021005,
          OtherMakerRow {.cameras = 1,
              .audioIns = 1,
              .video = {OtherMakerRows::plain(4), OtherMakerRows::f(3)},
              .audio = {4},
              .audioMode = 1,
              .access5 = 1}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_MPEG4 final
    : public CatalogModel<ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_MPEG4, ZelProductInfo_Panasonic, 1021006,
          OtherMakerRow {.cameras = 1,
              .audioIns = 1,
              .video = {OtherMakerRows::f(3)},
              .audio = {4},
              .audioMode = 1,
              .access5 = 1}> {
public:
    using CatalogModel::CatalogModel;
};

// Like WV_CAMERA_RTSP, but with only the unflagged codec 4.
class ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_H264 final
    : public CatalogModel<ZelProductInfo_PANASONIC_WV_CAMERA_RTSP_H264, ZelProductInfo_Panasonic, 1021007,
          OtherMakerRow {.cameras = 1,
              .audioIns = 1,
              .video = {OtherMakerRows::plain(4)},
              .audio = {4},
              .audioMode = 1,
              .access5 = 1}> {
public:
    using CatalogModel::CatalogModel;
};

// Adds audio codecs 4 and 5 to the preset's; otherwise it matches WV_CAMERA_RTSP.
class ZelProductInfo_PANASONIC_WV_SC385 final
    : public CatalogModel<ZelProductInfo_PANASONIC_WV_SC385, ZelProductInfo_Panasonic, 1021008,
          OtherMakerRow {.cameras = 1,
              .audioIns = 1,
              .video = {OtherMakerRows::plain(4), OtherMakerRows::f(3)},
              .audio = {4, 5},
              .audioMode = 1,
              .access5 = 1,
              .accessable13 = true}> {
public:
    using CatalogModel::CatalogModel;
};

// Only the camera count is set: the preset's codecs stay, access tag 5 becomes 0 and tag 4 becomes
// true.
class ZelProductInfo_RTSP_CAMERA final : public CatalogModel<ZelProductInfo_RTSP_CAMERA, ZelProductInfo_RTSP,
                                             1050001, OtherMakerRow {.cameras = 1}> {
public:
    using CatalogModel::CatalogModel;
};

// Same row as RTSP_CAMERA and MOBOTIX_CAMERA.
class ZelProductInfo_BASLER_CAMERA final : public CatalogModel<ZelProductInfo_BASLER_CAMERA,
                                               ZelProductInfo_BASLER, 1060001, OtherMakerRow {.cameras = 1}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_MOBOTIX_CAMERA final
    : public CatalogModel<ZelProductInfo_MOBOTIX_CAMERA, ZelProductInfo_MOBOTIX, 1070001,
          OtherMakerRow {.cameras = 1}> {
public:
    using CatalogModel::CatalogModel;
};

// The type-2 factory entries for every family and model declared here.
CatalogRows otherMakerCameraRows();

} // namespace Tavo
