#pragma once
// A fixed ring of N records with a read and a write index. Empty when the indexes are equal, full
// when the slot after the write index is the read one, so it holds N − 1 records at most.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

// Not thread-safe: its owner guards it.
template <class T, u32 N> class Queue {
    static_assert(N >= 2);

public:
    Queue() { clear(); }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    virtual ~Queue() = default;

    // The oldest record, or null when empty.
    T* front() { return empty() ? nullptr : &_slots[_read]; }
    // The newest record, or null when empty.
    T* back() { return empty() ? nullptr : &_slots[_write == 0 ? N - 1 : _write - 1]; }
    // The oldest record, removed; the slot stays valid until the ring comes round to it.
    T* pop()
    {
        if (empty())
            return nullptr;
        T* record = &_slots[_read];
        _read = (_read + 1) % N;
        return record;
    }
    // False, and nothing stored, when full.
    bool push(const T& record)
    {
        if ((_write + 1) % N == _read)
            return false;
        _slots[_write] = record;
        _write = (_write + 1) % N;
        return true;
    }
    void clear()
    {
        _read = 0;
        _write = 0;
    }

    bool empty() const { return _read == _write; }
    u32 size() const { return (_write + N - _read) % N; }

private:
    T _slots[N] {};
    u32 _read;
    u32 _write;
};

} // namespace Tavo
