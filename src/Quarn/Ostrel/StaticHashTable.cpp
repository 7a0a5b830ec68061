#include "Quarn/Ostrel/StaticHashTable.h"

#include "ZelFoundation/ZelAssert.h"

namespace Tavo {

namespace {

bool isPrime(i64 n)
{
    if (n < 2)
        return false;
    for (i64 d = 2; d * d <= n; ++d) {
        if (n % d == 0)
            return false;
    }
    return true;
}

} // namespace

StaticHashTable::StaticHashTable(i32 maxNodes)
    : _size(0)
    , _maxNodes(maxNodes)
{
    ZelASSERT(maxNodes > 0, "max nodes must greater than 0");
    _size = tableSize(maxNodes);
    _nodes = std::make_unique<Node[]>(static_cast<std::size_t>(_size));
    clear();
}

StaticHashTable::~StaticHashTable() = default;

i32 StaticHashTable::tableSize(i32 n)
{
    i64 p = n;
    while (!isPrime(p))
        ++p;
    return static_cast<i32>(4 * p + 3);
}

void StaticHashTable::clear()
{
    for (i32 i = 0; i < _size; ++i)
        _nodes[i] = Node {Unused, 0, 0};
    _nodeCount = 0;
}

i32 StaticHashTable::startSlot(i32 key) const
{
    // |INT_MIN| does not fit an i32.
    const u32 magnitude = key < 0 ? 0u - static_cast<u32>(key) : static_cast<u32>(key);
    return static_cast<i32>(magnitude % static_cast<u32>(_size));
}

void StaticHashTable::add(i32 key, i32 value)
{
    ZelASSERT(_nodeCount < _maxNodes, "node count must lesser than max nodes");
    const i32 start = startSlot(key);
    i32 i = start;
    do {
        if (_nodes[i].free != Held) {
            _nodes[i] = Node {Held, key, value};
            ++_nodeCount;
            return;
        }
        i = i + 1 == _size ? 0 : i + 1;
    } while (i != start);
    ZelASSERT(false, "StaticHashTable add failed");
}

i32 StaticHashTable::findIndex(i32 key) const
{
    const i32 start = startSlot(key);
    i32 i = start;
    // A removed node's slot does not end the search (a key may have probed past it); a slot
    // never used does: no key probed past it.
    do {
        if (_nodes[i].free == Unused)
            return -1;
        if (_nodes[i].free == Held && _nodes[i].key == key)
            return i;
        i = i + 1 == _size ? 0 : i + 1;
    } while (i != start);
    return -1;
}

bool StaticHashTable::find(i32 key, i32& value) const
{
    const i32 i = findIndex(key);
    if (i < 0)
        return false;
    value = _nodes[i].value;
    return true;
}

void StaticHashTable::remove(i32 key)
{
    const i32 i = findIndex(key);
    ZelASSERT(i >= 0, "find index must greater than 0");
    --_nodeCount;
    const i32 next = i + 1 == _size ? 0 : i + 1;
    if (_nodes[next].free != Unused) {
        _nodes[i].free = Removed;
        return;
    }
    // Nothing probed past this slot: it and the removed marks right before it end searches again.
    i32 j = i;
    do {
        _nodes[j].free = Unused;
        j = j == 0 ? _size - 1 : j - 1;
    } while (j != i && _nodes[j].free == Removed);
}

} // namespace Tavo
