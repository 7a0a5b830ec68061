#pragma once
// The software services (type 10000).
#include "DeviceModel/Catalog/CatalogSupport.h"

namespace Tavo {

CatalogRows serviceProductRows();

} // namespace Tavo
