/*
 * Out-of-line constructor and destructor of RemoteArchiveCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteArchiveCaps.h"

namespace Tavo::ZelProductInfoCaps {

RemoteArchiveCaps::RemoteArchiveCaps() = default;
RemoteArchiveCaps::~RemoteArchiveCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
