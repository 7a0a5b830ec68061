#pragma once
// The video decoders (type 3, family 70000) and control keyboards (type 4, family 80000).
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/ZelProductInfo_Keyboard.h"
#include "DeviceModel/ZelProductInfo_VideoDecoder.h"

namespace Tavo {

// Raises admin tag 2 to 2 and tag 4 to true for the models 70001 and 70002 only.
void correctVideoDecoderFamily70000(ZelProductInfo_VideoDecoder& product);
// The same for the model 80001 only.
void correctKeyboardFamily80000(ZelProductInfo_Keyboard& product);

class ZelProductInfo_VideoDecoder_Family70000
    : public CatalogCorrected<ZelProductInfo_VideoDecoder, &correctVideoDecoderFamily70000> {
public:
    // The bare family code: the category defaults only, model codes [70000].
    ZelProductInfo_VideoDecoder_Family70000(u32 oem, const ZelString& name);
    ~ZelProductInfo_VideoDecoder_Family70000() override;

protected:
    // Model codes [70000, model] and the decoder preset.
    ZelProductInfo_VideoDecoder_Family70000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(u32 functionValue) { _functionCaps._value = functionValue; }
};

class ZelProductInfo_VideoDecoder_Model70001 final
    : public CatalogModel<ZelProductInfo_VideoDecoder_Model70001, ZelProductInfo_VideoDecoder_Family70000,
          70001, 1u> {
public:
    using CatalogModel::CatalogModel;
};

class ZelProductInfo_VideoDecoder_Model70002 final
    : public CatalogModel<ZelProductInfo_VideoDecoder_Model70002, ZelProductInfo_VideoDecoder_Family70000,
          70002, 1024u> {
public:
    using CatalogModel::CatalogModel;
};

// No object is ever built for the family code alone.
class ZelProductInfo_Keyboard_Family80000
    : public CatalogCorrected<ZelProductInfo_Keyboard, &correctKeyboardFamily80000> {
public:
    ~ZelProductInfo_Keyboard_Family80000() override;

protected:
    // Model codes [80000, model]; the keyboard category's defaults stand.
    ZelProductInfo_Keyboard_Family80000(CatalogDefaults, u32 model, u32 oem, const ZelString& name);
    void applyModelRow(u32 functionValue) { _functionCaps._value = functionValue; }
};

class ZelProductInfo_Keyboard_Model80001 final : public CatalogModel<ZelProductInfo_Keyboard_Model80001,
                                                     ZelProductInfo_Keyboard_Family80000, 80001, 999u> {
public:
    using CatalogModel::CatalogModel;
};

CatalogRows decoderAndKeyboardRows();

} // namespace Tavo
