/*
 * Drives one accepted connection through hello, an optional version query, login and the logged-in
 * phase. onPacket decides by _serverState what a received packet means, and sendComplete moves on
 * once the reply sent in that state has gone out. A relay hello stores proxy information, after
 * which peerAddress reports the address taken from it instead of the socket's. The hello is
 * accepted by comparing the peer's protocol with the facade's release, with a version query first
 * when both are known; the login result comes from the facade's checks. An unexpected packet or
 * state closes the connection.
 */
#include "Quarn/Ostrel/ServerSession.h"

#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "Quarn/Ostrel/DisconnectReason.h"
#include "Quarn/Ostrel/NullPacketAnalyzerException.h"
#include "Quarn/Ostrel/ServerFacade.h"
#include "Quarn/Ostrel/ServerSessionAnalyzer.h"
#include "Quarn/Wendle/SessionContext.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelException.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace Tavo {

namespace {

// Packet types and tags of the pre-login exchange; an OEM of kOemWithValue selects the login check
// that also yields a value.
constexpr i32 kLegacyLoginType = 0;
constexpr i32 kLoginType = 1;
constexpr i32 kHelloType = 10;
constexpr i32 kHelloReplyType = 20;
constexpr i32 kVersionQueryType = 23;
constexpr i32 kVersionAnswerType = 24;
constexpr i32 kHelloRefusalType = 25;
constexpr i32 kRelayHelloType = 5500;
constexpr i32 kRelayReplyType = 5501;
constexpr u32 kOemWithValue = 200;

} // namespace

ServerSession::ServerSession(ServerFacade* facade)
    : CommonSession(facade, kMaxPayload)
    , _serverFacade(facade)
{
}

ServerSession::~ServerSession() = default;

// Protocols a peer may announce; with any other protocol the hello is accepted only when the
// facade's release is unknown.
bool ServerSession::isCompatibleProtocol(i32 protocol)
{
    switch (protocol) {
    case 15000:
    case 18000:
    case 19000:
    case 20000:
    case 21000:
    case 22000:
    case 23000:
        return true;
    default:
        return false;
    }
}

// A compatible peer whose release is known is sent a version query instead of an immediate hello
// reply.
bool ServerSession::isKnownRelease(i32 release)
{
    switch (release) {
    case 140:
    case 150:
    case 170:
    case 240:
    case 241:
    case 242:
    case 270:
    case 280:
    case 480:
        return true;
    default:
        return false;
    }
}

// Whether protocol and release belong together; e.g. (19000, 241) is true and (19000, 270) false.
bool ServerSession::isMatchingPair(i32 protocol, i32 release)
{
    switch (protocol) {
    case 15000:
        return release == 140;
    case 18000:
        return release == 150;
    case 19000:
        return release == 240 || release == 241 || release == 242;
    case 20000:
        return release == 270;
    case 21000:
        return release == 280;
    case 22000:
        return release == 170 || release == 490;
    case 23000:
        return release == 480;
    default:
        return false;
    }
}

void ServerSession::connectCompleted()
{
    // Server sessions only get accepted connections, so the connect callbacks are not expected
    // here.
    ZelASSERT(false, "server session must not implement connectCompleted");
}

void ServerSession::connectionFailed()
{
    ZelASSERT(false, "server session must not implement connectionFailed");
}

bool ServerSession::isProxied()
{
    std::lock_guard<std::mutex> guard(_proxyLock);
    return _proxied;
}

ZelSkivProxyConnectionInfo ServerSession::proxyInfo()
{
    std::lock_guard<std::mutex> guard(_proxyLock);
    return _proxyInfo;
}

void ServerSession::disconnected()
{
    setState(SessionState::Released);
    {
        std::lock_guard<std::mutex> guard(_proxyLock);
        // Cleared so peerAddress falls back to the socket address.
        _proxied = false;
    }
    // When the facade does not know the session, the session releases itself; the reason is reset
    // afterwards for the next connection.
    if (!facade()->sessionClosed(*this, disconnectReason()))
        release();
    setDisconnectReason(0);
}

void ServerSession::channelAssigned()
{
    // Each new channel starts waiting for a hello with the facade's current analyzer.
    _serverState = WaitingHello;
    _analyzer = _serverFacade->packetAnalyzer();
    postReceive();
}

void ServerSession::onReleased()
{
    _serverState = Idle;
    // Cleared, so packetAnalyzer throws until the next channel is assigned.
    _analyzer = nullptr;
    std::lock_guard<std::mutex> guard(_proxyLock);
    _proxied = false;
    _proxyInfo = ZelSkivProxyConnectionInfo();
}

PacketAnalyzer* ServerSession::packetAnalyzer()
{
    ServerSessionAnalyzer* analyzer = _analyzer.load();
    if (analyzer == nullptr)
        throw NullPacketAnalyzerException(u"ServerSession::packetAnalyzer");
    return analyzer;
}

