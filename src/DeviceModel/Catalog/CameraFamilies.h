#pragma once
// Other makers' cameras, the IP-camera families and the ONVIF product.
#include "DeviceModel/Catalog/CatalogSupport.h"

namespace Tavo {

// The factory entries of this group.
CatalogRows cameraFamilyRows();

} // namespace Tavo
