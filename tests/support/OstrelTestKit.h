/*
 * Drives a Session with no sockets and no dispatcher. FakeContext implements SessionContext by
 * recording each send, receive and close request, and the test plays the dispatcher by calling
 * feed, completeSends and finishClose. feed fills the receive the session armed and calls
 * receiveComplete once that packet has no bytes left; the session may arm the next receive inside
 * that call. Sends are copied into sent and pendingSends, and completeSends reports them back
 * through sendComplete. The two analyzers build and parse login, hello, version and echo packets,
 * and both sides use writeField and readField for fixed-size zero-padded text.
 */
#pragma once
// Stand-ins for testing sessions and facades without a dispatcher: a session context that
// records what a session asks and feeds it bytes in chosen chunks, and small client and server
// analyzers written from the packet layouts. No test framework here: fuzz targets use it too.
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "Quarn/Ostrel/ClientSessionAnalyzer.h"
#include "Quarn/Ostrel/CommonFacade.h"
#include "Quarn/Ostrel/LoginCredentials.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "Quarn/Ostrel/ServerSessionAnalyzer.h"
#include "Quarn/Packet.h"
#include "Quarn/SocketAddress.h"
#include "Quarn/Wendle/Session.h"
#include "Quarn/Wendle/SessionContext.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelSystemUtils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace KestromTest {

using namespace Tavo;

// One packet a session handed to its context.
struct SentPacket {
    i32 selector;
    // The type passed to asyncSend; a send whose tag is -1 is never reported back by
    // completeSends.
    i32 tag;
    // A copy of the packet's packetLength bytes, taken when the send was queued.
    std::vector<u8> bytes;
};

// Records a session's requests; feed() plays the dispatcher's reads, completeSends() its writes,
// finishClose() its close.
class FakeContext : public SessionContext {
public:
    explicit FakeContext(Session& session)
        : _session(session)
    {
    }

    std::vector<SentPacket> sent;
    std::vector<SentPacket> pendingSends;
    // One limit that serves asyncSend, canSend, sendQueueFreeSpace and sendQueueCapacity alike.
    u32 queueRoom = 0x100000;
    // Set by disconnect; it stops feed and completeSends, and makes asyncSend drop packets.
    bool disconnectAsked = false;
    bool gracefulClose = false;
    bool handshakeAsked = false;
    bool handshake2Asked = false;
    int connects = 0;
    SocketAddress connectedTo;
    // Largest receive buffer a session asked to fill, and how many receives it armed.
    u32 largestCapacity = 0;
    // Counts every call to receive, including those made inside receiveComplete during feed.
    int receivesArmed = 0;
    // The byte count each armed receive asked for, and the last completion's answer.
    std::vector<u32> armedLengths;
    // What receiveComplete returned for the last packet feed completed.
    bool lastResult = false;

    Packet* armed() const { return _receiving; }

    // Delivers bytes in chunks of at most chunk, as reads would; stops when the session asks for
    // nothing more or closed. Answers how many bytes were taken.
    std::size_t feed(const u8* data, std::size_t size, std::size_t chunk)
    {
        std::size_t used = 0;
        while (used < size && _receiving != nullptr && !disconnectAsked) {
            Packet& packet = *_receiving;
            const u32 position = packet.position();
            u32 want = packet.remains();
            // Bytes are never copied past the packet's capacity, even when remains asks for more.
            const u32 room = packet.capacity() > position ? packet.capacity() - position : 0;
            want = std::min(want, room);
            // A chunk of 0 is treated as 1. With 8 bytes remaining and chunk 3, the packet gets 3,
            // 3 and then 2 bytes, and the last piece completes it.
            const std::size_t n = std::min<std::size_t>({want, size - used, chunk == 0 ? 1 : chunk});
            // Stops when there is no room or nothing is wanted, rather than looping without
            // progress.
            if (n == 0)
                break;
            std::memcpy(packet.buffer() + position, data + used, n);
            packet.advance(static_cast<u32>(n));
            used += n;
            largestCapacity = std::max(largestCapacity, packet.capacity());
            if (packet.remains() == 0) {
                // Cleared before receiveComplete, so that a receive the session arms inside the
                // callback is kept and filled on the next pass.
                _receiving = nullptr;
                lastResult = _session.receiveComplete(0);
            }
        }
        // A result below size means the session stopped asking or disconnected before taking
        // everything.
        return used;
    }
    std::size_t feed(const std::vector<u8>& bytes, std::size_t chunk = 1 << 20)
    {
        return feed(bytes.data(), bytes.size(), chunk);
    }

