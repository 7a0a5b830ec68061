// The name-service client against a small simulated name service on loopback. Requests and
// replies are laid out by hand from the message format: a 12-byte header (u16 0xA412, u16
// 0x0100, u16 command, u16 payload length, u32 0), then the payload, little-endian.
// kestrom-test: threaded
#include "LoopbackSockets.h"

#include "Quarn/TarnisQuerier.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/tcp.h>
#include <string>
#include <thread>
#include <vector>

using namespace Tavo;
using namespace Tavo::test;
using Bytes = std::vector<u8>;
using namespace std::chrono_literals;

namespace {

// Writes the low byte first, so command 1003 (0x03EB) goes out as EB 03, the order RequestBytes
// expects.
void putU16(Bytes& out, u16 v)
{
    out.push_back(static_cast<u8>(v & 0xFF));
    out.push_back(static_cast<u8>(v >> 8));
}

// Shifts by 0, 8, 16 and 24 bits, so 0x11223344 goes out as 44 33 22 11.
void putU32(Bytes& out, u32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(v >> (8 * i)));
}

// Header with the given command and payload length field, then the payload.
Bytes message(u16 command, const Bytes& payload, int announcedLength = -1)
{
    // 0xA412 and 0x0100 already written low byte first, as putU16 would lay them out.
    Bytes out = {0x12, 0xA4, 0x00, 0x01};
    putU16(out, command);
    // A non-negative announcedLength lets a case claim more payload than it sends, e.g. 65535 with
    // 100 bytes, to end a reply early; the default uses the real size.
    putU16(out, static_cast<u16>(announcedLength < 0 ? payload.size() : announcedLength));
    putU32(out, 0);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The 48-byte reply record: u32 unused, the address bytes as they go on the wire, 16 ports,
// the second value, the status.
Bytes record(const u8 (&address)[4], u32 secondValue, u32 status)
{
    // Layout 4 + 4 + 16 × 2 + 4 + 4 = 48 bytes; the leading u32 is only filler.
    Bytes out;
    putU32(out, 0xDEADBEEF);
    out.insert(out.end(), address, address + 4);
    // Ports 8016 to 8031, so a test can tell which slot each one came from.
    for (u16 i = 0; i < 16; ++i)
        putU16(out, static_cast<u16>(8016 + i));
    putU32(out, secondValue);
    putU32(out, status);
    return out;
}

const u8 kTenDotOne[4] = {10, 0, 0, 1};
const u8 kZero[4] = {0, 0, 0, 0};

Bytes found()
{
    // Command 1004 with status 0 is the reply the tests expect to give result 0.
    return message(1004, record(kTenDotOne, 0x11223344, 0));
}

void sendAll(int fd, const Bytes& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a client that already hung up into an error return instead
        // of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // A failed send just stops: the fake server does not care why the client left.
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// Waits until the client hangs up (or 10 s pass): a server that stalls.
void waitForHangUp(int fd)
{
    char sink[256];
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // recv returning 0 or less means the client closed or the socket failed; any data that
        // still arrives is thrown away.
        if (waitFor(fd, POLLIN, 100) && ::recv(fd, sink, sizeof sink, 0) <= 0)
            return;
    }
}

// A name service for one query: reads the 77-byte request, then answers as the script says.
class FakeNameService {
public:
    // WaitForHangUp holds the connection open until the client leaves; Close returns right after
    // the reply.
    enum class Then { WaitForHangUp, Close };

    FakeNameService(Bytes reply, Then then, bool bytewise = false)
        : _peer([this, reply = std::move(reply), then, bytewise](int fd) {
            readRequest(fd);
            if (bytewise) {
                // TCP_NODELAY plus a 1 ms pause per byte sends the reply in many small pieces, so
                // the client has to put its header and payload together across many reads.
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                for (u8 byte : reply) {
                    sendAll(fd, Bytes {byte});
                    std::this_thread::sleep_for(1ms);
                }
            } else {
                sendAll(fd, reply);
            }
            if (then == Then::WaitForHangUp)
                waitForHangUp(fd);
        })
    {
    }

    u16 port() const { return _peer.port(); }
    // Returns a copy under the lock, because readRequest fills _request from inside the peer
    // callback.
    Bytes request()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        return _request;
    }

private:
    void readRequest(int fd)
    {
        Bytes request;
        u8 buffer[128];
        // 77 = 12 header + 64 name + 1 flag. Stops early after 5 s of silence or a close, keeping
        // whatever arrived so a short request shows up as a mismatch.
        while (request.size() < 77 && waitFor(fd, POLLIN, 5000)) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.insert(request.end(), buffer, buffer + n);
        }
        std::lock_guard<std::mutex> guard(_mutex);
        _request = request;
    }

    // Declared before _peer, so the mutex and buffer the callback uses are built before the peer
    // starts.
    std::mutex _mutex;
    Bytes _request;
    LoopbackPeer _peer;
};

