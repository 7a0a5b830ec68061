#include "DeviceModel/Catalog/ServiceProducts.h"

namespace Tavo {

CatalogRows serviceProductRows()
{
    return {};
}

} // namespace Tavo