    void completeSends()
    {
        while (!pendingSends.empty() && !disconnectAsked) {
            // Copied before the erase; sendComplete may queue further sends, and this same loop
            // completes them too.
            SentPacket done = pendingSends.front();
            pendingSends.erase(pendingSends.begin());
            if (done.tag != -1)
                _session.sendComplete(0, done.tag);
        }
    }

    void finishClose()
    {
        // Pending receives and sends are dropped before disconnected, so the session sees nothing
        // outstanding.
        _receiving = nullptr;
        pendingSends.clear();
        _session.disconnected();
    }

    // SessionContext
    void closeNow() override { finishClose(); }
    // Always reports Connected, whatever the session has asked for.
    SessionState state() const override { return SessionState::Connected; }
    bool isReleased() const override { return false; }
    bool isClosing() const override { return disconnectAsked; }
    void accept() override { }
    void connect(const SocketAddress& address) override
    {
        ++connects;
        connectedTo = address;
    }
    void disconnect() override { disconnectAsked = true; }
    bool asyncSend(Packet& packet, i32 selector, i32 type, bool) override
    {
        // Once disconnect is asked, every send is reported as accepted and then dropped.
        if (disconnectAsked)
            return true;
        const u32 length = static_cast<u32>(packet.packetLength());
        // A packet longer than queueRoom is refused and not recorded.
        if (length > queueRoom)
            return false;
        SentPacket entry {selector, type, std::vector<u8>(packet.buffer(), packet.buffer() + length)};
        // The session's filter can accept a packet silently; it then appears in neither sent nor
        // pendingSends.
        if (!_session.filterPacket(type))
            return true;
        sent.push_back(entry);
        pendingSends.push_back(entry);
        return true;
    }
    void receive(Packet& packet) override
    {
        _receiving = &packet;
        ++receivesArmed;
        // Records how many bytes the packet still needs at arm time.
        armedLengths.push_back(packet.remains());
    }
    void startHandshake() override { handshakeAsked = true; }
    void startHandshake2() override { handshake2Asked = true; }
    bool canSend(u32 length, i32) const override { return length <= queueRoom; }
    u32 priorityPacketCount() const override { return 0; }
    u32 sendQueueFreeSpace() const override { return queueRoom; }
    u32 sendQueueCapacity() const override { return queueRoom; }
    SocketAddress localAddress() override { return SocketAddress(); }
    SocketAddress remoteAddress() override { return SocketAddress(); }
    void connectWith(i32) override { }
    void disconnectWith(i32) override { }
    void setGraceful(bool flag) override { gracefulClose = flag; }
    ServerSocketChannel* serverChannel() const override { return nullptr; }
    SocketChannel* channel() const override { return nullptr; }

private:
    Session& _session;
    Packet* _receiving = nullptr;
};

// The first n bytes of text, zero-padded to n.
inline void writeField(Packet& packet, const char* text, u32 n)
{
    std::vector<u8> field(n, 0);
    // Copies at most n characters, so longer text is cut with no terminator. "admin" with n = 16
    // gives 5 bytes followed by 11 zeros.
    std::memcpy(field.data(), text, strnlen(text, n));
    packet.writeBytes(field.data(), n);
}

inline std::string readField(Packet& packet, u32 n)
{
    std::vector<char> field(n, 0);
    packet.readBytes(field.data(), n);
    // Ends at the first zero byte; a field with no zero yields all n characters.
    return std::string(field.data(), strnlen(field.data(), n));
}

