/*
 * Holds one repository per channel index, plus a key per index that ties a session handle to that
 * channel. allocate builds both vectors once, and release frees them. beginSession binds a key and
 * clears the repository's session data, clearKey sets the key back to 0, and find and indexOf look
 * a key up by linear search.
 */
#include "DeviceClient/Marlix_AdminClientRepositoryManager.h"

namespace Tavo {

// A negative count becomes 0, so nothing is allocated and every lookup fails.
Marlix_AdminClientRepositoryManager::Marlix_AdminClientRepositoryManager(i32 count, u64 assemblyCap)
    : _count(count > 0 ? count : 0)
    , _assemblyCap(assemblyCap)
{
}

Marlix_AdminClientRepositoryManager::~Marlix_AdminClientRepositoryManager()
{
    release();
}

void Marlix_AdminClientRepositoryManager::allocate()
{
    // Each vector is filled only while it is empty, so a second call changes nothing. New keys
    // start at 0.
    if (_keys.empty())
        _keys.assign(static_cast<std::size_t>(_count), 0);
    if (_repositories.empty()) {
        _repositories.reserve(static_cast<std::size_t>(_count));
        for (i32 i = 0; i < _count; ++i)
            _repositories.push_back(std::make_unique<Marlix_AdminClientRepository>(_assemblyCap));
    }
}

void Marlix_AdminClientRepositoryManager::release()
{
    // Swapping frees the storage, so a later allocate builds fresh repositories.
    std::vector<i32>().swap(_keys);
    std::vector<std::unique_ptr<Marlix_AdminClientRepository>>().swap(_repositories);
}

Marlix_AdminClientRepository* Marlix_AdminClientRepositoryManager::find(i32 key)
{
    const i32 index = indexOf(key);
    return index >= 0 ? at(index) : nullptr;
}

Marlix_AdminClientRepository* Marlix_AdminClientRepositoryManager::at(i32 index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= _repositories.size())
        return nullptr;
    return _repositories[static_cast<std::size_t>(index)].get();
}

bool Marlix_AdminClientRepositoryManager::setKey(i32 key, i32 index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= _keys.size())
        return false;
    _keys[static_cast<std::size_t>(index)] = key;
    return true;
}

bool Marlix_AdminClientRepositoryManager::beginSession(i32 key, i32 index)
{
    // The key is set before the reset, and an index outside the keys changes nothing and returns
    // false.
    if (!setKey(key, index))
        return false;
    if (Marlix_AdminClientRepository* repository = at(index))
        repository->resetSessionData();
    return true;
}

bool Marlix_AdminClientRepositoryManager::clearKey(i32 key)
{
    const i32 index = indexOf(key);
    if (index < 0)
        return false;
    // Only the first slot holding the key is cleared.
    _keys[static_cast<std::size_t>(index)] = 0;
    return true;
}

i32 Marlix_AdminClientRepositoryManager::indexOf(i32 key) const
{
    // The first match wins, so a key held by two slots resolves to the lower index.
    for (std::size_t i = 0; i < _keys.size(); ++i) {
        if (_keys[i] == key)
            return static_cast<i32>(i);
    }
    return -1;
}

i32 Marlix_AdminClientRepositoryManager::keyAt(i32 index) const
{
    // An index out of range reads as 0, the same value a cleared slot holds.
    if (index < 0 || static_cast<std::size_t>(index) >= _keys.size())
        return 0;
    return _keys[static_cast<std::size_t>(index)];
}

} // namespace Tavo
