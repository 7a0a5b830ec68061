#pragma once
// The raw status block of the older recorders as a status record of the device model: by the
// device's product info (the layout follows its model code) or, for a recorder that sent none,
// by its announced type and model. A payload shorter than the layout its rule reads gives no
// status; the payload is never changed.
#include "ZelFoundation/ZelTypes.h"

#include <memory>

namespace Tavo {

class VersionInfo;
class ZelProductInfo;
class ZelRemoteStatus;

// Null for a model without a layout or a short payload. A model-200002 recorder reports its own
// device counts in the status: then *updatedProduct (when asked for) receives a copy of product
// with those counts, which the session's product info is to become; the status is built for it.
std::unique_ptr<ZelRemoteStatus> convertLegacyStatus(const ZelProductInfo& product, const u8* payload,
    u32 length, std::shared_ptr<const ZelProductInfo>* updatedProduct = nullptr);
std::unique_ptr<ZelRemoteStatus> convertLegacyStatus(
    const VersionInfo& version, const u8* payload, u32 length);

} // namespace Tavo
