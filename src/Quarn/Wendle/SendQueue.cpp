/*
 * Keeps a connection's outgoing packets as entries laid end to end in one stream buffer, each a
 * 9-byte header followed by the bytes or a buffer address. push appends under the lock and records
 * the last push, or a header-part pair, so that rollback can cut it off the end. frontPacket
 * parses the oldest entry into one of two reusable views and marks it handed out; pop steps past
 * it. Used space comes back only when the read and write positions meet and both return to 0.
 * While a copy entry is handed out, growth and reset keep its old block in _retired until the
 * hand-out ends.
 */
#include "Quarn/Wendle/SendQueue.h"

#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tavo {

namespace {

// Example: capacity 4096 and initial 1024 give 1024 when growable, initial 0 gives 1, and a fixed
// queue gets all 4096.
u32 startingCapacity(u32 capacity, bool growable, u32 initialCapacity)
{
    // A grow step of 0 would mark the storage as not owned.
    return growable ? std::max<u32>(1, std::min(initialCapacity, capacity)) : capacity;
}

} // namespace

SendQueue::SendQueue(u32 capacity, bool growable, u32 initialCapacity)
    : ZelMemoryStream(
        startingCapacity(capacity, growable, initialCapacity), growable, growable ? capacity : 0)
    , _queueCapacity(capacity)
    , _initialCapacity(startingCapacity(capacity, growable, initialCapacity))
    , _queueGrowable(growable)
{
}

SendQueue::~SendQueue()
{
    releaseRetired();
}

void SendQueue::releaseRetired()
{
    for (u8* block : _retired)
        std::free(block);
    _retired.clear();
}

void SendQueue::put(const void* bytes, u32 length)
{
    ZelASSERT(length < remainingToPut(), "put size must lesser than remain queue size");
    // _capacity is the block allocated now and _queueCapacity the most it may grow to; growth asks
    // for room up to the end of this put.
    if (_queueGrowable && static_cast<u64>(_writePosition) + length > _capacity) {
        // The dispatcher may be writing from the front entry outside the lock: its view and
        // the block it points into stay as they are until the pop.
        _retired.reserve(_retired.size() + 1);
        // The reserve above means the later push_back needs no allocation, so the block returned
        // here cannot be lost after it has left the stream.
        u8* const old = reallocKeepingOld(static_cast<u64>(_writePosition) + length);
        // Only a handed-out copy entry's view points into _buffer; a reference view points at the
        // caller's buffer, so in every other case the old block is freed at once.
        if (old != nullptr && _frontHandedOut && _frontCopy)
            _retired.push_back(old);
        else
            std::free(old);
    }
    std::memcpy(_buffer + _writePosition, bytes, length);
    _writePosition = (_writePosition + length) % _queueCapacity;
    _size = std::max(_size, _writePosition);
}

void SendQueue::get(void* bytes, u32 length)
{
    std::memcpy(bytes, _buffer + _readPosition, length);
    // Never wraps; frontPacket uses it only to step over the header, leaving _readPosition at the
    // body.
    _readPosition += length;
}

void SendQueue::clearLastPush()
{
    _lastPushBytes = 0;
    _lastPushType = 0;
    _lastPushEntries = 0;
    _lastPushStart = 0;
}

void SendQueue::drainedCheck()
{
    // Since entries never wrap, this is the only way used space is reclaimed: pushes up to 300 and
    // pops back to 300 put both positions at 0.
    if (_readPosition == _writePosition) {
        _readPosition = 0;
        _writePosition = 0;
    }
}