// Each output starts at a sentinel (-1, all ones, and ports filled with 0xEEEE by ask), so a test
// can see which outputs the query wrote.
struct Answer {
    i32 result = -1;
    u32 address = 0xFFFFFFFF;
    u32 secondValue = 0xFFFFFFFF;
    u16 ports[20];
    std::string failure;
    std::chrono::milliseconds elapsed {0};
};

// Uses a fresh querier for every call, with a short select time-out so stalled cases end quickly,
// and times only the query call.
Answer ask(u16 port, const char* name = "recorder", u32 portCount = 2, bool flag = false, u32 timeoutMs = 300)
{
    TarnisQuerier querier;
    querier.setSelectTimeout(timeoutMs);
    querier.setServer("127.0.0.1", port, Ipv4Octets {});
    Answer answer;
    std::fill(std::begin(answer.ports), std::end(answer.ports), 0xEEEE);
    auto start = std::chrono::steady_clock::now();
    answer.result = querier.query(name, answer.address, answer.secondValue, answer.ports, portCount, flag);
    answer.elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    answer.failure = querier.failureText();
    return answer;
}

std::string dotted(u32 address)
{
    char text[INET_ADDRSTRLEN] = {};
    // in_addr takes the u32 as stored, that is in network byte order, so no byte swap is needed
    // before inet_ntop.
    in_addr in {address};
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

TEST(TarnisQuerier, RequestBytes)
{
    struct Case {
        std::string name;
        bool flag;
        u8 commandLow, commandHigh;
        std::size_t nameBytes; // bytes of the name that go out
    };
    // Command 0x03EB (1003) without the flag, 0x040A (1034) with it. A 70-byte name is cut to 63
    // bytes; 62 'a' plus a two-byte character would take 64, so the whole character is dropped;
    // with 61 'a' it fits in 63.
    const Case cases[] = {
        {"recorder", false, 0xEB, 0x03, 8},
        {std::string(70, 'n'), false, 0xEB, 0x03, 63},
        {"recorder", true, 0x0A, 0x04, 8},
        // 62 bytes and a two-byte character: the character is not cut in half.
        {std::string(62, 'a') + "\xC3\xA9", false, 0xEB, 0x03, 62},
        {std::string(61, 'a') + "\xC3\xA9", false, 0xEB, 0x03, 63},
    };
    for (const Case& c : cases) {
        FakeNameService service(found(), FakeNameService::Then::WaitForHangUp);
        Answer answer = ask(service.port(), c.name.c_str(), 2, c.flag);
        EXPECT_EQ(answer.result, 0);
        // Length field 0x41 = 65 = 64-byte name field + 1 flag byte.
        Bytes expected = {0x12, 0xA4, 0x00, 0x01, c.commandLow, c.commandHigh, 0x41, 0x00, 0, 0, 0, 0};
        Bytes nameField(64, 0);
        // Only nameBytes are copied; the rest of the 64-byte field stays zero, which is the
        // padding the request must carry.
        std::copy(c.name.begin(), c.name.begin() + static_cast<long>(c.nameBytes), nameField.begin());
        expected.insert(expected.end(), nameField.begin(), nameField.end());
        expected.push_back(c.flag ? 1 : 0);
        ASSERT_EQ(expected.size(), 77u);
        EXPECT_EQ(service.request(), expected) << c.name;
    }
}

TEST(TarnisQuerier, FoundReplyGivesAddressSecondValueAndPorts)
{
    struct Case {
        u32 portCount;
        u32 portsWritten;
    };
    // The record holds 16 ports, so 40 writes 16; the test expects 258 to write only 2 and 0 to
    // write none.
    const Case cases[] = {{2, 2}, {16, 16}, {40, 16}, {258, 2}, {0, 0}};
    for (const Case& c : cases) {
        FakeNameService service(found(), FakeNameService::Then::WaitForHangUp);
        Answer answer = ask(service.port(), "recorder", c.portCount);
        ASSERT_EQ(answer.result, 0) << answer.failure;
        EXPECT_TRUE(answer.failure.empty());
        EXPECT_EQ(dotted(answer.address), "10.0.0.1");
        EXPECT_EQ(answer.secondValue, 0x11223344u);
        // Checks all 20 slots, so a write past the count, up to the array end, shows up as a lost
        // 0xEEEE.
        for (u32 i = 0; i < 20; ++i)
            EXPECT_EQ(answer.ports[i], i < c.portsWritten ? 8016 + i : 0xEEEE) << c.portCount << " " << i;
    }
}

TEST(TarnisQuerier, EveryDocumentedReplyShape)
{
    // A valid record padded with 0xAB up to 65535 bytes, the most a u16 length field can announce.
    Bytes longPayload = record(kTenDotOne, 5, 0);
    longPayload.resize(65535, 0xAB);
    struct Case {
        const char* what;
        Bytes reply;
        bool bytewise;
        i32 result;
    };
    // Status 3 maps to 201, status 7 to 202, and command 1005 to 3. The "other magic" case changes
    // the magic's first byte and the version's last byte.
    const Case cases[] = {
        {"status 3", message(1004, record(kTenDotOne, 5, 3)), false, 201},
        {"status 7", message(1004, record(kTenDotOne, 5, 7)), false, 202},
        {"command 1005", message(1005, record(kTenDotOne, 5, 0)), false, 3},
        {"one byte per segment", found(), true, 0},
        // Only the first 48 bytes count; the rest is read away.
        {"longest payload", message(1004, longPayload), false, 0},
        // The magic and version are not examined.
        {"other magic",
            [] {
                Bytes r = found();
                r[0] = 0;
                r[3] = 9;
                return r;
            }(),
            false, 0},
    };
    for (const Case& c : cases) {
        FakeNameService service(c.reply, FakeNameService::Then::WaitForHangUp, c.bytewise);
        // 2000 ms leaves room for the bytewise case, whose 60 bytes arrive over at least 60 ms.
        Answer answer = ask(service.port(), "recorder", 2, false, 2000);
        EXPECT_EQ(answer.result, c.result) << c.what << ": " << answer.failure;
        if (c.result == 0) {
            EXPECT_EQ(dotted(answer.address), "10.0.0.1") << c.what;
        }
    }
}

TEST(TarnisQuerier, MalformedRepliesEndWithinTheTimeLimit)
{
    using Then = FakeNameService::Then;
    Bytes full = found();
    struct Case {
        const char* what;
        Bytes reply;
        Then then;
        i32 result;
        const char* failure;
    };
    // The 44-byte record is the 48-byte one without its status. The 65535 case announces far more
    // than the 100 bytes it sends. An unanswered open connection gives the read-failed text, while
    // a partial reply followed by silence gives the timed-out text.
    const Case cases[] = {
        {"short payload", message(1004, Bytes(10, 1)), Then::WaitForHangUp, 1, "query response too short!"},
        {"no payload", message(1004, Bytes {}), Then::WaitForHangUp, 1, "query response too short!"},
        {"record without status", message(1004, Bytes(full.begin() + 12, full.begin() + 12 + 44)),
            Then::WaitForHangUp, 1, "query response too short!"},
        {"found at 0.0.0.0", message(1004, record(kZero, 5, 0)), Then::WaitForHangUp, 1,
            "query response holds no address!"},
        {"wrong type", message(2000, Bytes(48, 0)), Then::WaitForHangUp, 3,
            "query response has another command!"},
        {"closed inside the header", Bytes(full.begin(), full.begin() + 6), Then::Close, 1,
            "query response closed early!"},
        {"closed inside the payload", Bytes(full.begin(), full.begin() + 30), Then::Close, 1,
            "query response closed early!"},
        {"longest length, little sent, closed", message(1004, Bytes(100, 1), 65535), Then::Close, 1,
            "query response closed early!"},
        {"stalled inside the header", Bytes(full.begin(), full.begin() + 6), Then::WaitForHangUp, 1,
            "query response timed out!"},
        {"stalled inside the payload", Bytes(full.begin(), full.begin() + 30), Then::WaitForHangUp, 1,
            "query response timed out!"},
        {"never answers", Bytes {}, Then::WaitForHangUp, 1, "query response read failed!"},
        {"closed without answer", Bytes {}, Then::Close, 1, "query response closed early!"},
    };
    for (const Case& c : cases) {
        FakeNameService service(c.reply, c.then);
        Answer answer = ask(service.port(), "recorder", 2, false, 300);
        EXPECT_EQ(answer.result, c.result) << c.what;
        EXPECT_EQ(answer.failure, c.failure) << c.what;
        // Each failure must leave the address output at its sentinel.
        EXPECT_EQ(answer.address, 0xFFFFFFFFu) << c.what; // untouched
        // Ten times the 300 ms select time-out, so a hang is caught without flaky timing.
        EXPECT_LT(answer.elapsed, 3000ms) << c.what;
    }
}

TEST(TarnisQuerier, NoConnection)
{
    // A closed port.
    Answer refused = ask(closedLoopbackPort());
    EXPECT_EQ(refused.result, 2);
    EXPECT_EQ(refused.failure, "TARNIS server connect failed!");

    // No server given.
    TarnisQuerier querier;
    u32 address = 0;
    u32 second = 0;
    u16 ports[2];
    EXPECT_EQ(querier.query("recorder", address, second, ports, 2, false), 2);
    EXPECT_EQ(querier.failureText(), "Invalid TARNIS server address!");

    // 0.0.0.0 would reach this machine: refused without connecting.
    querier.setServer("0.0.0.0", 10088, Ipv4Octets {});
    EXPECT_EQ(querier.query("recorder", address, second, ports, 2, false), 2);
    EXPECT_EQ(querier.failureText(), "TARNIS server address is not usable!");
}

TEST(TarnisQuerier, ServerThatNeverAcceptsTimesOutTheConnect)
{
    // A listener whose queue is full: further connects stay unanswered.
    u16 port = 0;
    ScopedFd listener = listenOnLoopback(port, 0);
    std::vector<ScopedFd> fillers;
    for (int i = 0; i < 4; ++i) {
        ScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        sockaddr_in target = loopback(port);
        ::connect(fd.get(), reinterpret_cast<sockaddr*>(&target), sizeof target);
        fillers.push_back(std::move(fd));
    }
    // Lets the four filler connects take up the listen queue before the querier connects.
    std::this_thread::sleep_for(50ms);
    Answer answer = ask(port, "recorder", 2, false, 300);
    EXPECT_EQ(answer.result, 2);
    EXPECT_EQ(answer.failure, "TARNIS server connect timed out!");
    // Just under the 300 ms time-out, so the connect is known to have waited rather than failed at
    // once.
    EXPECT_GE(answer.elapsed, 250ms);
    EXPECT_LT(answer.elapsed, 3000ms);
}

TEST(TarnisQuerier, ACancelledQueryGivesUpAtOnce)
{
    // An empty reply keeps the server silent, so only the cancel flag can end the query before the
    // 10 s default select time-out.
    FakeNameService service(Bytes {}, FakeNameService::Then::WaitForHangUp);
    TarnisQuerier querier;
    querier.setServer("127.0.0.1", service.port(), Ipv4Octets {});
    std::atomic<bool> cancel {false};
    // The querier reads the flag through this pointer, so cancel must outlive the query.
    querier.setCancelFlag(&cancel);
    std::thread canceller([&] {
        std::this_thread::sleep_for(200ms);
        cancel = true;
    });
    u32 address = 0;
    u32 second = 0;
    u16 ports[2];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(querier.query("recorder", address, second, ports, 2, false), 1);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Joined after the time is taken, so the join does not count toward elapsed.
    canceller.join();
    EXPECT_EQ(querier.failureText(), "query cancelled!");
    EXPECT_LT(elapsed, 2000ms); // the select timeout is 10 s
}

// A select time-out beyond what one poll takes (up to 49 days as u32 milliseconds) must not
// wrap to a negative poll time-out, which would wait without end.
TEST(TarnisClient, PollStepsNeverBecomeEndless)
{
    // Zero or negative time left gives 0. Values up to 2147483647 pass through; larger u32 values
    // are clamped to it. When cancellable, a slice is at most 100 ms, so the cancel flag is
    // checked at least that often; 40 stays 40.
    const struct {
        i64 left;
        bool cancellable;
        int slice;
    } cases[] = {
        {0, false, 0},
        {-5, false, 0},
        {250, false, 250},
        {2147483647, false, 2147483647},
        {2147483648LL, false, 2147483647},
        {4294967295LL, false, 2147483647},
        {4294967295LL, true, 100},
        {40, true, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(TarnisClient::pollSliceMs(c.left, c.cancellable), c.slice);
    }
}

TEST(TarnisClient, SetServerKeepsDottedTextAndOctets)
{
    TarnisQuerier querier;
    Ipv4Octets octets;
    octets.set(1, 2, 3, 4);
    EXPECT_TRUE(querier.setServer("10.20.30.40", TarnisClient::DefaultPort, octets));
    EXPECT_EQ(querier.serverAddress().addressText(), ZelString("10.20.30.40"));
    EXPECT_EQ(querier.serverAddress().port(), 10088);
    EXPECT_EQ(querier.serverOctets().d, 4);
    EXPECT_EQ(querier.selectTimeout(), 10000u);
}

} // namespace
