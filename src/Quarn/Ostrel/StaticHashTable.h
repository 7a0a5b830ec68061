#pragma once
// A fixed-size open-addressing table from i32 keys to i32 values that allocates nothing after
// construction. It has more than four times as many slots as nodes, so probes stay short: a
// search ends at the first slot never used since the last clear (a removed node leaves a mark
// that searches pass, and the marks before a never-used slot become never-used again).
#include "ZelFoundation/ZelTypes.h"

#include <memory>

namespace Tavo {

class StaticHashTable {
public:
    // maxNodes must be greater than 0.
    explicit StaticHashTable(i32 maxNodes);
    StaticHashTable(const StaticHashTable&) = delete;
    StaticHashTable& operator=(const StaticHashTable&) = delete;
    ~StaticHashTable();

    // 4p + 3 slots, p the least prime not below n.
    static i32 tableSize(i32 n);

    void clear();
    // The key must not be present already; the caller keeps at most maxNodes keys.
    void add(i32 key, i32 value);
    bool find(i32 key, i32& value) const;
    // The key must be present.
    void remove(i32 key);
    // The slot of the key, or -1.
    i32 findIndex(i32 key) const;

    i32 size() const { return _size; }
    i32 maxNodes() const { return _maxNodes; }
    i32 nodeCount() const { return _nodeCount; }

private:
    // free: 0 holds a node, Unused never held one, Removed held one that was removed.
    enum : u8 { Held = 0, Unused = 1, Removed = 2 };
    struct Node {
        u8 free;
        i32 key;
        i32 value;
    };

    i32 startSlot(i32 key) const;

    i32 _size;
    i32 _maxNodes;
    i32 _nodeCount = 0;
    std::unique_ptr<Node[]> _nodes;
};

} // namespace Tavo