bool SendQueue::push(const Packet& packet, i32 type, bool copy)
{
    ZelMutexGuard guard(&_lock);
    const Packet* buff = &packet;
    ZelASSERT(buff->remains() > 0, "push packet size must greater than 0");
    const u32 length = packet.remains();
    ZelASSERT(static_cast<u64>(copy ? packet.position() : 0) + length <= packet.capacity(),
        "push packet must lie inside its buffer");
    const u64 needed = copy ? length : REFERENCE_SIZE;
    // The entry must fit strictly: with capacity 1024 and write position 1000, a 14-byte copy
    // passes (23 < 24) but 15 is refused (24 >= 24).
    if (needed + ENTRY_HEADER_SIZE >= static_cast<u64>(_queueCapacity) - _writePosition)
        return false;

    // A header part pushed alone, then a push of another type, becomes one record of two entries
    // so rollback withdraws both; any other push starts a new record here.
    if (_lastPushType == HEADER_PART_TYPE && type != HEADER_PART_TYPE && _lastPushEntries == 1) {
        _lastPushBytes += ENTRY_HEADER_SIZE;
        _lastPushEntries = 2;
    } else {
        _lastPushBytes = ENTRY_HEADER_SIZE;
        _lastPushEntries = 1;
        _lastPushStart = _writePosition;
    }
    _lastPushType = type;

    u8 header[ENTRY_HEADER_SIZE];
    header[0] = copy ? 1 : 0;
    std::memcpy(header + 1, &type, 4);
    std::memcpy(header + 5, &length, 4);
    // The length is the packet's unsent bytes even for a reference entry, whose body is only the
    // address of packet.buffer(), hence the rule that such a packet sits at its start.
    put(header, ENTRY_HEADER_SIZE);
    if (copy) {
        put(packet.buffer() + packet.position(), length);
        _lastPushBytes += length;
    } else {
        const u8* address = packet.buffer();
        put(&address, REFERENCE_SIZE);
        _lastPushBytes += REFERENCE_SIZE;
    }
    ++_entryCount;
    if (isPriorityType(type))
        ++_priorityCount;
    return true;
}

Packet* SendQueue::frontPacket(i32& type)
{
    ZelMutexGuard guard(&_lock);
    // The dispatcher asks again, so it is done with the view of an entry a reset discarded.
    if (_frontDiscarded)
        endDiscardedFront();
    if (_entryCount == 0)
        return nullptr;
    if (_frontHandedOut) {
        type = _frontType;
        return _frontView;
    }
    // Kept as _frontStart so that pop and rollback can compare it with _lastPushStart.
    const u32 start = _readPosition;
    u8 header[ENTRY_HEADER_SIZE];
    get(header, ENTRY_HEADER_SIZE);
    i32 entryType;
    u32 length;
    std::memcpy(&entryType, header + 1, 4);
    std::memcpy(&length, header + 5, 4);
    // Flag 1 gives a view into the queue's own buffer with a body of length bytes; flag 0 a view
    // of the caller's buffer with a body of one address.
    if (header[0] == 1) {
        _copyView.setView(_buffer + _readPosition, length);
        _frontView = &_copyView;
        _frontBody = length;
    } else if (header[0] == 0) {
        u8* address;
        std::memcpy(&address, _buffer + _readPosition, REFERENCE_SIZE);
        _referenceView.setView(address, length);
        _frontView = &_referenceView;
        _frontBody = REFERENCE_SIZE;
    } else {
        // Any other flag undoes the header read and hands nothing out.
        _readPosition = start;
        return nullptr;
    }
    _frontHandedOut = true;
    _frontStart = start;
    _frontCopy = header[0] == 1;
    _frontType = entryType;
    type = entryType;
    return _frontView;
}

void SendQueue::endDiscardedFront()
{
    _frontHandedOut = false;
    _frontDiscarded = false;
    _frontView = nullptr;
    releaseRetired();
}

