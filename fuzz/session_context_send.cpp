// The session context's send path with operations decoded from the input: packets of several
// declared types and lengths on both queues, packets the session's filter refuses, writes of
// random sizes, changes of the security mode and of the TLS state in between. Whatever the
// splitting, every accepted packet must leave whole, contiguous and in its queue's order, and be
// reported sent exactly once; a refused or rejected one must never leave. Any disagreement
// aborts.
#include "Quarn/Packet.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/Wendle/Dispatcher.h"
#include "Quarn/Wendle/Session.h"
#include "Quarn/Wendle/SessionContextImpl.h"
#include "ZelFoundation/ZelAssert.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

using namespace Tavo;

namespace {

// Aborting turns any disagreement into a crash the fuzzer records with its input.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Installed at the start of every run, so an assertion failure inside the session code also ends
// the run as a crash.
void abortOnAssertion(const ZelString&, const ZelString&, const ZelString&, const ZelString&, int)
{
    std::abort();
}

// Reads the input front to back; past its end every read gives 0, so decoding never reads beyond
// the data.
class Input {
public:
    Input(const u8* data, size_t size)
        : _data(data)
        , _size(size)
    {
    }
    bool empty() const { return _at >= _size; }
    u8 byte() { return _at < _size ? _data[_at++] : 0; }
    u16 word() { return static_cast<u16>(byte() | (byte() << 8)); }

private:
    const u8* _data;
    size_t _size;
    size_t _at = 0;
};

// Every request hook is empty and no channel is handed out, so nothing reaches a socket; the run
// itself takes bytes through sendBuffer and reports them with sendCompleted.
class NullDispatcher : public Dispatcher {
public:
    NullDispatcher()
        : Dispatcher(0, 0, 1024, 1024)
    {
    }
    SocketChannel* acquireChannel(bool) override { return nullptr; }
    ServerSocketChannel* acquireServerChannel() override { return nullptr; }
    bool startImpl() override { return true; }
    void stopImpl() override { }
    void onSendRequest(SessionContextImpl*, Packet*) override { }
    void onReceiveRequest(SessionContextImpl*, Packet*) override { }
    void onConnectRequest(SessionContextImpl*, const SocketAddress&) override { }
    void onAcceptRequest(SessionContextImpl*) override { }
    void onCloseRequest(SessionContextImpl*) override { }
};

// Lets the input switch the channel's TLS state between sends and writes.
class TlsFlagChannel : public SocketChannel {
public:
    void setEstablished(bool flag) { _sslEstablished = flag; }
};

class CountingSession : public Session {
public:
    void setContext(SessionContext*) override { }
    void connectCompleted() override { }
    void connectionFailed() override { }
    void disconnected() override { }
    void errorOccurred(i32) override { }
    // verify requires this count to equal the number of accepted packets: each reported exactly
    // once.
    void sendComplete(i32, i32) override { ++completions; }
    bool receiveComplete(i32) override { return false; }
    void handshakeCompleted() override { }
    void handshakeFailed() override { }
    void handshake2Completed() override { }
    void handshake2Failed() override { }
    bool isReleased() const override { return false; }
    SessionState state() const override { return SessionState::Connected; }
    i32 securityMode() const override { return mode; }
    i32 receiveState() const override { return 0; }
    i32 sendKind() const override { return kind; }
    void setReleased(bool) override { }
    void setState(SessionState) override { }
    void setSecurityMode(i32 value) override { mode = value; }
    void setReceiveState(i32) override { }
    void setSendKind(i32 value) override { kind = value; }
    // refuseNext is raised by send for the duration of one asyncSend call only.
    bool filterPacket(i32) override { return !refuseNext; }

    i32 mode = 0;
    i32 kind = 0;
    bool refuseNext = false;
    int completions = 0;
};

// Declared types passed to asyncSend; the packet's own wire type is the running id instead.
const i32 kDeclaredTypes[] = {0, 5, 20, 23, 24, 25, 80, 13, 22300, 200010};

struct Run {
    NullDispatcher dispatcher;
    TlsFlagChannel channel;
    CountingSession session;
    SessionContextImpl context {8192, 1024};
    // One queue per selector, in send order. verify matches each written packet against the front
    // of either queue, so order is checked within a queue while the queues may interleave.
    std::deque<std::string> expected[2];
    std::string written;
    int accepted = 0;
    u16 nextId = 1;

    Run() { context.bindSession(&channel, &dispatcher, &session, 30000, 0); }

