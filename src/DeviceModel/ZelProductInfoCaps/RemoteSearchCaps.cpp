/*
 * Out-of-line constructor and destructor of RemoteSearchCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteSearchCaps.h"

namespace Tavo::ZelProductInfoCaps {

RemoteSearchCaps::RemoteSearchCaps() = default;
RemoteSearchCaps::~RemoteSearchCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
