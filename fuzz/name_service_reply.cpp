// The name-service reply: the read loop and the parser fed arbitrary bytes in chunks the input
// chooses. Input: byte 0 the caller's port count, byte 1 the chunk pattern, byte 2 bit 0 set when
// the source stalls (rather than closes) once its bytes are spent, then the bytes of the stream.
#include "Quarn/TarnisQuerier.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace Tavo;

class ChunkedSource : public NameServiceByteSource {
public:
    ChunkedSource(const u8* data, std::size_t size, u8 pattern, bool stallAtEnd)
        : _data(data)
        , _size(size)
        , _pattern(pattern)
        , _stallAtEnd(stallAtEnd)
    {
    }

    i32 receive(u8* buffer, u32 count, u32) override
    {
        if (_position == _size)
            return _stallAtEnd ? -1 : 0;
        // Pattern 0 hands over all it can; others cut the stream into varying small pieces.
        std::size_t chunk = count;
        if (_pattern != 0)
            chunk = 1 + (static_cast<std::size_t>(_pattern) * (_calls + 1)) % 97;
        ++_calls;
        if (chunk > count)
            chunk = count;
        if (chunk > _size - _position)
            chunk = _size - _position;
        std::memcpy(buffer, _data + _position, chunk);
        _position += chunk;
        return static_cast<i32>(chunk);
    }

private:
    const u8* _data;
    std::size_t _size;
    std::size_t _position = 0;
    u8 _pattern;
    bool _stallAtEnd;
    std::size_t _calls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static TarnisQuerier querier;
    ChunkedSource source(data + 3, size - 3, data[1], (data[2] & 1) != 0);
    i32 read = querier.readReply(source, TarnisClient::Clock::now() + std::chrono::seconds(10));
    if (read != TarnisQuerier::Found) {
        if (read != TarnisQuerier::Failed || querier.failureText().empty())
            std::abort();
        return 0;
    }
    u32 address = 0;
    u32 secondValue = 0;
    u16 ports[TarnisQuerier::MaxPorts + 1];
    ports[TarnisQuerier::MaxPorts] = 0x5A5A;
    i32 result = querier.parseReply(address, secondValue, ports, data[0]);
    switch (result) {
    case TarnisQuerier::Found:
        // Found never means 0.0.0.0.
        if (address == 0)
            std::abort();
        break;
    case TarnisQuerier::Failed:
    case TarnisQuerier::WrongReply:
    case TarnisQuerier::StatusThree:
    case TarnisQuerier::OtherStatus:
        break;
    default:
        std::abort();
    }
    // At most 16 ports are ever written.
    if (ports[TarnisQuerier::MaxPorts] != 0x5A5A)
        std::abort();
    return 0;
}
