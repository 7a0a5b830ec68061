/*
 * Builds one sorted catalog table from the groups' rows on first use and finds entries in it by
 * (type, code) with a binary search. Each typed factory walks its model codes from the last back
 * to the first and builds the first match. The component factories ignore the codes.
 * readProductInfo reads an archive item twice: first into a plain identity that chooses the class,
 * then into the chosen object.
 */
#include "DeviceModel/Catalog/ProductInfoFactory.h"

#include "DeviceModel/Catalog/CameraFamilies.h"
#include "DeviceModel/Catalog/DecodersAndKeyboards.h"
#include "DeviceModel/Catalog/RecorderFamiliesA.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/Catalog/ServiceProducts.h"
#include "DeviceModel/ZelProductInfo_AlarmIn.h"
#include "DeviceModel/ZelProductInfo_AlarmOut.h"
#include "DeviceModel/ZelProductInfo_AudioIn.h"
#include "DeviceModel/ZelProductInfo_AudioOut.h"
#include "DeviceModel/ZelProductInfo_Camera.h"
#include "DeviceModel/ZelProductInfo_Mlx.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"
#include "DeviceModel/ZelProductInfo_Orvath_Setup.h"
#include "DeviceModel/ZelProductInfo_TextIn.h"
#include "ZelFoundation/ZelArchive.h"

#include <algorithm>
#include <tuple>

namespace Tavo {

namespace {

CatalogRows softwareRows()
{
    // All three entries are type 20000, the type createSoftwareProductInfo walks.
    return {
        catalogRow<ZelProductInfo_Mlx>(20000, 40000),
        catalogRow<ZelProductInfo_Orvath_Client>(20000, 41000),
        catalogRow<ZelProductInfo_Orvath_Setup>(20000, 42000),
    };
}

// Joined once; the tables never change after that, so readers on any thread share them.
CatalogRows joinRows()
{
    CatalogRows rows;
    // Each group function is called once per join, and its rows are appended to one vector.
    for (CatalogRows group : {cameraFamilyRows(), recorderFamilyRowsA(), recorderFamilyRowsB(),
             decoderAndKeyboardRows(), serviceProductRows(), softwareRows()})
        rows.insert(rows.end(), group.begin(), group.end());
    // Sorting by (type, code) is what lets findRow use lower_bound. Its comparator must keep this
    // same order.
    std::sort(rows.begin(), rows.end(), [](const CatalogRow& a, const CatalogRow& b) {
        return std::tie(a.type, a.code) < std::tie(b.type, b.code);
    });
    return rows;
}

const CatalogRow* findRow(u32 type, u32 code)
{
    const CatalogRows& rows = catalogRows();
    // lower_bound returns the first row not below the key. The check below rejects a row that is
    // merely the next larger one. For example, (2, 1000099) lands on the next larger entry or on
    // end, and gives null.
    const auto it = std::lower_bound(rows.begin(), rows.end(), std::make_pair(type, code),
        [](const CatalogRow& row, const std::pair<u32, u32>& key) {
            return std::tie(row.type, row.code) < std::tie(key.first, key.second);
        });
    if (it == rows.end() || it->type != type || it->code != code)
        return nullptr;
    return &*it;
}

// The narrowest known code wins: the walk runs from the product's own code back to the family.
std::unique_ptr<ZelProductInfo> walk(
    u32 type, const std::vector<u32>& modelCodes, u32 oem, const ZelString& name)
{
    // Example: codes [1000000, 1000008] try 1000008 first and build AXIS_P3301. With [1000000,
    // 1000099], the unknown 1000099 is passed over and the AXIS family is built. An empty list
    // returns null at once.
    for (auto code = modelCodes.rbegin(); code != modelCodes.rend(); ++code) {
        if (const CatalogRow* row = findRow(type, *code))
            return row->create(oem, name);
    }
    return nullptr;
}

} // namespace

const CatalogRows& catalogRows()
{
    // Built on first call. C++ initialises a function-local static once, even with concurrent
    // callers.
    static const CatalogRows rows = joinRows();
    return rows;
}

std::unique_ptr<ZelProductInfo> createVideoServerProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name)
{
    return walk(2, modelCodes, oem, name);
}

std::unique_ptr<ZelProductInfo> createVideoDecoderProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name)
{
    return walk(3, modelCodes, oem, name);
}

std::unique_ptr<ZelProductInfo> createKeyboardProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name)
{
    return walk(4, modelCodes, oem, name);
}

std::unique_ptr<ZelProductInfo> createServiceProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name)
{
    return walk(10000, modelCodes, oem, name);
}

std::unique_ptr<ZelProductInfo> createSoftwareProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name)
{
    return walk(20000, modelCodes, oem, name);
}

std::unique_ptr<ZelProductInfo> createCameraProductInfo(const std::vector<u32>&)
{
    return std::make_unique<ZelProductInfo_Camera>();
}

std::unique_ptr<ZelProductInfo> createAudioInProductInfo(const std::vector<u32>&)
{
    return std::make_unique<ZelProductInfo_AudioIn>();
}

std::unique_ptr<ZelProductInfo> createAudioOutProductInfo(const std::vector<u32>&)
{
    return std::make_unique<ZelProductInfo_AudioOut>();
}

std::unique_ptr<ZelProductInfo> createAlarmInProductInfo(const std::vector<u32>&)
{
    return std::make_unique<ZelProductInfo_AlarmIn>();
}

std::unique_ptr<ZelProductInfo> createAlarmOutProductInfo(const std::vector<u32>&)
{
    return std::make_unique<ZelProductInfo_AlarmOut>();
}

std::unique_ptr<ZelProductInfo> createTextInProductInfo(const std::vector<u32>&)
{
    return std::make_unique<ZelProductInfo_TextIn>();
}

std::unique_ptr<ZelProductInfo> readProductInfo(ZelArchive& archive, u8 key)
{
    // An all-zero identity used only as a read target; its type, codes, oem and name come from the
    // item.
    ZelProductInfo plain(0, 0, 0, 0, ZelString());
    if (!archive.readObject(key, plain))
        return nullptr;

    // Refers into plain, which lives until the function returns.
    const std::vector<u32>& codes = plain.modelCodes();
    std::unique_ptr<ZelProductInfo> product;
    switch (plain.type()) {
    case 2:
        product = createVideoServerProductInfo(codes, plain.oem(), plain.name());
        break;
    case 3:
        product = createVideoDecoderProductInfo(codes, plain.oem(), plain.name());
        break;
    case 4:
        product = createKeyboardProductInfo(codes, plain.oem(), plain.name());
        break;
    case 10000:
        product = createServiceProductInfo(codes, plain.oem(), plain.name());
        break;
    case 20000:
        product = createSoftwareProductInfo(codes, plain.oem(), plain.name());
        break;
    case 100000:
        product = createCameraProductInfo(codes);
        break;
    case 100001:
        product = createAudioInProductInfo(codes);
        break;
    case 100002:
        product = createAudioOutProductInfo(codes);
        break;
    case 100003:
        product = createAlarmInProductInfo(codes);
        break;
    case 100004:
        product = createAlarmOutProductInfo(codes);
        break;
    case 100005:
        product = createTextInProductInfo(codes);
        break;
    default:
        // Unknown type: product takes ownership of the copy, so the result keeps the plain
        // identity's values.
        product.reset(plain.copy());
        break;
    }
    // A null result here comes from a typed factory that found no code; nothing is read a second
    // time.
    if (product != nullptr)
        archive.readObject(key, *product); // the item is known to be there
    return product;
}

} // namespace Tavo
