#pragma once
// Recorder families 190000, 200000 to 204000, 60000, 160000, 150000, 10200, 10100, 140000, hybrid and network
// recorders 201000, 280000, 270000, 240000, video servers 20000 and 1040000.
#include "DeviceModel/Catalog/CatalogSupport.h"

namespace Tavo {

// The factory entries of this group.
CatalogRows recorderFamilyRowsB();

} // namespace Tavo
