/*
 * Out-of-line constructor and destructor of CharacterSetCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/CharacterSetCaps.h"

namespace Tavo::ZelProductInfoCaps {

CharacterSetCaps::CharacterSetCaps() = default;
CharacterSetCaps::~CharacterSetCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