void SendQueue::pop(i32)
{
    ZelMutexGuard guard(&_lock);
    ZelASSERT(_frontHandedOut, "pop must follow frontPacket");
    if (_frontDiscarded) {
        endDiscardedFront();
        return;
    }
    // The declared type comes from the entry itself, so the counts stay right whatever the caller passes.
    _readPosition = (_readPosition + _frontBody) % _queueCapacity;
    drainedCheck();
    if (isPriorityType(_frontType))
        --_priorityCount;
    --_entryCount;
    // Once an entry at or after the last push's start is popped, the record is dropped, so
    // rollback cannot withdraw sent bytes; popping a pair's header part ends the pair's record
    // too.
    if (_lastPushEntries != 0 && _frontStart >= _lastPushStart)
        clearLastPush();
    _frontHandedOut = false;
    _frontView = nullptr;
    // The view has ended, so blocks kept alive for it can be freed.
    releaseRetired();
}

void SendQueue::rollback()
{
    ZelMutexGuard guard(&_lock);
    if (_lastPushEntries == 0)
        return;
    ZelASSERT(!_frontHandedOut || _frontDiscarded || _frontStart < _lastPushStart,
        "rollback must not withdraw an entry handed out");
    // Example: a 4-byte header part and a 100-byte body pushed as a pair recorded 9+4+9+100 = 122
    // bytes and 2 entries; the priority check below sees the second entry's type.
    _writePosition -= _lastPushBytes;
    drainedCheck();
    if (isPriorityType(_lastPushType))
        --_priorityCount;
    _entryCount -= _lastPushEntries;
    clearLastPush();
}

void SendQueue::reset()
{
    ZelMutexGuard guard(&_lock);
    // Only a copy view points into _buffer, so only then is the block kept; a reference view, or
    // one already discarded, needs nothing kept.
    if (_frontHandedOut && _frontCopy && !_frontDiscarded) {
        // The dispatcher may still be writing from the view: it keeps its block until it is
        // done, and the queue starts over in a fresh one.
        _retired.reserve(_retired.size() + 1);
        u8* const old = _buffer;
        const u32 step = _growStep;
        _growStep = 0; // init must not free the block
        try {
            init(_queueGrowable ? _initialCapacity : _queueCapacity, _queueGrowable,
                _queueGrowable ? _queueCapacity : 0);
        } catch (...) {
            _growStep = step;
            throw;
        }
        _retired.push_back(old);
    } else if (_queueGrowable && !_frontHandedOut) {
        releaseRetired();
        init(_initialCapacity, true, _queueCapacity);
    } else {
        // A fixed queue, or a growable one whose handed-out entry is a reference or already
        // discarded, keeps its block.
        ZelMemoryStream::reset();
    }
    _readPosition = 0;
    _writePosition = 0;
    _entryCount = 0;
    _priorityCount = 0;
    clearLastPush();
    // While an entry is handed out the views stay untouched, since the dispatcher may still read
    // through one; otherwise both views are emptied.
    if (_frontHandedOut) {
        // Its pop only ends the hand-out.
        _frontDiscarded = true;
        return;
    }
    _copyView.freeBuffer();
    _copyView.setPacketLength(0);
    _referenceView.freeBuffer();
    _referenceView.setPacketLength(0);
}

bool SendQueue::isEmpty() const
{
    ZelMutexGuard guard(&_lock);
    return _entryCount == 0;
}

u32 SendQueue::count() const
{
    ZelMutexGuard guard(&_lock);
    return _entryCount;
}

u32 SendQueue::priorityCount() const
{
    ZelMutexGuard guard(&_lock);
    return _priorityCount;
}

bool SendQueue::canPut(u32 length) const
{
    ZelMutexGuard guard(&_lock);
    return static_cast<u64>(length) + ENTRY_HEADER_SIZE < static_cast<u64>(_queueCapacity) - _writePosition;
}

u32 SendQueue::freeSpace() const
{
    ZelMutexGuard guard(&_lock);
    const u32 room = _queueCapacity - _writePosition;
    // The 10 is the 9-byte header plus 1 for push's strict test: with room 24, freeSpace gives 14,
    // and a 14-byte copy is exactly the largest canPut grants.
    return room < 10 ? 0 : room - 10;
}

} // namespace Tavo
