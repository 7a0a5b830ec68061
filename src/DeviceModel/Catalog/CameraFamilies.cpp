#include "DeviceModel/Catalog/CameraFamilies.h"

namespace Tavo {

CatalogRows cameraFamilyRows()
{
    return {};
}

} // namespace Tavo