SocketAddress ServerSession::peerAddress()
{
    ZelString text;
    {
        std::lock_guard<std::mutex> guard(_proxyLock);
        if (!_proxied)
            return CommonSession::peerAddress();
        text = _proxyInfo.text4() == _proxyInfo.text16() ? _proxyInfo.text15() : _proxyInfo.text16();
    }
    // The text comes from the peer: dotted form only, never a name to look up.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    SocketAddress result;
    // Text that does not parse as an IPv4 address leaves the result default-constructed.
    if (inet_pton(AF_INET, text.toUtf8().c_str(), &address.sin_addr) == 1)
        result.setFromSockaddr(address);
    return result;
}

void ServerSession::onPacket(Packet& packet)
{
    const i32 type = packet.type();
    switch (_serverState) {
    case WaitingHello:
        // A relay hello may precede the real hello; both are accepted only in this state.
        if (type == kRelayHelloType)
            relayHello(packet);
        else if (type == kHelloType)
            hello(packet);
        // Anything else is dropped; the idle time-out ends the connection.
        break;
    case WaitingLogin:
        // Both login forms are parsed; any other packet here ends the session.
        if (type == kLegacyLoginType || type == kLoginType) {
            login(packet, type);
        } else {
            _serverState = Closing;
            close(false);
        }
        break;
    case LoggedIn:
        // Reading continues only while the facade's dispatch answers true.
        if (facade()->dispatchPacket(*this, packet))
            postReceive();
        break;
    case WaitingVersionReply:
        if (type == kVersionAnswerType) {
            versionReply(packet);
        } else {
            _serverState = Closing;
            close(false);
        }
        break;
    // Any other state, including CheckingLogin and the sending states, closes on a packet.
    default:
        close(false);
        break;
    }
}

void ServerSession::relayHello(Packet& packet)
{
    // Set before sending, so sendComplete returns to waiting for the real hello once the relay
    // reply is out.
    _serverState = SendingRelayReply;
    ZelSkivProxyConnectionInfo info;
    ZelArchive archive;
    archive.attach(packet, false);
    // The proxy information is archive key 1 of the packet.
    archive.readObject(1, info);
    {
        std::lock_guard<std::mutex> guard(_proxyLock);
        _proxyInfo = info;
        _proxied = true;
    }
    sendProxyReply(0);
}

void ServerSession::hello(Packet& packet)
{
    // Fills _peerVersion; its _model is taken as the peer's protocol.
    _analyzer.load()->parseHello(_peerVersion, packet);
    const i32 protocol = _peerVersion._model;
    const i32 release = _serverFacade->release();
    const bool compatible = isCompatibleProtocol(protocol);
    const bool known = isKnownRelease(release);
    // Trace: 19000 with release 241 gets the version query; 19000 with release 300 is not a
    // matching pair, so refused; 9000 with release 300 is accepted because neither is known.
    if (compatible && known) {
        if (!_analyzer.load()->buildVersionQuery(_outPacket)) {
            helloRefused(kHelloRefusalType);
            return;
        }
        _serverState = SendingVersionQuery;
        // Sent tagged with the query type; sendComplete then waits for the version answer.
        sendPacket(_outPacket, 1, kVersionQueryType, true);
        return;
    }
    const bool accept = compatible ? isMatchingPair(protocol, release) : !known;
    if (accept)
        helloAccepted(false, 0);
    else
        helloRefused(kHelloRefusalType);
}

void ServerSession::helloAccepted(bool extended, u32 release)
{
    const ZelRemoteStatus* status = _serverFacade->helloRemoteStatus(0);
    // The extended reply carries the release confirmed by the version exchange; the plain one
    // follows a direct acceptance.
    const bool built = extended
        ? _analyzer.load()->buildHelloReplyEx(_outPacket, 1, release, _serverFacade->serverNetworkInfo(),
            _serverFacade->ownProductInfo(), status)
        : _analyzer.load()->buildHelloReply(
            _outPacket, _serverFacade->serverNetworkInfo(), _serverFacade->ownProductInfo(), status);
    if (!built) {
        // A failed extended reply is refused with tag 0, a failed plain one with the hello-refusal
        // type, as each reply would have been tagged.
        helloRefused(extended ? 0 : kHelloRefusalType);
        return;
    }
    _serverState = SendingHelloReply;
    sendPacket(_outPacket, 1, extended ? 0 : kHelloReplyType, true);
}

void ServerSession::helloRefused(i32 tag)
{
    // Closing is set before sending, so sendComplete's default branch closes the connection once
    // the refusal is out.
    _serverState = Closing;
    if (!_analyzer.load()->buildHelloReplyDefault(_outPacket)) {
        close(false);
        return;
    }
    sendPacket(_outPacket, 1, tag, true);
}

