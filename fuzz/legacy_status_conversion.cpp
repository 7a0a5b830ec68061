// Arbitrary status blocks converted by each rule: byte 0 picks the product (or an announced type
// and model from bytes 1 and 2), byte 1 the device counts of the synthetic products; the rest is
// the payload, in a heap block of exactly its size. No input may crash, read past the payload or
// change it.
#include "DeviceClient/LegacyStatusConversion.h"
#include "DeviceModel/Catalog/RecorderFamiliesB.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo_IpCamera.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "ZelFoundation/ZelException.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Tavo;

namespace {

template <class Product> std::unique_ptr<ZelProductInfo> product(u32 model, u8 n)
{
    auto p = std::make_unique<Product>(1, model, 0, u"P");
    p->_deviceCaps._cameras = n;
    p->_deviceCaps._audioIns = n;
    p->_deviceCaps._alarmIns = n;
    p->_deviceCaps._alarmOuts = n;
    p->_deviceCaps._textIns = n;
    p->_eventCaps._eventCodes = {1, 2, 3, 4, 100, 101, 102, 103, 104, 105, 120, 121, 201, 202, 203, 204, 205,
        206, 300, 301, 500000, 500001};
    p->_remoteSearchCaps._tag1 = 1;
    return p;
}

std::unique_ptr<ZelProductInfo> chooseProduct(u8 choice, u8 n)
{
    switch (choice % 9) {
    case 1:
        return product<ZelProductInfo_IpCamera>(20003, n);
    case 2:
        return product<ZelProductInfo_VideoServer>(20000, n);
    case 3:
        return product<ZelProductInfo_VideoServer>(60000, n);
    case 4:
        return std::make_unique<ZelProductInfo_DVR_Model200001>(0, u"DVR");
    case 5:
        return std::make_unique<ZelProductInfo_DVR_Model200002>(0, u"DVR");
    case 6:
        return product<ZelProductInfo_VideoServer>(12345, n);
    case 7:
        return product<ZelProductInfo_VideoServer>(202050, n);
    case 8:
        return std::make_unique<ZelProductInfo>(3, 1, 12345, 0, u"X");
    default:
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > (1u << 16))
        return 0;
    const std::vector<u8> payload(data + 3, data + size);
    const std::vector<u8> received = payload;
    try {
        const std::unique_ptr<ZelProductInfo> p = chooseProduct(data[0], data[1]);
        std::unique_ptr<ZelRemoteStatus> status;
        if (p != nullptr) {
            std::shared_ptr<const ZelProductInfo> updated;
            status = convertLegacyStatus(*p, payload.data(), static_cast<u32>(payload.size()), &updated);
        } else {
            VersionInfo v;
            v._type = data[1];
            v._model = data[2];
            status = convertLegacyStatus(v, payload.data(), static_cast<u32>(payload.size()));
        }
    } catch (const ZelException&) {
        std::abort();
    }
    if (payload != received)
        std::abort();
    return 0;
}
