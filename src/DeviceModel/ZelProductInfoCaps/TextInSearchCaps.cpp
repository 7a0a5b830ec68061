/*
 * Out-of-line constructor and destructor of TextInSearchCaps, both of them defaulted.
 */
#include "DeviceModel/ZelProductInfoCaps/TextInSearchCaps.h"

namespace Tavo::ZelProductInfoCaps {

TextInSearchCaps::TextInSearchCaps() = default;
TextInSearchCaps::~TextInSearchCaps() = default;

} // namespace Tavo::ZelProductInfoCaps
