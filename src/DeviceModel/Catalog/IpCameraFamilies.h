/*
 * Declares the catalog classes for the IP-camera families and one final class per model. Each
 * model is a CatalogModel instantiation that names the model class itself, its family and its
 * model code. Families 50000, 130000 and 210000 derive from CatalogCorrected with a correction
 * function bound by address, while 170000, 180000, 220000 and 230000 derive straight from
 * ZelProductInfo_IpCamera. Where a family declares applyModelRow, each of its models adds a
 * trailing template argument of that method's parameter type: a bool for 50000, a Row130000 for
 * 130000 and an int preset for 180000 and 220000. Models 210001 to 210005 declare their own
 * constructors, and their family offers applyIrregularRow, keyed on both model and OEM code.
 */
#pragma once
// The maker's own IP cameras: families 50000, 130000, 170000, 180000, 210000, 220000 and 230000
// with their models (vendor 1, IP-camera category). Every model but those of 50000 takes the
// camera-caps flag as its third constructor argument.
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/ZelProductInfo_IpCamera.h"

namespace Tavo {

// Model-gated (the 18 models of 50000): version steps for "1.0.0" and "1.1.0", missing event
// codes, audio codec 5, admin repair, record tag 3 off, video code 3 out of a three-entry map,
// and an empty search set filled.
void correctIpCameraFamily50000(ZelProductInfo_IpCamera& product);
// Models 130001 to 130006: audio codec 5 beside a lone 4, accessable tags 3 and 4 on "1.1.0",
// admin tags 2 and 4 raised.
void correctIpCameraFamily130000(ZelProductInfo_IpCamera& product);
// Models 210001 and 210002: watch tag 2 with audio mode 0 gives mode 4.
void correctIpCameraFamily210000(ZelProductInfo_IpCamera& product);

// The correction function is a template argument taken by address, so it belongs to the type
// itself rather than being chosen at run time. This is the only family whose protected constructor
// has no camera-flag parameter; each of its models fixes that flag as a bool template argument
// instead.
class ZelProductInfo_IpCamera_Family50000
    : public CatalogCorrected<ZelProductInfo_IpCamera, &correctIpCameraFamily50000> {
public:
    // The bare family code: the category defaults only, model codes [50000].
    ZelProductInfo_IpCamera_Family50000(u32 oem, const ZelString& name);
    // Declared override, so ZelProductInfo_IpCamera's destructor is virtual, and destroying any
    // 50000 model through a base pointer runs this destructor too.
    ~ZelProductInfo_IpCamera_Family50000() override;

protected:
    // Model codes [50000, model] and Block 50000.
    ZelProductInfo_IpCamera_Family50000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    // The model's fixed camera-caps flag.
    void applyModelRow(bool cameraFlag) { _cameraCaps._tag1 = cameraFlag; }
};

// What a 130000 model writes over Block 130000 (accessable tag 8 is false for all of them).
struct Row130000 {
    // This struct is used as a non-type template argument (for example Row130000 {0, 0, 1}), which
    // needs C++20 and a structural type. Its members must stay public, non-mutable and of
    // structural types, or every 130000 model declaration fails to compile. This field is 0 for
    // 130001 and 130002 and 1 for 130003 to 130006.
    u8 audioOuts;
    // It equals audioOuts in every row declared here, yet it is a separate field, so one can
    // change without the other. It is 0 for the first two models and 1 for the other four.
    u8 access6;
    // It is 1 for 130001 and 130002 and 4 for 130003 to 130006. Brace rows fill fields in
    // declaration order, so {1, 1, 4} reads as audioOuts 1, access6 1, audioMode 4. Reordering
    // these three fields would silently remap every model's row.
    u8 audioMode;
};

// The 130000 correction is also bound by address. Unlike 50000, the camera flag reaches this
// family at run time through its protected constructor, while the per-model values arrive as a
// Row130000 template argument.
class ZelProductInfo_IpCamera_Family130000
    : public CatalogCorrected<ZelProductInfo_IpCamera, &correctIpCameraFamily130000> {
public:
    // Takes only the OEM code and the name, so there is no model code, camera flag or row for it
    // to apply.
    ZelProductInfo_IpCamera_Family130000(u32 oem, const ZelString& name);
    ~ZelProductInfo_IpCamera_Family130000() override;

protected:
    // Being protected, it is reachable only from subclasses such as the six 130000 models. The
    // camera flag comes in here as a run-time argument, separate from the compile-time row.
    ZelProductInfo_IpCamera_Family130000(
        CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag);
    // Only two distinct rows are passed in the declarations here: {0, 0, 1} for 130001 and 130002,
    // and {1, 1, 4} for 130003 to 130006. It takes the row by const reference, so the caller's
    // Row130000 is read, not changed.
    void applyModelRow(const Row130000& row);
};

// This family has no correction function and no applyModelRow. Its six models therefore differ
// only by model code and by the camera flag passed when they are constructed.
class ZelProductInfo_IpCamera_Family170000 : public ZelProductInfo_IpCamera {
public:
    ZelProductInfo_IpCamera_Family170000(u32 oem, const ZelString& name);
    ~ZelProductInfo_IpCamera_Family170000() override;

protected:
    // This is the family's only constructor that takes a model code. Models 170001 to 170006 pass
    // no extra template argument, so everything specific to them arrives through this signature.
    ZelProductInfo_IpCamera_Family170000(
        CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag);
};

// No correction is bound here. applyModelRow picks one of four presets across 17 models: preset 1
// for eleven of them, 2 for 180007, 180008 and 180010, 3 for 180003 and 180004, and 4 for 180015
// alone.
class ZelProductInfo_IpCamera_Family180000 : public ZelProductInfo_IpCamera {
public:
    // The category object that takes the family's class (the family adds nothing here).
    ZelProductInfo_IpCamera_Family180000(u32 oem, const ZelString& name);
    ~ZelProductInfo_IpCamera_Family180000() override;

protected:
    // Block 180000; OEM 200 sets accessable tag 15 to 1.
    ZelProductInfo_IpCamera_Family180000(
        CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag);
    // Preset 180000-1 to -4.
    void applyModelRow(int preset);
};

// A correction is bound by address as for 50000 and 130000, but there is no applyModelRow.
// Model-specific values go through applyIrregularRow, which receives the OEM code as well, and the
// five models declare their own three-argument constructors instead of inheriting CatalogModel's.
class ZelProductInfo_IpCamera_Family210000
    : public CatalogCorrected<ZelProductInfo_IpCamera, &correctIpCameraFamily210000> {
public:
    ZelProductInfo_IpCamera_Family210000(u32 oem, const ZelString& name);
    ~ZelProductInfo_IpCamera_Family210000() override;

protected:
    // Protected, so it is reachable only from subclasses such as the five 210000 model classes,
    // each of which supplies its own constructor.
    ZelProductInfo_IpCamera_Family210000(
        CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag);
    // The irregular rows of the models, tested against the OEM code for 210003 to 210005.
    void applyIrregularRow(u32 model, u32 oem);
};

// No correction is bound here. applyModelRow picks one of three presets across 28 models: preset 1
// for 220001 to 220008, 220013 to 220016 and 220023 to 220026 (sixteen models), preset 2 for
// 220009 to 220012 and 220017 to 220022 (ten), and preset 3 for 220027 and 220028.
class ZelProductInfo_IpCamera_Family220000 : public ZelProductInfo_IpCamera {
public:
    ZelProductInfo_IpCamera_Family220000(u32 oem, const ZelString& name);
    ~ZelProductInfo_IpCamera_Family220000() override;

protected:
    // Protected, so reachable only from subclasses. The preset is not a parameter here; each model
    // names it as a template argument, separate from the run-time camera flag.
    ZelProductInfo_IpCamera_Family220000(
        CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag);
    // Preset 220000-1 to -3.
    void applyModelRow(int preset);
};

// This family is built like 170000: it derives straight from ZelProductInfo_IpCamera, with no
// correction and no row method. Its three models differ only in model code and camera flag.
class ZelProductInfo_IpCamera_Family230000 : public ZelProductInfo_IpCamera {
public:
    ZelProductInfo_IpCamera_Family230000(u32 oem, const ZelString& name);
    ~ZelProductInfo_IpCamera_Family230000() override;

protected:
    ZelProductInfo_IpCamera_Family230000(
        CatalogDefaults, u32 model, u32 oem, const ZelString& name, bool cameraFlag);
};

// The model class names itself as the first CatalogModel argument (the curiously recurring
// template pattern), then its family, its code and the bool for applyModelRow. Across the 18
// models of 50000 the bool alternates: odd codes carry true and even codes false, so 50001 gets
// true and 50002 gets false. `using CatalogModel::CatalogModel` inherits the base's constructors
// through its injected name, and `final` stops further derivation.
class ZelProductInfo_IpCamera_Model50001 final : public CatalogModel<ZelProductInfo_IpCamera_Model50001,
                                                     ZelProductInfo_IpCamera_Family50000, 50001, true> {
public:
    using CatalogModel::CatalogModel;
};

// Even code, so false, continuing the alternation begun at 50001.
class ZelProductInfo_IpCamera_Model50002 final : public CatalogModel<ZelProductInfo_IpCamera_Model50002,
                                                     ZelProductInfo_IpCamera_Family50000, 50002, false> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50003 final : public CatalogModel<ZelProductInfo_IpCamera_Model50003,
                                                     ZelProductInfo_IpCamera_Family50000, 50003, true> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50004 final : public CatalogModel<ZelProductInfo_IpCamera_Model50004,
                                                     ZelProductInfo_IpCamera_Family50000, 50004, false> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50005 final : public CatalogModel<ZelProductInfo_IpCamera_Model50005,
                                                     ZelProductInfo_IpCamera_Family50000, 50005, true> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50006 final : public CatalogModel<ZelProductInfo_IpCamera_Model50006,
                                                     ZelProductInfo_IpCamera_Family50000, 50006, false> {
public:
    using CatalogModel::CatalogModel;
};

// The codes jump from 50006 to 50011, so the 50000 models are not a contiguous range; the
// odd-true, even-false pattern carries on from here.
class ZelProductInfo_IpCamera_Model50011 final : public CatalogModel<ZelProductInfo_IpCamera_Model50011,
                                                     ZelProductInfo_IpCamera_Family50000, 50011, true> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50012 final : public CatalogModel<ZelProductInfo_IpCamera_Model50012,
                                                     ZelProductInfo_IpCamera_Family50000, 50012, false> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50013 final : public CatalogModel<ZelProductInfo_IpCamera_Model50013,
                                                     ZelProductInfo_IpCamera_Family50000, 50013, true> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50014 final : public CatalogModel<ZelProductInfo_IpCamera_Model50014,
                                                     ZelProductInfo_IpCamera_Family50000, 50014, false> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50015 final : public CatalogModel<ZelProductInfo_IpCamera_Model50015,
                                                     ZelProductInfo_IpCamera_Family50000, 50015, true> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50016 final : public CatalogModel<ZelProductInfo_IpCamera_Model50016,
                                                     ZelProductInfo_IpCamera_Family50000, 50016, false> {
public:
    using CatalogModel::CatalogModel;
};

// Another jump, from 50016 to 50021, begins the third run of six. 50021 is odd, so it gets true.
class ZelProductInfo_IpCamera_Model50021 final : public CatalogModel<ZelProductInfo_IpCamera_Model50021,
                                                     ZelProductInfo_IpCamera_Family50000, 50021, true> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50022 final : public CatalogModel<ZelProductInfo_IpCamera_Model50022,
                                                     ZelProductInfo_IpCamera_Family50000, 50022, false> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50023 final : public CatalogModel<ZelProductInfo_IpCamera_Model50023,
                                                     ZelProductInfo_IpCamera_Family50000, 50023, true> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50024 final : public CatalogModel<ZelProductInfo_IpCamera_Model50024,
                                                     ZelProductInfo_IpCamera_Family50000, 50024, false> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50025 final : public CatalogModel<ZelProductInfo_IpCamera_Model50025,
                                                     ZelProductInfo_IpCamera_Family50000, 50025, true> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model50026 final : public CatalogModel<ZelProductInfo_IpCamera_Model50026,
                                                     ZelProductInfo_IpCamera_Family50000, 50026, false> {
public:
    using CatalogModel::CatalogModel;
};

// This row gives audioOuts 0, access6 0 and audioMode 1. It is shared only with 130002.
class ZelProductInfo_IpCamera_Model130001 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model130001, ZelProductInfo_IpCamera_Family130000, 130001,
          Row130000 {0, 0, 1}> {
public:
    using CatalogModel::CatalogModel;
};

// Same row as 130001, so these two models differ only by code.
class ZelProductInfo_IpCamera_Model130002 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model130002, ZelProductInfo_IpCamera_Family130000, 130002,
          Row130000 {0, 0, 1}> {
public:
    using CatalogModel::CatalogModel;
};

// This row, {1, 1, 4}, is shared by 130003 to 130006: audioOuts 1, access6 1, audioMode 4.
class ZelProductInfo_IpCamera_Model130003 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model130003, ZelProductInfo_IpCamera_Family130000, 130003,
          Row130000 {1, 1, 4}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model130004 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model130004, ZelProductInfo_IpCamera_Family130000, 130004,
          Row130000 {1, 1, 4}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model130005 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model130005, ZelProductInfo_IpCamera_Family130000, 130005,
          Row130000 {1, 1, 4}> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model130006 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model130006, ZelProductInfo_IpCamera_Family130000, 130006,
          Row130000 {1, 1, 4}> {
public:
    using CatalogModel::CatalogModel;
};

// Only three template arguments are given, with no row value, which matches Family170000 declaring
// no applyModelRow. Its constructors are inherited from CatalogModel like the rest.
class ZelProductInfo_IpCamera_Model170001 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model170001, ZelProductInfo_IpCamera_Family170000, 170001> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model170002 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model170002, ZelProductInfo_IpCamera_Family170000, 170002> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model170003 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model170003, ZelProductInfo_IpCamera_Family170000, 170003> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model170004 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model170004, ZelProductInfo_IpCamera_Family170000, 170004> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model170005 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model170005, ZelProductInfo_IpCamera_Family170000, 170005> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model170006 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model170006, ZelProductInfo_IpCamera_Family170000, 170006> {
public:
    using CatalogModel::CatalogModel;
};

// Preset 1, the most common 180000 preset, used by eleven of the seventeen models.
class ZelProductInfo_IpCamera_Model180001 final : public CatalogModel<ZelProductInfo_IpCamera_Model180001,
                                                      ZelProductInfo_IpCamera_Family180000, 180001, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180002 final : public CatalogModel<ZelProductInfo_IpCamera_Model180002,
                                                      ZelProductInfo_IpCamera_Family180000, 180002, 1> {
public:
    using CatalogModel::CatalogModel;
};

// Preset 3, shared only with 180004.
class ZelProductInfo_IpCamera_Model180003 final : public CatalogModel<ZelProductInfo_IpCamera_Model180003,
                                                      ZelProductInfo_IpCamera_Family180000, 180003, 3> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180004 final : public CatalogModel<ZelProductInfo_IpCamera_Model180004,
                                                      ZelProductInfo_IpCamera_Family180000, 180004, 3> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180005 final : public CatalogModel<ZelProductInfo_IpCamera_Model180005,
                                                      ZelProductInfo_IpCamera_Family180000, 180005, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180006 final : public CatalogModel<ZelProductInfo_IpCamera_Model180006,
                                                      ZelProductInfo_IpCamera_Family180000, 180006, 1> {
public:
    using CatalogModel::CatalogModel;
};

// Preset 2, shared with 180008 and 180010.
class ZelProductInfo_IpCamera_Model180007 final : public CatalogModel<ZelProductInfo_IpCamera_Model180007,
                                                      ZelProductInfo_IpCamera_Family180000, 180007, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180008 final : public CatalogModel<ZelProductInfo_IpCamera_Model180008,
                                                      ZelProductInfo_IpCamera_Family180000, 180008, 2> {
public:
    using CatalogModel::CatalogModel;
};

// Back to preset 1 between 180008 and 180010, so the presets do not follow code order and each one
// must be read from its own declaration.
class ZelProductInfo_IpCamera_Model180009 final : public CatalogModel<ZelProductInfo_IpCamera_Model180009,
                                                      ZelProductInfo_IpCamera_Family180000, 180009, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180010 final : public CatalogModel<ZelProductInfo_IpCamera_Model180010,
                                                      ZelProductInfo_IpCamera_Family180000, 180010, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180011 final : public CatalogModel<ZelProductInfo_IpCamera_Model180011,
                                                      ZelProductInfo_IpCamera_Family180000, 180011, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180012 final : public CatalogModel<ZelProductInfo_IpCamera_Model180012,
                                                      ZelProductInfo_IpCamera_Family180000, 180012, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180013 final : public CatalogModel<ZelProductInfo_IpCamera_Model180013,
                                                      ZelProductInfo_IpCamera_Family180000, 180013, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180014 final : public CatalogModel<ZelProductInfo_IpCamera_Model180014,
                                                      ZelProductInfo_IpCamera_Family180000, 180014, 1> {
public:
    using CatalogModel::CatalogModel;
};

// The only 180000 model with preset 4.
class ZelProductInfo_IpCamera_Model180015 final : public CatalogModel<ZelProductInfo_IpCamera_Model180015,
                                                      ZelProductInfo_IpCamera_Family180000, 180015, 4> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180016 final : public CatalogModel<ZelProductInfo_IpCamera_Model180016,
                                                      ZelProductInfo_IpCamera_Family180000, 180016, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model180017 final : public CatalogModel<ZelProductInfo_IpCamera_Model180017,
                                                      ZelProductInfo_IpCamera_Family180000, 180017, 1> {
public:
    using CatalogModel::CatalogModel;
};

// This model class declares its own constructor instead of the using-declaration, so
// CatalogModel's constructors are not inherited. Apart from copy and move, (oem, name, cameraFlag)
// is the only way to build it.
class ZelProductInfo_IpCamera_Model210001 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model210001, ZelProductInfo_IpCamera_Family210000, 210001> {
public:
    // This constructor and the one for 210002 are the models the family correction handles, which
    // checks watch tag 2 against audio mode 0.
    ZelProductInfo_IpCamera_Model210001(u32 oem, const ZelString& name, bool cameraFlag);
};

class ZelProductInfo_IpCamera_Model210002 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model210002, ZelProductInfo_IpCamera_Family210000, 210002> {
public:
    ZelProductInfo_IpCamera_Model210002(u32 oem, const ZelString& name, bool cameraFlag);
};

// One of the three models whose irregular row is tested against the OEM code, so the same model
// code can end up with different values under different OEMs.
class ZelProductInfo_IpCamera_Model210003 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model210003, ZelProductInfo_IpCamera_Family210000, 210003> {
public:
    ZelProductInfo_IpCamera_Model210003(u32 oem, const ZelString& name, bool cameraFlag);
};

class ZelProductInfo_IpCamera_Model210004 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model210004, ZelProductInfo_IpCamera_Family210000, 210004> {
public:
    ZelProductInfo_IpCamera_Model210004(u32 oem, const ZelString& name, bool cameraFlag);
};

class ZelProductInfo_IpCamera_Model210005 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model210005, ZelProductInfo_IpCamera_Family210000, 210005> {
public:
    ZelProductInfo_IpCamera_Model210005(u32 oem, const ZelString& name, bool cameraFlag);
};

// Preset 1. It opens the first run of eight preset-1 models, 220001 to 220008.
class ZelProductInfo_IpCamera_Model220001 final : public CatalogModel<ZelProductInfo_IpCamera_Model220001,
                                                      ZelProductInfo_IpCamera_Family220000, 220001, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220002 final : public CatalogModel<ZelProductInfo_IpCamera_Model220002,
                                                      ZelProductInfo_IpCamera_Family220000, 220002, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220003 final : public CatalogModel<ZelProductInfo_IpCamera_Model220003,
                                                      ZelProductInfo_IpCamera_Family220000, 220003, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220004 final : public CatalogModel<ZelProductInfo_IpCamera_Model220004,
                                                      ZelProductInfo_IpCamera_Family220000, 220004, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220005 final : public CatalogModel<ZelProductInfo_IpCamera_Model220005,
                                                      ZelProductInfo_IpCamera_Family220000, 220005, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220006 final : public CatalogModel<ZelProductInfo_IpCamera_Model220006,
                                                      ZelProductInfo_IpCamera_Family220000, 220006, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220007 final : public CatalogModel<ZelProductInfo_IpCamera_Model220007,
                                                      ZelProductInfo_IpCamera_Family220000, 220007, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220008 final : public CatalogModel<ZelProductInfo_IpCamera_Model220008,
                                                      ZelProductInfo_IpCamera_Family220000, 220008, 1> {
public:
    using CatalogModel::CatalogModel;
};

// Preset 2, for 220009 to 220012.
class ZelProductInfo_IpCamera_Model220009 final : public CatalogModel<ZelProductInfo_IpCamera_Model220009,
                                                      ZelProductInfo_IpCamera_Family220000, 220009, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220010 final : public CatalogModel<ZelProductInfo_IpCamera_Model220010,
                                                      ZelProductInfo_IpCamera_Family220000, 220010, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220011 final : public CatalogModel<ZelProductInfo_IpCamera_Model220011,
                                                      ZelProductInfo_IpCamera_Family220000, 220011, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220012 final : public CatalogModel<ZelProductInfo_IpCamera_Model220012,
                                                      ZelProductInfo_IpCamera_Family220000, 220012, 2> {
public:
    using CatalogModel::CatalogModel;
};

// Back to preset 1 for 220013 to 220016.
class ZelProductInfo_IpCamera_Model220013 final : public CatalogModel<ZelProductInfo_IpCamera_Model220013,
                                                      ZelProductInfo_IpCamera_Family220000, 220013, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220014 final : public CatalogModel<ZelProductInfo_IpCamera_Model220014,
                                                      ZelProductInfo_IpCamera_Family220000, 220014, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220015 final : public CatalogModel<ZelProductInfo_IpCamera_Model220015,
                                                      ZelProductInfo_IpCamera_Family220000, 220015, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220016 final : public CatalogModel<ZelProductInfo_IpCamera_Model220016,
                                                      ZelProductInfo_IpCamera_Family220000, 220016, 1> {
public:
    using CatalogModel::CatalogModel;
};

// Preset 2 again, for the run of six from 220017 to 220022.
class ZelProductInfo_IpCamera_Model220017 final : public CatalogModel<ZelProductInfo_IpCamera_Model220017,
                                                      ZelProductInfo_IpCamera_Family220000, 220017, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220018 final : public CatalogModel<ZelProductInfo_IpCamera_Model220018,
                                                      ZelProductInfo_IpCamera_Family220000, 220018, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220019 final : public CatalogModel<ZelProductInfo_IpCamera_Model220019,
                                                      ZelProductInfo_IpCamera_Family220000, 220019, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220020 final : public CatalogModel<ZelProductInfo_IpCamera_Model220020,
                                                      ZelProductInfo_IpCamera_Family220000, 220020, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220021 final : public CatalogModel<ZelProductInfo_IpCamera_Model220021,
                                                      ZelProductInfo_IpCamera_Family220000, 220021, 2> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220022 final : public CatalogModel<ZelProductInfo_IpCamera_Model220022,
                                                      ZelProductInfo_IpCamera_Family220000, 220022, 2> {
public:
    using CatalogModel::CatalogModel;
};

// Preset 1 for 220023 to 220026.
class ZelProductInfo_IpCamera_Model220023 final : public CatalogModel<ZelProductInfo_IpCamera_Model220023,
                                                      ZelProductInfo_IpCamera_Family220000, 220023, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220024 final : public CatalogModel<ZelProductInfo_IpCamera_Model220024,
                                                      ZelProductInfo_IpCamera_Family220000, 220024, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220025 final : public CatalogModel<ZelProductInfo_IpCamera_Model220025,
                                                      ZelProductInfo_IpCamera_Family220000, 220025, 1> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220026 final : public CatalogModel<ZelProductInfo_IpCamera_Model220026,
                                                      ZelProductInfo_IpCamera_Family220000, 220026, 1> {
public:
    using CatalogModel::CatalogModel;
};

// Preset 3 is used by only this model and 220028.
class ZelProductInfo_IpCamera_Model220027 final : public CatalogModel<ZelProductInfo_IpCamera_Model220027,
                                                      ZelProductInfo_IpCamera_Family220000, 220027, 3> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model220028 final : public CatalogModel<ZelProductInfo_IpCamera_Model220028,
                                                      ZelProductInfo_IpCamera_Family220000, 220028, 3> {
public:
    using CatalogModel::CatalogModel;
};

// Declared in the three-argument form like the 170000 models, because Family230000 has no row
// method to feed.
class ZelProductInfo_IpCamera_Model230001 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model230001, ZelProductInfo_IpCamera_Family230000, 230001> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model230002 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model230002, ZelProductInfo_IpCamera_Family230000, 230002> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_IpCamera_Model230003 final
    : public CatalogModel<ZelProductInfo_IpCamera_Model230003, ZelProductInfo_IpCamera_Family230000, 230003> {
public:
    using CatalogModel::CatalogModel;
};

// Takes no arguments, so anything it returns cannot depend on an OEM code, name or camera flag the
// way the constructors above do.
CatalogRows ipCameraFamilyRows();

} // namespace Tavo