    // Consumes a selector byte, a type-index byte, a two-byte length and a refusal byte; a refusal
    // byte whose low three bits are 0, such as 0x08, makes the filter refuse the packet.
    void send(Input& in)
    {
        const i32 selector = in.byte() & 1;
        const i32 type = kDeclaredTypes[in.byte() % (sizeof kDeclaredTypes / sizeof kDeclaredTypes[0])];
        // The payload length is 0 to 2999 bytes.
        const u32 length = in.word() % 3000;
        session.refuseNext = (in.byte() & 7) == 0;
        Packet packet;
        // The wire type numbers the packet, so that each one can be told apart on the wire.
        packet.begin(nextId, Packet::PTYPE_NEW);
        // The payload depends on the id and the position, so packets of equal length still differ.
        // Id 3 with length 2 gives the bytes 3 and 4.
        for (u32 i = 0; i < length; ++i)
            packet.writeUInt8(static_cast<u8>(nextId + i));
        packet.finish();
        // The expected bytes are copied before the send, so nothing the context later does to the
        // packet changes them.
        const std::string bytes(reinterpret_cast<const char*>(packet.buffer()), packet.packetLength());
        const bool ok = context.asyncSend(packet, selector, type, true);
        // Only a packet that asyncSend accepted and the filter let through is expected. The id
        // advances only then, so a rejected packet's id is used again by the next packet.
        if (ok && !session.refuseNext) {
            expected[selector].push_back(bytes);
            ++accepted;
            ++nextId;
        }
        session.refuseNext = false;
    }

    // One write of at most limit bytes from the entry in progress; false when none is.
    bool write(u32 limit)
    {
        // Neither send flag set means no entry is in progress; the final drain loop stops on this
        // false.
        if (!context.hasRequest(
                SessionContextImpl::SendInProgress | SessionContextImpl::SecureSendInProgress))
            return false;
        Packet* packet = context.sendBuffer();
        check(packet != nullptr && packet->remains() > 0);
        // Takes the smaller of what is left and the limit. With 100 bytes left and a limit of 24,
        // 24 bytes are taken and 76 remain for later writes.
        const u32 n = packet->remains() < limit ? packet->remains() : limit;
        written.append(reinterpret_cast<const char*>(packet->buffer() + packet->position()), n);
        // The packet's position records how far the write got before sendCompleted is called.
        packet->seek(packet->position() + n);
        context.sendCompleted();
        return true;
    }

    // Every written packet is the next one of one of the queues, whole.
    void verify()
    {
        // Walks the written bytes as packets laid end to end, each an 8-byte header followed by
        // the length held in header bytes 4 to 7. For example, bytes 0x10 0 0 0 there give a
        // packet of 24 bytes.
        size_t at = 0;
        int packets = 0;
        while (at < written.size()) {
            // A header cut short means a packet left only partly.
            check(written.size() - at >= 8);
            const u8* header = reinterpret_cast<const u8*>(written.data() + at);
            const u32 length = header[4] | (header[5] << 8) | (header[6] << 16) | (u32(header[7]) << 24);
            check(written.size() - at >= 8 + length);
            const std::string one = written.substr(at, 8 + length);
            bool matched = false;
            for (auto& queue : expected) {
                // The first queue whose front equals the packet is popped.
                if (!queue.empty() && queue.front() == one) {
                    queue.pop_front();
                    matched = true;
                    break;
                }
            }
            check(matched);
            at += 8 + length;
            ++packets;
        }
        // Both queues empty: every accepted packet left.
        check(expected[0].empty() && expected[1].empty());
        check(packets == accepted);
        check(session.completions == accepted);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    *assertionHook() = &abortOnAssertion;
    Input in(data, size);
    Run run;
    while (!in.empty()) {
        // Two of the five values send, so sends come more often than writes or state changes.
        switch (in.byte() % 5) {
        case 0:
        case 1:
            run.send(in);
            break;
        case 2:
            // The limit runs from 1 (byte 0) to 5866 (byte 255), so a packet may leave in many
            // small pieces or all at once.
            run.write(1 + in.byte() * 23u);
            break;
        case 3:
            // Security modes 0 to 5.
            run.session.mode = in.byte() % 6;
            break;
        case 4:
            run.channel.setEstablished((in.byte() & 1) != 0);
            break;
        }
    }
    // With an unbounded limit each call sends the rest of the current entry; the loop ends when no
    // entry is in progress.
    while (run.write(0xFFFFFFFFu)) { }
    run.verify();
    return 0;
}
