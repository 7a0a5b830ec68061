#pragma once
// The outgoing packets of one connection, between the sender's push and the dispatcher's write.
// A push copies the packet's unsent bytes, so the sender may reuse its packet at once; the
// dispatcher takes the front entry as a read-only view, writes it and pops it. Entries never
// wrap: the space in front of the oldest entry comes back only when the queue drains.
// Threads: any thread may push, rollback and reset; one dispatcher thread calls frontPacket and
// pop and reads the view outside the lock. _lock guards every field; the handed-out view and
// the bytes it points at stay unchanged until that entry is popped.
//
// Entry layout (host order, little-endian): u8 copy flag, i32 declared type, u32 length, then
// the bytes (copy) or the address of the caller's buffer (reference).
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelMutex.h"
#include "ZelFoundation/ZelThreadAnnotations.h"

#include <vector>

namespace Tavo {

class SendQueue : public ZelMemoryStream {
public:
    static constexpr u32 ENTRY_HEADER_SIZE = 9;
    // A reference entry's body is an address.
    static constexpr u32 REFERENCE_SIZE = sizeof(void*);
    // The header part of a packet sent in two entries.
    static constexpr i32 HEADER_PART_TYPE = -1;

    // growable: starts with min(initialCapacity, capacity) bytes and grows up to capacity;
    // otherwise the whole capacity is allocated now.
    SendQueue(u32 capacity, bool growable = false, u32 initialCapacity = 1024);
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;
    ~SendQueue() override;

    // Appends one entry for the packet's unsent bytes (from its position to packetLength); the
    // packet is not changed. False, nothing written, when the entry does not fit. A reference
    // entry requires the caller to keep its buffer unchanged until the entry is popped and the
    // packet to be positioned at its start.
    bool push(const Packet& packet, i32 type, bool copy = true);
    // The front entry as a view and its declared type; null when the queue is empty. Until the
    // pop, asking again gives the same view, where the writer left it.
    Packet* frontPacket(i32& type);
    // Removes the entry handed out by frontPacket (type: what frontPacket gave).
    void pop(i32 type);
    // Withdraws the last push, or a header part (type -1) together with the push right after it.
    // Does nothing when there is nothing to withdraw.
    void rollback();
    // Empties the queue; a growable queue goes back to its initial storage. An entry handed out
    // keeps its view and bytes until its pop (or the next frontPacket), which then only ends
    // the hand-out.
    void reset() override;

    bool isEmpty() const;
    u32 count() const;
    // Queued entries of the types 5, 13 and 80.
    u32 priorityCount() const;
    // Exactly what push grants a copy of length bytes: length + 9 < capacity - write position.
    bool canPut(u32 length) const;
    // capacity - write position - 10, 0 below that.
    u32 freeSpace() const;
    u32 queueCapacity() const { return _queueCapacity; }

    static bool isPriorityType(i32 type) { return type == 5 || type == 13 || type == 80; }

private:
    void put(const void* bytes, u32 length) ZEL_REQUIRES(_lock);
    void get(void* bytes, u32 length) ZEL_REQUIRES(_lock);
    u32 remainingToPut() const ZEL_REQUIRES(_lock) { return _queueCapacity - _writePosition; }
    void clearLastPush() ZEL_REQUIRES(_lock);
    void drainedCheck() ZEL_REQUIRES(_lock);
    void releaseRetired() ZEL_REQUIRES(_lock);
    void endDiscardedFront() ZEL_REQUIRES(_lock);

    u32 _queueCapacity;
    u32 _initialCapacity;
    bool _queueGrowable;
    u32 _readPosition ZEL_GUARDED_BY(_lock) = 0;
    u32 _writePosition ZEL_GUARDED_BY(_lock) = 0;
    u32 _entryCount ZEL_GUARDED_BY(_lock) = 0;
    u32 _priorityCount ZEL_GUARDED_BY(_lock) = 0;
    mutable ZelMutex _lock {false};
    Packet _copyView ZEL_GUARDED_BY(_lock) {false, Packet::DEFAULT_CAPACITY};
    Packet _referenceView ZEL_GUARDED_BY(_lock) {false, Packet::DEFAULT_CAPACITY};
    u32 _lastPushBytes ZEL_GUARDED_BY(_lock) = 0;
    i32 _lastPushType ZEL_GUARDED_BY(_lock) = 0;
    u32 _lastPushEntries ZEL_GUARDED_BY(_lock) = 0;
    // Where the last push (pair) began, so that rollback can tell what it may withdraw.
    u32 _lastPushStart ZEL_GUARDED_BY(_lock) = 0;
    // The entry handed out by frontPacket and not yet popped.
    bool _frontHandedOut ZEL_GUARDED_BY(_lock) = false;
    // The handed-out entry was emptied away by reset.
    bool _frontDiscarded ZEL_GUARDED_BY(_lock) = false;
    u32 _frontStart ZEL_GUARDED_BY(_lock) = 0;
    u32 _frontBody ZEL_GUARDED_BY(_lock) = 0;
    bool _frontCopy ZEL_GUARDED_BY(_lock) = false;
    i32 _frontType ZEL_GUARDED_BY(_lock) = 0;
    Packet* _frontView ZEL_GUARDED_BY(_lock) = nullptr;
    // Blocks left behind by growth or reset while a copy entry was handed out: the view still
    // points into one of them, so they are freed only when the hand-out ends.
    std::vector<u8*> _retired ZEL_GUARDED_BY(_lock);
};

} // namespace Tavo
