/*
 * Out-of-line constructor and destructor of RemoteWatchCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteWatchCaps.h"

namespace Tavo::ZelProductInfoCaps {

RemoteWatchCaps::RemoteWatchCaps() = default;
RemoteWatchCaps::~RemoteWatchCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
