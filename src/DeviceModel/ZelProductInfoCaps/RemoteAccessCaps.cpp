/*
 * Out-of-line constructor and destructor of RemoteAccessCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteAccessCaps.h"

namespace Tavo::ZelProductInfoCaps {

RemoteAccessCaps::RemoteAccessCaps() = default;
RemoteAccessCaps::~RemoteAccessCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
