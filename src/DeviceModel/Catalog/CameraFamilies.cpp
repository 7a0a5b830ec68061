#include "DeviceModel/Catalog/CameraFamilies.h"

#include "DeviceModel/Catalog/IpCameraFamilies.h"
#include "DeviceModel/Catalog/OtherMakersCameras.h"
#include "DeviceModel/Catalog/ZelProductInfo_ONVIF_NVT.h"

namespace Tavo {

CatalogRows cameraFamilyRows()
{
    CatalogRows rows = otherMakerCameraRows();
    const CatalogRows own = ipCameraFamilyRows();
    rows.insert(rows.end(), own.begin(), own.end());
    // Built from the name alone: the constructor fixes vendor 5 and OEM code 1000.
    rows.push_back(CatalogRow {2, ZelProductInfo_ONVIF_NVT::kModel,
        [](u32, const ZelString& name) -> std::unique_ptr<ZelProductInfo> {
            return std::make_unique<ZelProductInfo_ONVIF_NVT>(name);
        }});
    return rows;
}

} // namespace Tavo
