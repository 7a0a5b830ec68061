/*
 * Maps a device's announced version or product info to one of five analyzer families. It hands out
 * one shared analyzer per family, created lazily through the given factory under a mutex. The
 * static lookups touch no state; analyzerOf, cached and deleteAnalyzers share the guarded array,
 * indexed by the enum value.
 */
#include "DeviceClient/AdminAnalyzerCache.h"

#include "DeviceClient/ClientPacketAnalyzer.h"
#include "DeviceModel/LegacyModelTables.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"

#include <new>

namespace Tavo {

AdminAnalyzerCache::AdminAnalyzerCache(Factory factory)
    : _factory(std::move(factory))
{
}

AdminAnalyzerCache::~AdminAnalyzerCache() = default;

std::optional<AdminAnalyzerFamily> AdminAnalyzerCache::familyForVersion(const VersionInfo& version)
{
    const i32 type = version._type;
    const i32 model = version._model;
    switch (type) {
    case 1:
        // Type 1 with model 2 gives no family, hence no analyzer.
        if (model == 1 || model == 3)
            return AdminAnalyzerFamily::Type1;
        return std::nullopt;
    case 7:
        return AdminAnalyzerFamily::Type7;
    case 9:
    case 14:
        return AdminAnalyzerFamily::Type9;
    case 20:
        return AdminAnalyzerFamily::Type20;
    default:
        // Any other type falls to the default family only when the legacy table gives a
        // non-negative count for (type, model).
        if (legacyCameraCount(type, model) >= 0)
            return AdminAnalyzerFamily::Default;
        return std::nullopt;
    }
}

std::optional<AdminAnalyzerFamily> AdminAnalyzerCache::familyForProductInfo(const ZelProductInfo* productInfo)
{
    // A null productInfo casts to null and yields no family.
    const auto* remote = dynamic_cast<const ZelProductInfo_RemoteAccessable*>(productInfo);
    if (remote != nullptr && remote->_remoteAccessableCaps.usesAdminProtocol())
        return AdminAnalyzerFamily::Default;
    return std::nullopt;
}

ClientPacketAnalyzer* AdminAnalyzerCache::analyzerOf(AdminAnalyzerFamily family)
{
    std::lock_guard<std::mutex> guard(_mutex);
    std::unique_ptr<ClientPacketAnalyzer>& entry = _analyzers[static_cast<std::size_t>(family)];
    // An entry left empty by a failed creation is tried again on the next call. Without a factory
    // the entry stays null.
    if (entry == nullptr && _factory) {
        try {
            entry = _factory(family);
        } catch (const std::bad_alloc&) {
            // Only allocation failure is absorbed; any other exception from the factory
            // propagates, and the guard releases the lock.
            entry.reset();
        }
    }
    return entry.get();
}

ClientPacketAnalyzer* AdminAnalyzerCache::analyzerForVersion(const VersionInfo& version)
{
    const std::optional<AdminAnalyzerFamily> family = familyForVersion(version);
    return family ? analyzerOf(*family) : nullptr;
}

ClientPacketAnalyzer* AdminAnalyzerCache::analyzerForProductInfo(const ZelProductInfo* productInfo)
{
    const std::optional<AdminAnalyzerFamily> family = familyForProductInfo(productInfo);
    return family ? analyzerOf(*family) : nullptr;
}

ClientPacketAnalyzer* AdminAnalyzerCache::cached(AdminAnalyzerFamily family) const
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _analyzers[static_cast<std::size_t>(family)].get();
}

void AdminAnalyzerCache::deleteAnalyzers()
{
    std::array<std::unique_ptr<ClientPacketAnalyzer>, kFamilies> doomed;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // The analyzers are swapped out under the lock and destroyed after it is released, so
        // their destructors run without holding _mutex.
        doomed.swap(_analyzers);
    }
}

} // namespace Tavo
