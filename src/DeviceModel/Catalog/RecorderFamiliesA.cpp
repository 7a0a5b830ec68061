#include "DeviceModel/Catalog/RecorderFamiliesA.h"

namespace Tavo {

CatalogRows recorderFamilyRowsA()
{
    return {};
}

} // namespace Tavo
