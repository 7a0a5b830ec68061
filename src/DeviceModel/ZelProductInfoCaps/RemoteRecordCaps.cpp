/*
 * Out-of-line constructor and destructor of RemoteRecordCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/RemoteRecordCaps.h"

namespace Tavo::ZelProductInfoCaps {

RemoteRecordCaps::RemoteRecordCaps() = default;
RemoteRecordCaps::~RemoteRecordCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
