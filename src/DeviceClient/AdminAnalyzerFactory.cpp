/*
 * Builds a new analyzer of the concrete class for each admin family. The caller owns the result,
 * and the cache keeps one per family.
 */
#include "DeviceClient/AdminAnalyzerFactory.h"

#include "DeviceClient/Type1AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type20AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type7AdminClientPacketAnalyzer.h"
#include "DeviceClient/Type9AdminClientPacketAnalyzer.h"

namespace Tavo {

std::unique_ptr<ClientPacketAnalyzer> createAdminAnalyzer(AdminAnalyzerFamily family)
{
    switch (family) {
    case AdminAnalyzerFamily::Type7:
        return std::make_unique<Type7AdminClientPacketAnalyzer>();
    case AdminAnalyzerFamily::Type9:
        return std::make_unique<Type9AdminClientPacketAnalyzer>();
    case AdminAnalyzerFamily::Default:
        return std::make_unique<DefaultAdminClientPacketAnalyzer>();
    case AdminAnalyzerFamily::Type20:
        return std::make_unique<Type20AdminClientPacketAnalyzer>();
    case AdminAnalyzerFamily::Type1:
        return std::make_unique<Type1AdminClientPacketAnalyzer>();
    }
    // Reached only for a value outside the enum; the cache then leaves that entry empty.
    return nullptr;
}

} // namespace Tavo
