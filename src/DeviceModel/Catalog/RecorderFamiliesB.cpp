#include "DeviceModel/Catalog/RecorderFamiliesB.h"

namespace Tavo {

CatalogRows recorderFamilyRowsB()
{
    return {};
}

} // namespace Tavo
