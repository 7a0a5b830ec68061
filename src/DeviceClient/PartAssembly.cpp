/*
 * Copies each part's data, without its flag byte, into one area and keeps the counts behind the
 * reported totals. The system and event logs keep their area across completions and grow it in 1
 * MiB steps with headroom. The other kinds start afresh after a completed assembly and grow only
 * to fit.
 */
#include "DeviceClient/PartAssembly.h"

#include "DeviceClient/MalformedPacketException.h"

#include <algorithm>
#include <cstring>

namespace Tavo {

namespace {

bool isStepped(PartAssembly::Kind kind)
{
    return kind == PartAssembly::Kind::SystemLog || kind == PartAssembly::Kind::EventLog;
}

} // namespace

PartAssembly::PartAssembly(Kind kind, u64 cap)
    : _kind(kind)
    , _cap(cap)
{
}

bool PartAssembly::isLast(u8 flag) const
{
    return _kind == Kind::SystemLog ? flag != 0 : flag != '0';
}

void PartAssembly::reset()
{
    clear();
    if (isStepped(_kind))
        _area.assign(kStep, 0);
}

void PartAssembly::clear()
{
    std::vector<u8>().swap(_area);
    _received = 0;
    _total = 0;
    _complete = false;
}

void PartAssembly::grow(u64 n)
{
    const u64 needed = static_cast<u64>(_received) + n;
    const bool stepped = isStepped(_kind);
    u64 size = needed;
    if (stepped) {
        // With a 1 MiB area and 1,047,000 bytes received, a 1,000-byte part needs 1,048,000.
        // Adding the 1,024 headroom gives more than 1,048,576, so the area grows by max(1000,
        // kStep) to 2 MiB.
        if (_area.size() >= needed + kHeadroom)
            return;
        size = _area.size() + std::max<u64>(n, kStep);
    } else if (_area.size() >= needed) {
        return;
    }
    // Doubling keeps many parts cheap (an exact reserve per step copied the whole log each
    // time); the cap bounds what doubling may ask for.
    const u64 bound = _cap + (stepped ? u64 {kStep} + kHeadroom : 0);
    _area.reserve(std::max<u64>(size, std::min<u64>(2 * _area.capacity(), bound)));
    _area.resize(size, 0);
}

PartAssembly::Result PartAssembly::append(std::span<const u8> part)
{
    if (part.empty())
        throw MalformedPacketException(u"PartAssembly::append");
    if (!isStepped(_kind) && _complete)
        clear();
    // The flag byte is not data, so a one-byte part adds nothing but can still end the assembly.
    const u64 n = part.size() - 1;
    // The check comes before grow, so a part that would pass the cap allocates nothing.
    if (static_cast<u64>(_received) + n > _cap) {
        clear();
        throw MalformedPacketException(u"PartAssembly::append");
    }
    grow(n);
    if (n != 0)
        std::memcpy(_area.data() + _received, part.data() + 1, n);
    _received += static_cast<i64>(n);
    _complete = isLast(part[0]);
    Result result;
    result.complete = _complete;
    if (_complete) {
        // For 10 data bytes, Part141 reports 10 and the other kinds report 11.
        _total = _kind == Kind::Part141 ? _received : _received + 1;
        result.total = _total;
    } else {
        result.total = _received;
    }
    return result;
}

} // namespace Tavo