// Client side: logins, the version answer, echo; analyze records the types it sees and answers
// packet 21 with the facade's echo.
class TestClientAnalyzer : public ClientSessionAnalyzer {
public:
    std::vector<i32> analyzed;
    bool canBuildFiles = false;

    bool analyze(i32 handle, Packet& packet, CommonFacade& facade) override
    {
        const i32 type = packet.type();
        // Every type is recorded, and type 21 is answered by passing its u32 to the facade's
        // onEchoRequest.
        analyzed.push_back(type);
        if (type == 21)
            facade.onEchoRequest(handle, packet.readUInt32());
        // Always reports success, whatever the type.
        return true;
    }
    bool buildEchoReply(Packet& packet, u32 value) override
    {
        packet.begin(22, Packet::PTYPE_NEW).writeUInt32(value);
        packet.finish(false);
        return true;
    }
    bool buildLegacyLogin(Packet& packet, const LoginCredentials& credentials, u8 headerKind) override
    {
        packet.begin(0, headerKind);
        writeField(packet, credentials.user(), 16);
        u8 scrambled[10];
        for (u32 i = 0; i < 10; ++i) {
            // Each of the 10 bytes is the password byte plus 79*i modulo 256, with zeros past the
            // password's end. Password "ab" gives 97, 98+79 = 177, then 0+158 = 158.
            const u8 in
                = i < std::strlen(credentials.password()) ? static_cast<u8>(credentials.password()[i]) : 0;
            scrambled[i] = static_cast<u8>(in + 79 * i);
        }
        packet.writeBytes(scrambled, 10);
        packet.finish(false);
        return true;
    }
    bool buildLogin(Packet& packet, const LoginCredentials& credentials, u8 headerKind) override
    {
        packet.begin(1, headerKind);
        writeField(packet, credentials.user(), 16);
        writeField(packet, credentials.password(), 64);
        packet.finish(false);
        return true;
    }
    bool buildProtocolVersion(Packet& packet, u32 value) override
    {
        packet.begin(24, Packet::PTYPE_NEW).writeUInt32(value);
        packet.finish(false);
        return true;
    }
    bool buildRequestFile(Packet& packet, const ZelString&, u32 length, const u8* bytes) override
    {
        // Refuses unless the test has set canBuildFiles; the file name is not written.
        if (!canBuildFiles)
            return false;
        packet.begin(294, Packet::PTYPE_NEW).writeUInt32(length);
        packet.writeBytes(bytes, length);
        packet.finish(false);
        return true;
    }
};

// Server side, with its own identity (type 6, model 1, "0100" unless given).
class TestServerAnalyzer : public ServerSessionAnalyzer {
public:
    // The identity that writeIdentity and buildHelloReplyDefault send.
    explicit TestServerAnalyzer(const VersionInfo& own = VersionInfo(6, 1, u"0100", 0))
        : _own(own)
    {
    }

    std::vector<i32> analyzed;

