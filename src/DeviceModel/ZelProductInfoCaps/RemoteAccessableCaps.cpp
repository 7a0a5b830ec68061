/*
 * Out-of-line constructor and destructor of RemoteAccessableCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteAccessableCaps.h"

namespace Tavo::ZelProductInfoCaps {

RemoteAccessableCaps::RemoteAccessableCaps() = default;
RemoteAccessableCaps::~RemoteAccessableCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
