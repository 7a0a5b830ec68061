#pragma once
// The names of the storage kinds that disk events (types 11, 12 and 13) carry in their data.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

namespace Tavo::Kestrom {

// 1 "Internal", 2 "SCSI", 3 "USB", 4 "CDRW", 5 "DVDRW", 6 "RAID"; any other kind "Unknown".
const ZelString& storageKindName(i32 kind);

} // namespace Tavo::Kestrom
