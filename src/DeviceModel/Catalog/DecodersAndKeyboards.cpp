/*
 * Builds video-decoder family 70000 and keyboard family 80000, and lists their factory rows. A
 * model object runs its family's defaults constructor, which appends the model code (and, for
 * decoders, applies the decoder preset), and then stores its row value as the function value.
 * After every capability read, the family correction raises two admin tags for the listed models.
 */
#include "DeviceModel/Catalog/DecodersAndKeyboards.h"

namespace Tavo {

using namespace CatalogEdit;

namespace {

// Decoder preset D.
void presetDecoder(ZelProductInfo_VideoDecoder& p)
{
    flags(p._remoteAccessableCaps, {1, 2, 5, 11}, {3, 4, 6, 7, 8, 9, 10, 12, 13, 14});
    set(p._characterSetCaps, 1, 0);
    // insertCodec keeps any entry already under a code, so a category default for code 1, 3 or 4
    // would stand over these.
    insertCodec(p._videoCodecInfo, 1, false);
    insertCodec(p._videoCodecInfo, 3, true);
    insertCodec(p._videoCodecInfo, 4, true);
    insertCodec(p._audioCodecInfo, 1);
    set(p._remoteAdminCaps, {1, 3, 5, 6, 7, 8}, 0);
    set(p._remoteAdminCaps, 2, 2);
    set(p._remoteAdminCaps, 4, 1);
}

template <class Product> void raiseAdmin(Product& p)
{
    // Raise fills a tag only while it is still 0 after the read: admin tag 2 read as 0 becomes 2,
    // while a read value of 3 stays 3.
    raise(p._remoteAdminCaps, 2, 2);
    raise(p._remoteAdminCaps, 4, 1);
}

} // namespace

void correctVideoDecoderFamily70000(ZelProductInfo_VideoDecoder& p)
{
    // Only 70001 and 70002 are raised; any other code keeps the values it read.
    const u32 model = p.modelCode();
    if (model == 70001 || model == 70002)
        raiseAdmin(p);
}

void correctKeyboardFamily80000(ZelProductInfo_Keyboard& p)
{
    if (p.modelCode() == 80001)
        raiseAdmin(p);
}

ZelProductInfo_VideoDecoder_Family70000::ZelProductInfo_VideoDecoder_Family70000(
    u32 oem, const ZelString& name)
    : CatalogCorrected(1, 70000, oem, name)
{
}

ZelProductInfo_VideoDecoder_Family70000::ZelProductInfo_VideoDecoder_Family70000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, 70000, oem, name)
{
    appendModelCode(model);
    presetDecoder(*this);
}

ZelProductInfo_VideoDecoder_Family70000::~ZelProductInfo_VideoDecoder_Family70000() = default;

ZelProductInfo_Keyboard_Family80000::ZelProductInfo_Keyboard_Family80000(
    CatalogDefaults, u32 model, u32 oem, const ZelString& name)
    : CatalogCorrected(1, 80000, oem, name)
{
    appendModelCode(model);
}

ZelProductInfo_Keyboard_Family80000::~ZelProductInfo_Keyboard_Family80000() = default;

CatalogRows decoderAndKeyboardRows()
{
    return {
        catalogRow<ZelProductInfo_VideoDecoder_Family70000>(3, 70000),
        catalogRow<ZelProductInfo_VideoDecoder_Model70001>(3, 70001),
        catalogRow<ZelProductInfo_VideoDecoder_Model70002>(3, 70002),
        catalogRow<ZelProductInfo_Keyboard_Model80001>(4, 80001),
    };
}

} // namespace Tavo
