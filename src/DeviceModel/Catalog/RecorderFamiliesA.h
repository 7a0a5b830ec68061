#pragma once
// Recorder families 90000, 100000, 250000, 110000, 120000 and hybrid families 102000, 260000.
#include "DeviceModel/Catalog/CatalogSupport.h"
#include "DeviceModel/Catalog/RecorderFamilies100000.h"
#include "DeviceModel/Catalog/RecorderFamily110000.h"
#include "DeviceModel/Catalog/RecorderFamily90000.h"

namespace Tavo {

// The factory entries of this group.
CatalogRows recorderFamilyRowsA();

} // namespace Tavo