    bool analyze(i32 handle, Packet& packet, CommonFacade& facade) override
    {
        const i32 type = packet.type();
        analyzed.push_back(type);
        if (type == 21)
            facade.onEchoRequest(handle, packet.readUInt32());
        return true;
    }
    bool buildEchoReply(Packet& packet, u32 value) override
    {
        packet.begin(22, Packet::PTYPE_NEW).writeUInt32(value);
        packet.finish(false);
        return true;
    }
    void parseHello(VersionInfo& out, Packet& packet) override
    {
        // Skips the fixed leading word that writeIdentity writes, then reads type, model and the
        // 4-byte version field.
        packet.readUInt32();
        out._type = static_cast<i32>(packet.readUInt32());
        out._model = static_cast<i32>(packet.readUInt32());
        out.setVersion(ZelString(readField(packet, 4)));
    }
    void parseU32(u32& out, Packet& packet) override { out = packet.readUInt32(); }
    void parseLegacyLogin(LoginCredentials& out, Packet& packet, bool hashed) override
    {
        const std::string user = readField(packet, 16);
        u8 scrambled[10];
        packet.readBytes(scrambled, 10);
        char password[11] = {};
        for (u32 i = 0; i < 10; ++i)
            password[i] = static_cast<char>(static_cast<u8>(scrambled[i] - 79 * i));
        std::string text(password, strnlen(password, 10));
        // When hashed, the credentials get the SHA-256 hex text of the password instead of the
        // password itself.
        if (hashed) {
            ZelString digest;
            sha256Hex(digest, ZelString(text));
            text = digest.toUtf8();
        }
        out.set(user.c_str(), text.c_str());
    }
    void parseLogin(LoginCredentials& out, Packet& packet) override
    {
        const std::string user = readField(packet, 16);
        const std::string password = readField(packet, 64);
        out.set(user.c_str(), password.c_str());
    }
    bool buildHelloReply(Packet& packet, const ServerNetworkInfo* networkInfo,
        const ZelProductInfo* productInfo, const ZelRemoteStatus* status) override
    {
        packet.begin(20, Packet::PTYPE_NEW);
        writeIdentity(packet);
        // The archive comes after the identity, with key 1, 2 or 3 written only for a non-null
        // object.
        writeArchive(packet, networkInfo, productInfo, status);
        packet.finish(false);
        return true;
    }
    bool buildLoginReply(Packet& packet, u32 code, u32 value) override
    {
        packet.begin(3, Packet::PTYPE_NEW).writeUInt32(code);
        packet.writeUInt32(value);
        packet.finish(false);
        return true;
    }
    bool buildVersionQuery(Packet& packet) override
    {
        packet.begin(23, Packet::PTYPE_NEW).finish(false);
        return true;
    }
    bool buildHelloReplyEx(Packet& packet, u8 flag, u32 value, const ServerNetworkInfo* networkInfo,
        const ZelProductInfo* productInfo, const ZelRemoteStatus* status) override
    {
        packet.begin(25, Packet::PTYPE_NEW);
        writeIdentity(packet);
        packet.writeUInt8(flag);
        packet.writeUInt32(value);
        writeArchive(packet, networkInfo, productInfo, status);
        packet.finish(false);
        return true;
    }
    bool buildHelloReplyDefault(Packet& packet) override
    {
        // Unlike buildHelloReplyEx, this writes fixed words instead of the type and model, and the
        // version with a u16 length prefix rather than in a 4-byte field: "0100" becomes 4
        // followed by its 4 bytes.
        packet.begin(25, Packet::PTYPE_NEW);
        packet.writeUInt32(0x198C8C14);
        packet.writeUInt32(0xFFFFFFFFu);
        packet.writeUInt32(0);
        const std::string text = _own._version.toUtf8();
        packet.writeUInt16(static_cast<u16>(text.size()));
        packet.writeBytes(text.data(), static_cast<u32>(text.size()));
        packet.writeUInt8(0);
        packet.writeUInt32(0xFFFFFFFFu);
        packet.finish(false);
        return true;
    }

private:
    void writeIdentity(Packet& packet)
    {
        packet.writeUInt32(0x198C8C14);
        packet.writeUInt32(static_cast<u32>(_own._type));
        packet.writeUInt32(static_cast<u32>(_own._model));
        // The version is cut or zero-padded to exactly 4 bytes.
        writeField(packet, _own._version.toUtf8().c_str(), 4);
    }
    static void writeArchive(Packet& packet, const ServerNetworkInfo* networkInfo,
        const ZelProductInfo* productInfo, const ZelRemoteStatus* status)
    {
        ZelArchive archive;
        // Attached to the packet, so objects go into its payload after whatever was already
        // written.
        archive.attach(packet, true);
        if (networkInfo != nullptr)
            archive.writeObject(1, *networkInfo);
        if (productInfo != nullptr)
            archive.writeObject(2, *productInfo);
        if (status != nullptr)
            archive.writeObject(3, *status);
    }

    VersionInfo _own;
};

} // namespace KestromTest
