/*
 * Stores a copy of each payload in a block that is reused until a larger payload arrives, and
 * copies ranges back out only within the last payload's length.
 */
#include "DeviceClient/Marlix_Buffer.h"

#include <cstring>

namespace Tavo {

Marlix_Buffer::Marlix_Buffer() = default;

Marlix_Buffer::~Marlix_Buffer() = default;

const u8* Marlix_Buffer::assign(const void* data, i32 n)
{
    if (n < 1 || data == nullptr)
        return nullptr;
    // The old block is freed and the size zeroed first, so a failed allocation leaves an empty
    // buffer rather than a stale size.
    if (n > _size) {
        _data.reset();
        _size = 0;
        _data = std::make_unique<u8[]>(static_cast<std::size_t>(n));
        _size = n;
    }
    std::memcpy(_data.get(), data, static_cast<std::size_t>(n));
    _length = n;
    return _data.get();
}

void Marlix_Buffer::clear()
{
    _data.reset();
    _size = 0;
    _length = 0;
}

void* Marlix_Buffer::read(void* destination, i32 offset, i32 n) const
{
    if (_length < 1 || offset < 0 || n < 0
        || static_cast<i64>(offset) + static_cast<i64>(n) > static_cast<i64>(_length))
        return nullptr;
    if (n != 0)
        std::memcpy(destination, _data.get() + offset, static_cast<std::size_t>(n));
    return destination;
}

} // namespace Tavo
