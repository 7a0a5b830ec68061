#pragma once
// One repository per channel of the admin facade, found by the handle of the session that has
// the channel: entry i belongs to channel i, so a session's entry index is its site.
#include "DeviceClient/Marlix_AdminClientRepository.h"

#include <memory>
#include <vector>

namespace Tavo {

// Not thread-safe: the facade's connection-state mutex guards the keys; each repository's own
// members are guarded as it says.
class Marlix_AdminClientRepositoryManager {
public:
    explicit Marlix_AdminClientRepositoryManager(i32 count, u64 assemblyCap = PartAssembly::kDefaultCap);
    Marlix_AdminClientRepositoryManager(const Marlix_AdminClientRepositoryManager&) = delete;
    Marlix_AdminClientRepositoryManager& operator=(const Marlix_AdminClientRepositoryManager&) = delete;
    virtual ~Marlix_AdminClientRepositoryManager();

    // The keys (all 0, free) and the repositories, once; a second call changes nothing.
    void allocate();
    // Frees the keys and destroys every repository.
    void release();
    bool isAllocated() const { return !_keys.empty(); }

    // The repository of the first entry holding key; null for none (also before allocate).
    Marlix_AdminClientRepository* find(i32 key);
    // Null outside 0 .. count − 1 or before allocate.
    Marlix_AdminClientRepository* at(i32 index);
    // False before allocate or for an index outside 0 .. count − 1.
    bool setKey(i32 key, i32 index);
    // A new session takes the channel: its repository drops what the last session left (the
    // connect info and user data stay), then setKey.
    bool beginSession(i32 key, i32 index);
    // Frees the first entry holding key; false when none does.
    bool clearKey(i32 key);
    // The first entry holding key, -1 for none.
    i32 indexOf(i32 key) const;
    // 0 for an index outside the entries.
    i32 keyAt(i32 index) const;
    i32 count() const { return _count; }

private:
    const i32 _count;
    const u64 _assemblyCap;
    std::vector<i32> _keys;
    std::vector<std::unique_ptr<Marlix_AdminClientRepository>> _repositories;
};

} // namespace Tavo
