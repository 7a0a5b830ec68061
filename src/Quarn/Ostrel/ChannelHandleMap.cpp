/*
 * Keeps the two directions in step: add and remove change the array slot and the table entry
 * together, and clear empties both. Channel lookups index the array; handle lookups search the
 * table.
 */
#include "Quarn/Ostrel/ChannelHandleMap.h"

#include "ZelFoundation/ZelAssert.h"

namespace Tavo {

namespace {

// Checked before the table is built, so that the map's own message is the one reported.
i32 checkedCount(i32 maxCount)
{
    ZelASSERT(maxCount > 0, "maxCount must greater than 0");
    return maxCount;
}

} // namespace

ChannelHandleMap::ChannelHandleMap(i32 maxCount)
    : _maxCount(checkedCount(maxCount))
    , _handles(std::make_unique<i32[]>(static_cast<std::size_t>(_maxCount)))
    , _table(_maxCount)
{
    for (i32 i = 0; i < _maxCount; ++i)
        _handles[i] = INVALID_HANDLE;
}

ChannelHandleMap::~ChannelHandleMap() = default;

void ChannelHandleMap::clear()
{
    for (i32 i = 0; i < _maxCount; ++i)
        _handles[i] = INVALID_HANDLE;
    _table.clear();
}

i32 ChannelHandleMap::handle(i32 channel) const
{
    // Any channel may be probed; one out of range reads as free.
    if (channel < 0 || channel >= _maxCount)
        return INVALID_HANDLE;
    return _handles[channel];
}

i32 ChannelHandleMap::channel(i32 handle) const
{
    i32 value = INVALID_HANDLE;
    // value counts only when find succeeds.
    return _table.find(handle, value) ? value : INVALID_HANDLE;
}

i32 ChannelHandleMap::count() const
{
    return _table.nodeCount();
}

void ChannelHandleMap::add(i32 channel, i32 handle)
{
    ZelASSERT(channel >= 0 && channel < _maxCount, "channel must be inside the map");
    ZelASSERT(_handles[channel] == INVALID_HANDLE, "_handles[channel] must be invalid handle id");
    _handles[channel] = handle;
    // Both directions are written, so handle(channel) and channel(handle) agree afterwards.
    _table.add(handle, channel);
}

void ChannelHandleMap::remove(i32 channel)
{
    ZelASSERT(channel >= 0 && channel < _maxCount, "channel must be inside the map");
    ZelASSERT(_handles[channel] != INVALID_HANDLE, "_handles[channel] must be valid handle id");
    // The slot is the only record of which handle to drop, so the table entry goes before the slot
    // is reset.
    _table.remove(_handles[channel]);
    _handles[channel] = INVALID_HANDLE;
}

} // namespace Tavo
