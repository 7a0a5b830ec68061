/*
 * Out-of-line constructor and destructor of RecordDbCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/RecordDbCaps.h"

namespace Tavo::ZelProductInfoCaps {

RecordDbCaps::RecordDbCaps() = default;
RecordDbCaps::~RecordDbCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