void ServerSession::versionReply(Packet& packet)
{
    u32 protocol = 0;
    // Reads the protocol from the peer's version answer.
    _analyzer.load()->parseU32(protocol, packet);
    const i32 release = _serverFacade->release();
    // Accepted when the release is unknown or matches the answer; e.g. release 270 with answer
    // 20000 gives an extended reply carrying 270.
    if (!isKnownRelease(release) || isMatchingPair(static_cast<i32>(protocol), release))
        helloAccepted(true, static_cast<u32>(release));
    else
        helloRefused(0);
}

void ServerSession::login(Packet& packet, i32 type)
{
    const ZelProductInfo* own = _serverFacade->ownProductInfo();
    if (type == kLegacyLoginType) {
        // Only this product-info type can ask for the hashed legacy login; any other type or null
        // gives the plain form.
        const auto* remote = dynamic_cast<const ZelProductInfo_RemoteAccessable*>(own);
        const bool hashed = remote != nullptr && remote->_remoteAccessableCaps.wantsAlternativeLogin();
        _analyzer.load()->parseLegacyLogin(_credentials, packet, hashed);
    } else {
        _analyzer.load()->parseLogin(_credentials, packet);
    }
    _serverState = CheckingLogin;
    i32 value = 0;
    // A null product info or any other OEM uses checkLogin, leaving value 0.
    const i32 result = own != nullptr && own->oem() == kOemWithValue
        ? _serverFacade->checkSessionLoginWithValue(*this, _credentials, value)
        : _serverFacade->checkSessionLogin(*this, _credentials);
    _credentials.setResult(result);
    // -1: the answer comes later; the idle time-out ends a session that never gets one.
    if (result == -1)
        return;
    sendLoginReply(result, _serverFacade->loginReplyValue(), value);
}

void ServerSession::sendLoginReply(i32 result, i32 value, i32 extra)
{
    // Only results 2 and 3 set the two low bits; e.g. result 2 with value 5 gives 5*4|3 = 23,
    // result 0 with value 5 gives 20.
    const u32 accepted = result == 2 || result == 3 ? 3u : 0u;
    const u32 code = (static_cast<u32>(value) * 4u) | accepted;
    if (!_analyzer.load()->buildLoginReply(_outPacket, code, static_cast<u32>(extra))) {
        _serverState = Closing;
        close(false);
        return;
    }
    // The state follows result != 0, while the code bits above follow results 2 and 3.
    _serverState = result != 0 ? SendingLoginAccepted : SendingLoginRefused;
    sendPacket(_outPacket, 1, 0, true);
}

void ServerSession::sendProxyReply(i32 result)
{
    // Relay reply: the result, byte17 of the stored proxy info and a zero word, in that order.
    _outPacket.begin(kRelayReplyType, Packet::PTYPE_NEW);
    _outPacket.writeUInt32(static_cast<u32>(result));
    _outPacket.writeUInt32(proxyInfo().byte17());
    _outPacket.writeUInt32(0);
    _outPacket.finish(false);
    sendPacket(_outPacket, 1, 0, true);
}

void ServerSession::sendComplete(i32, i32 type)
{
    try {
        // Each case handles the end of the send made in that state.
        switch (_serverState) {
        case SendingHelloReply:
            _serverState = WaitingLogin;
            // With a security mode, reading resumes only through handshakeCompleted; without one
            // it resumes at once.
            if (securityMode() != 0) {
                if (SessionContext* bound = context())
                    bound->startHandshake();
            } else {
                postReceive();
            }
            break;
        case SendingLoginAccepted:
            // The session counts as connected only after the accepted reply has gone out.
            _serverState = LoggedIn;
            setState(SessionState::Connected);
            _serverFacade->sessionConnected(*this);
            postReceive();
            break;
        case SendingLoginRefused:
            _serverState = Closing;
            close(false);
            break;
        case LoggedIn:
            // Sends after login are reported to the facade.
            facade()->sessionSendCompleted(*this, type);
            break;
        case SendingVersionQuery:
            _serverState = WaitingVersionReply;
            postReceive();
            break;
        case SendingRelayReply:
            _serverState = WaitingHello;
            postReceive();
            break;
        case CheckingLogin:
            // A send ending while a login answer is pending changes nothing.
            break;
        default:
            close(false);
            break;
        }
    } catch (const ZelException&) {
        // A ZelException from any step above closes the connection instead of leaving the
        // callback.
        close(false);
    }
}

void ServerSession::handshakeCompleted()
{
    // Reading after the hello reply resumes only here when a security mode is set.
    postReceive();
}

void ServerSession::handshakeFailed()
{
    // A failed handshake ends the session.
    _serverState = Closing;
    close(false);
}

// The second handshake's outcome changes nothing in the server session.
void ServerSession::handshake2Completed() { }

void ServerSession::handshake2Failed() { }

} // namespace Tavo
