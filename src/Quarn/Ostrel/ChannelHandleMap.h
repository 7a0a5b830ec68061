#pragma once
// Both directions between a facade's channels (0 to maxCount - 1) and the session handles that
// callers hold: channel to handle in an array, handle to channel in a static hash table.
// Not locked: the owning facade holds its mutex around every call.
#include "Quarn/Ostrel/StaticHashTable.h"

#include <memory>

namespace Tavo {

class ChannelHandleMap {
public:
    static constexpr i32 INVALID_HANDLE = -1;

    // maxCount must be greater than 0.
    explicit ChannelHandleMap(i32 maxCount);
    ChannelHandleMap(const ChannelHandleMap&) = delete;
    ChannelHandleMap& operator=(const ChannelHandleMap&) = delete;
    ~ChannelHandleMap();

    void clear();
    // INVALID_HANDLE for a free channel or one outside the map.
    i32 handle(i32 channel) const;
    // INVALID_HANDLE for an unknown handle.
    i32 channel(i32 handle) const;
    // Channels holding a handle.
    i32 count() const;
    // The channel must be free.
    void add(i32 channel, i32 handle);
    // The channel must hold a handle.
    void remove(i32 channel);

    i32 maxCount() const { return _maxCount; }

private:
    i32 _maxCount;
    std::unique_ptr<i32[]> _handles;
    StaticHashTable _table;
};

} // namespace Tavo
