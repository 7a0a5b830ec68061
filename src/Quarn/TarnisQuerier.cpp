/*
 * Runs one name query over the client's connection. query connects, builds a fixed-size request,
 * sends it, waits, reads a header and then the payload length it announces, and parses one record
 * from the payload. The socket is closed at the end of every query whatever the result, so each
 * query opens its own connection. Reply bytes come through a NameServiceByteSource, here
 * TarnisSocketSource, which waits through the client's waitUntil so that cancellation and the
 * deadline apply to every receive.
 */
#include "Quarn/TarnisQuerier.h"

#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>

namespace Tavo {

namespace {

// Little-endian: putU16(out, 0x1234) stores 0x34 and then 0x12. getU16 and getU32 read the same
// order back.
void putU16(u8* at, u16 value)
{
    at[0] = static_cast<u8>(value);
    at[1] = static_cast<u8>(value >> 8);
}

u16 getU16(const u8* at)
{
    return static_cast<u16>(at[0] | (at[1] << 8));
}

u32 getU32(const u8* at)
{
    return static_cast<u32>(at[0]) | (static_cast<u32>(at[1]) << 8) | (static_cast<u32>(at[2]) << 16)
        | (static_cast<u32>(at[3]) << 24);
}

// The longest prefix of text within limit bytes that does not cut a UTF-8 character.
std::size_t utf8PrefixLength(const char* text, std::size_t limit)
{
    // Reading at most limit+1 bytes tells a text that fits from a longer one. For limit 4 with the
    // bytes a b c C3 A9, length 5 > 4. text[4] = A9 is a continuation byte, so the result backs
    // off to 3.
    std::size_t length = strnlen(text, limit + 1);
    if (length <= limit)
        return length;
    length = limit;
    // Back off continuation bytes to the start of the character that would be cut.
    while (length > 0 && (static_cast<u8>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

u32 millisecondsLeft(TarnisClient::Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TarnisClient::Clock::now());
    // A deadline already passed gives 0, which readReply treats as a timeout.
    return left.count() > 0 ? static_cast<u32>(left.count()) : 0;
}

} // namespace

// The reply bytes of the query's own socket.
class TarnisSocketSource : public NameServiceByteSource {
public:
    TarnisSocketSource(i32 socket, std::function<int(short, TarnisClient::Clock::time_point)> wait)
        : _socket(socket)
        , _wait(std::move(wait))
    {
    }

    // One call returns the first non-negative recv count, which may be less than count. It returns
    // -1 when the wait times out or is cancelled. EINTR and would-block retry within the same
    // deadline; any other errno sets the last error and throws.
    i32 receive(u8* buffer, u32 count, u32 timeoutMs) override
    {
        auto deadline = TarnisClient::Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // The deadline is fixed before the loop, so retries do not extend it.
            if (_wait(POLLIN, deadline) <= 0)
                return -1;
            ssize_t n = ::recv(_socket, buffer, count, 0);
            if (n >= 0)
                return static_cast<i32>(n);
            int nativeError = errno;
            if (nativeError == EINTR || nativeError == EAGAIN || nativeError == EWOULDBLOCK)
                continue;
            SocketApiWrapper::setLastError(socketErrorFromErrno(nativeError));
            throw SocketException::fromErrno(nativeError, "SocketApiWrapper::recv");
        }
    }

private:
    i32 _socket;
    std::function<int(short, TarnisClient::Clock::time_point)> _wait;
};

TarnisQuerier::~TarnisQuerier() = default;

u32 TarnisQuerier::buildRequest(const char* name, bool queryFlag)
{
    u8* out = _sendBuffer.get();
    // Zeroing first leaves the unused name bytes, bytes 8 to 11 and the name's terminating zero
    // all 0.
    std::memset(out, 0, RequestSize);
    putU16(out + 0, Magic);
    putU16(out + 2, Version);
    putU16(out + 4, queryFlag ? FlaggedQueryCommand : QueryCommand);
    // The announced payload length covers the name field plus the one flag byte after it.
    putU16(out + 6, static_cast<u16>(NameFieldSize + 1));
    // Bytes 8 to 11 stay 0. The name keeps its last byte for the terminating zero.
    if (name != nullptr)
        std::memcpy(out + HeaderSize, name, utf8PrefixLength(name, NameFieldSize - 1));
    out[HeaderSize + NameFieldSize] = queryFlag ? 1 : 0;
    return RequestSize;
}

bool TarnisQuerier::sendRequest(u32 count)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(_selectTimeoutMs);
    u32 sent = 0;
    while (sent < count) {
        if (waitUntil(POLLOUT, deadline) <= 0)
            return false;
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE, which maps to
        // ConnectionReset, instead of raising SIGPIPE.
        ssize_t n = ::send(_socket, _sendBuffer.get() + sent, count - sent, MSG_NOSIGNAL);
        if (n < 0) {
            int nativeError = errno;
            if (nativeError == EINTR || nativeError == EAGAIN || nativeError == EWOULDBLOCK)
                continue;
            SocketApiWrapper::setLastError(socketErrorFromErrno(nativeError));
            throw SocketException::fromErrno(nativeError, "SocketApiWrapper::send");
        }
        // A partial send moves sent forward, and the next pass waits for POLLOUT again under the
        // same deadline.
        sent += static_cast<u32>(n);
    }
    return true;
}

i32 TarnisQuerier::readReply(NameServiceByteSource& source, Clock::time_point deadline)
{
    // Reset first, so a failed read leaves a payload length of 0.
    _replyPayloadLength = 0;
    u8* buffer = _receiveBuffer.get();
    // The read happens in two passes. The first reads the 12-byte header, then wanted grows by the
    // u16 at bytes 6 and 7, and the second pass continues from got. For example, bytes 30 00 give
    // a payload of 48, so wanted becomes 60.
    u32 wanted = HeaderSize;
    u32 got = 0;
    bool headerDone = false;
    for (;;) {
        while (got < wanted) {
            u32 left = millisecondsLeft(deadline);
            // No time left counts as a timeout without calling receive.
            i32 n = left > 0 ? source.receive(buffer + got, wanted - got, left) : -1;
            if (n == 0) {
                setFailure("query response closed early!");
                return Failed;
            }
            if (n < 0) {
                setFailure(isCancelled() ? "query cancelled!" : "query response timed out!");
                return Failed;
            }
            // A source that claims more than it was asked for is not believed.
            got += std::min(static_cast<u32>(n), wanted - got);
        }
        if (headerDone)
            break;
        headerDone = true;
        // At most 65535 payload bytes: the buffer holds every reply a header can announce.
        wanted = HeaderSize + getU16(buffer + 6);
    }
    _replyPayloadLength = wanted - HeaderSize;
    return Found;
}

i32 TarnisQuerier::parseReply(u32& address, u32& secondValue, u16* ports, u32 portCount)
{
    const u8* reply = _receiveBuffer.get();
    // The command is checked before the length, so a reply with another command gives WrongReply
    // even when it is short.
    if (getU16(reply + 4) != ReplyCommand) {
        setFailure("query response has another command!");
        return WrongReply;
    }
    // A reply cut short would leave the address 0.0.0.0 and count as found.
    if (_replyPayloadLength < ReplyRecordSize) {
        setFailure("query response too short!");
        return Failed;
    }
    u8 record[ReplyRecordSize];
    std::memcpy(record, reply + HeaderSize, ReplyRecordSize);
    // The address is copied raw, in the byte order it has in the reply, not decoded through
    // getU32.
    std::memcpy(&address, record + 4, sizeof address);
    secondValue = getU32(record + 40);
    // For example, portCount 300 gives 44, then no more than MaxPorts. Each port is two bytes,
    // starting at offset 8.
    u32 count = std::min(portCount % 256, MaxPorts);
    for (u32 i = 0; ports != nullptr && i < count; ++i)
        ports[i] = getU16(record + 8 + 2 * i);
    // Status is tested before the address, so StatusThree and OtherStatus can come back with
    // address 0.
    u32 status = getU32(record + 44);
    if (status == 3)
        return StatusThree;
    if (status != 0)
        return OtherStatus;
    if (address == 0) {
        setFailure("query response holds no address!");
        return Failed;
    }
    return Found;
}

i32 TarnisQuerier::query(
    const char* name, u32& address, u32& secondValue, u16* ports, u32 portCount, bool queryFlag)
{
    _failure.clear();
    // NoConnection tells a failed connect apart from a failure after connecting;
    // initializeConfigureSocket has already closed the socket.
    if (!initializeConfigureSocket())
        return NoConnection;
    i32 result = Failed;
    try {
        u32 count = buildRequest(name, queryFlag);
        // sendRequest also waits for POLLOUT before each send; it starts its own deadline once
        // waitWritable has succeeded.
        if (!waitWritable() || !sendRequest(count)) {
            setFailure(isCancelled() ? "query cancelled!" : "query request write failed!");
        } else {
            // The whole reply must arrive within one select timeout from here.
            auto deadline = Clock::now() + std::chrono::milliseconds(_selectTimeoutMs);
            if (waitUntil(POLLIN, deadline) <= 0) {
                setFailure(isCancelled() ? "query cancelled!" : "query response read failed!");
            } else {
                // The lambda captures this, so the source must not outlive this block.
                TarnisSocketSource source(_socket,
                    [this](short events, Clock::time_point until) { return waitUntil(events, until); });
                if (readReply(source, deadline) == Found) {
                    u32 foundAddress = 0;
                    u32 foundSecond = 0;
                    // Parsing goes into locals, so the caller's outputs change only for Found,
                    // StatusThree or OtherStatus. The copy count matches the count parseReply
                    // used.
                    u16 foundPorts[MaxPorts] = {};
                    result = parseReply(foundAddress, foundSecond, foundPorts, portCount);
                    if (result == Found || result == StatusThree || result == OtherStatus) {
                        address = foundAddress;
                        secondValue = foundSecond;
                        u32 n = std::min(portCount % 256, MaxPorts);
                        if (ports != nullptr)
                            std::copy(foundPorts, foundPorts + n, ports);
                    }
                }
            }
        }
    } catch (const SocketException&) {
        // The exceptions caught here come from sendRequest or from the source's receive. The
        // socket is still closed below.
        setFailure("query socket call failed!");
        result = Failed;
    }
    // Each query closes its connection, whatever the result.
    close();
    // A Found result always ends with an empty failureText.
    if (result == Found)
        _failure.clear();
    return result;
}

} // namespace Tavo
