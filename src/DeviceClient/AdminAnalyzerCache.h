#pragma once
// The analyzer choice of the admin facade and the five analyzers it keeps, one per device family
// of the older admin protocol, created on the first session of the family and shared by every
// later one. The family classes come from the factory the facade gives; the cache owns what it
// creates, sessions only point to it.
#include "ZelFoundation/ZelTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Tavo {

class ClientPacketAnalyzer;
class VersionInfo;
class ZelProductInfo;

// The families in the cache's order.
enum class AdminAnalyzerFamily { Type7 = 0, Type9 = 1, Default = 2, Type20 = 3, Type1 = 4 };

// Thread-safe: _mutex guards the five entries. The facade deletes the analyzers only after its
// dispatcher has stopped, so no session still points to them.
class AdminAnalyzerCache {
public:
    // A new analyzer of the family; null (or a throw) when it cannot be had.
    using Factory = std::function<std::unique_ptr<ClientPacketAnalyzer>(AdminAnalyzerFamily)>;

    static constexpr std::size_t kFamilies = 5;

    explicit AdminAnalyzerCache(Factory factory);
    AdminAnalyzerCache(const AdminAnalyzerCache&) = delete;
    AdminAnalyzerCache& operator=(const AdminAnalyzerCache&) = delete;
    ~AdminAnalyzerCache();

    // By the announced (type T, model M): T 1 only with M 1 or 3; T 7; T 9 or 14; T 20; any other
    // T the default family when the legacy camera-count table knows (T, M); else none.
    static std::optional<AdminAnalyzerFamily> familyForVersion(const VersionInfo& version);
    // The default family for a remotely accessible product whose admin-protocol flag (tag 5) is
    // set; else none.
    static std::optional<AdminAnalyzerFamily> familyForProductInfo(const ZelProductInfo* productInfo);

    // The cached analyzer of the family, created on first use; null when creation fails (the
    // entry stays empty).
    ClientPacketAnalyzer* analyzerOf(AdminAnalyzerFamily family);
    ClientPacketAnalyzer* analyzerForVersion(const VersionInfo& version);
    ClientPacketAnalyzer* analyzerForProductInfo(const ZelProductInfo* productInfo);
    // The entry as it stands, without creating.
    ClientPacketAnalyzer* cached(AdminAnalyzerFamily family) const;
    // Deletes every cached analyzer.
    void deleteAnalyzers();

private:
    Factory _factory;
    mutable std::mutex _mutex;
    // Guarded by _mutex:
    std::array<std::unique_ptr<ClientPacketAnalyzer>, kFamilies> _analyzers;
};

} // namespace Tavo
