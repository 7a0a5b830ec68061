#pragma once
// The analyzer class of each family of the older admin protocol, as the admin facade's analyzer
// cache creates them.
#include "DeviceClient/AdminAnalyzerCache.h"

#include <memory>

namespace Tavo {

std::unique_ptr<ClientPacketAnalyzer> createAdminAnalyzer(AdminAnalyzerFamily family);

} // namespace Tavo
