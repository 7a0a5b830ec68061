#pragma once
// Turns a peer's product-info archive item into the narrowest catalog class that knows it: the item is read
// into a plain product info, its type picks a table, the model codes are walked from the last
// back to the first, the first known code is built with its entry's fixed arguments, and the item
// is read again over the new object (stored values replace defaults; the family corrections run).
#include "DeviceModel/Catalog/CatalogSupport.h"

#include <memory>
#include <vector>

namespace Tavo {

class ZelArchive;

// The object item under key of the archive's current container as its catalog class. Null when
// the item is absent, or its type is known and none of its model codes is (an empty list too).
// A type without a factory gives a plain copy of the identity. Archive errors pass to the caller.
std::unique_ptr<ZelProductInfo> readProductInfo(ZelArchive& archive, u8 key);

// The type factories: the walk over one type's table. Null when no code is known.
std::unique_ptr<ZelProductInfo> createVideoServerProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name); // type 2
std::unique_ptr<ZelProductInfo> createVideoDecoderProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name); // type 3
std::unique_ptr<ZelProductInfo> createKeyboardProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name); // type 4
std::unique_ptr<ZelProductInfo> createServiceProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name); // type 10000
std::unique_ptr<ZelProductInfo> createSoftwareProductInfo(
    const std::vector<u32>& modelCodes, u32 oem, const ZelString& name); // type 20000

// The component factories (types 100000 to 100005): the list plays no part; never null.
std::unique_ptr<ZelProductInfo> createCameraProductInfo(const std::vector<u32>& modelCodes);
std::unique_ptr<ZelProductInfo> createAudioInProductInfo(const std::vector<u32>& modelCodes);
std::unique_ptr<ZelProductInfo> createAudioOutProductInfo(const std::vector<u32>& modelCodes);
std::unique_ptr<ZelProductInfo> createAlarmInProductInfo(const std::vector<u32>& modelCodes);
std::unique_ptr<ZelProductInfo> createAlarmOutProductInfo(const std::vector<u32>& modelCodes);
std::unique_ptr<ZelProductInfo> createTextInProductInfo(const std::vector<u32>& modelCodes);

// Every factory entry of the catalog, sorted by type and code (the groups' rows joined once).
const CatalogRows& catalogRows();

} // namespace Tavo
