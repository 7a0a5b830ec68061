/*
 * Out-of-line constructor and destructor of RemoteClipCopyCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteClipCopyCaps.h"

namespace Tavo::ZelProductInfoCaps {

RemoteClipCopyCaps::RemoteClipCopyCaps() = default;
RemoteClipCopyCaps::~RemoteClipCopyCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
