/*
 * Runs the client side of one connection as a state machine kept in _clientState. connect stores
 * the connect record and credentials and asks the bound context to connect, and connectCompleted
 * then sends either the relay hello or the hello. sendComplete moves each Sending state to its
 * Waiting state and posts a receive, and onPacket sends each packet to the handler for the current
 * state. The hello replies fill the peer records under _peerLock. proceedToLogin then either
 * starts the second handshake, whose completion sends the login, or sends the login at once, and
 * an accepted login reply hands every later packet to the facade. Failures set a disconnect reason
 * and close; disconnected and connectionFailed let the facade release the session, or else the
 * session releases and resets itself.
 */
#include "Quarn/Ostrel/ClientSession.h"

#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "Quarn/Ostrel/ClientFacade.h"
#include "Quarn/Ostrel/ClientSessionAnalyzer.h"
#include "Quarn/Ostrel/DisconnectReason.h"
#include "Quarn/Ostrel/NullPacketAnalyzerException.h"
#include "Quarn/Wendle/SessionContext.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelSystemUtils.h"

#include <cstring>
#include <string>

namespace Tavo {

namespace {

// Packet types the handshake sends or waits for. kLoginReply3002Type is a second form of login
// reply, whose code is read only as zero or not zero.
constexpr i32 kLoginReplyType = 3;
constexpr i32 kHelloRefusedType = 9;
constexpr i32 kHelloType = 10;
constexpr i32 kHelloReplyType = 20;
constexpr i32 kVersionQueryType = 23;
constexpr i32 kVersionReplyType = 25;
constexpr i32 kLoginReply3002Type = 3002;
constexpr i32 kRelayHelloType = 5500;

// The 4 bytes a hello carries for a version text: its UTF-8 form cut or padded with zeros.
void writeVersionText(Packet& packet, const ZelString& text)
{
    const std::string utf8 = text.toUtf8();
    char bytes[4] = {0, 0, 0, 0};
    // For example, u"0400" fills all 4 bytes with no terminator, a 2-character text leaves 2
    // trailing zeros, and a 6-byte text is cut after its fourth byte.
    std::memcpy(bytes, utf8.data(), std::min<std::size_t>(utf8.size(), 4));
    packet.writeBytes(bytes, 4);
}

ZelString readVersionText(Packet& packet)
{
    char bytes[4];
    packet.readBytes(bytes, 4);
    // strnlen stops at the first zero or at 4, so zero padding is dropped and a full 4-byte field
    // with no terminator still gives 4 characters.
    return ZelString(std::string(bytes, strnlen(bytes, 4)));
}

// Whether the rest of a hello reply is an archive (by the peer's type).
bool checkHelloLength(i32 peerType, u32 remaining)
{
    // Types 6, 10 to 13 and 15 and up need only one remaining byte. Types 0 and 1 need more than
    // 20, because readHelloArchive skips 20 bytes for them. Every other type, including 14 and any
    // negative type, never has an archive read.
    if (peerType == 6 || (peerType >= 10 && peerType != 14))
        return remaining > 0;
    if (peerType == 0 || peerType == 1)
        return remaining > 20;
    return false;
}

// The product info of an older peer that sent none, built from its version; none for a
// version the model tables do not know.
std::shared_ptr<const ZelProductInfo> productInfoFromVersion(const VersionInfo& version)
{
    return version.createProductInfo();
}

// Overwrites a text that held a secret before it goes.
void wipe(std::string& text)
{
    // Writing through a volatile pointer keeps the compiler from dropping these stores as dead
    // before the string is destroyed.
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
}

} // namespace

// _clientFacade keeps the client-typed facade for the client-only calls (analyzer creation and
// lookup, sessionConnected); the common calls go through the base class's facade().
ClientSession::ClientSession(ClientFacade* facade)
    : CommonSession(facade, kMaxPayload)
    , _clientFacade(facade)
{
}

ClientSession::~ClientSession() = default;

PacketAnalyzer* ClientSession::packetAnalyzer()
{
    // _analyzer is set only in sendLogin and cleared by reset, so this throws both before the
    // login packet is built and after a reset.
    ClientSessionAnalyzer* analyzer = _analyzer.load();
    if (analyzer == nullptr)
        throw NullPacketAnalyzerException(u"ClientSession::packetAnalyzer");
    return analyzer;
}

VersionInfo ClientSession::targetVersionInfo()
{
    // Each accessor copies under _peerLock, so the facade, which calls these while holding its own
    // mutex, hands callers on other threads a consistent snapshot.
    std::lock_guard<std::mutex> guard(_peerLock);
    return _connectInfo.versionInfo();
}

VersionInfo ClientSession::peerVersionCopy()
{
    std::lock_guard<std::mutex> guard(_peerLock);
    return _peerVersion;
}

std::optional<ServerNetworkInfo> ClientSession::peerNetworkInfoCopy()
{
    std::lock_guard<std::mutex> guard(_peerLock);
    return _peerNetworkInfo;
}

ConnectInfo ClientSession::connectInfoCopy()
{
    std::lock_guard<std::mutex> guard(_peerLock);
    return _connectInfo;
}

std::shared_ptr<const ZelProductInfo> ClientSession::peerProductInfo()
{
    std::lock_guard<std::mutex> guard(_peerLock);
    return _peerProductInfo;
}

void ClientSession::setPeerProductInfo(std::shared_ptr<const ZelProductInfo> productInfo)
{
    std::lock_guard<std::mutex> guard(_peerLock);
    _peerProductInfo = std::move(productInfo);
}

std::shared_ptr<const ZelRemoteStatus> ClientSession::peerRemoteStatus()
{
    std::lock_guard<std::mutex> guard(_peerLock);
    return _peerRemoteStatus;
}

bool ClientSession::hasRelay()
{
    std::lock_guard<std::mutex> guard(_peerLock);
    // A relay is used exactly when the relay address text is not empty; connect makes the same
    // test.
    return !_connectInfo.relay().relayAddress().addressText().isEmpty();
}

void ClientSession::connect(const ConnectInfo& info, const SocketAddress& address)
{
    // Connecting is set before the record is stored, so the state is already out of Released when
    // the context starts.
    setState(SessionState::Connecting);
    SocketAddress target;
    bool relay;
    {
        std::lock_guard<std::mutex> guard(_peerLock);
        _connectInfo = info;
        relay = !info.relay().relayAddress().addressText().isEmpty();
        // Through a relay the socket goes to the relay address and the given name is not applied;
        // a direct connection keeps the caller's resolved address and takes the given name from
        // the connect record.
        target = relay ? info.relay().relayAddress() : address;
        if (!relay)
            target.setGivenName(info.addressText());
    }
    _loginInfo.setUser(info.user());
    _loginInfo.setPassword(info.password());
    std::string user = info.user().toUtf8();
    std::string password = info.password().toUtf8();
    // The credentials get their own UTF-8 copies; the temporary UTF-8 copy of the password is then
    // overwritten.
    _credentials.set(user.c_str(), password.c_str());
    wipe(password);
    // With no context bound, nothing is sent and the session stays in Connecting.
    if (SessionContext* bound = context())
        bound->connect(target);
}

void ClientSession::reset()
{
    // Returns the session to Idle. Clearing _analyzer makes packetAnalyzer throw until the next
    // login picks an analyzer.
    _clientState = Idle;
    _loginMode = 0;
    _loginValue = 0;
    setState(SessionState::Released);
    setSecurityMode(0);
    _analyzer = nullptr;
    {
        std::lock_guard<std::mutex> guard(_peerLock);
        _peerNetworkInfo.reset();
        _peerProductInfo.reset();
        _peerRemoteStatus.reset();
        // The record holds the password: it does not outlive the connection.
        _connectInfo = ConnectInfo();
    }
    _relayValue = 0;
    _loginDetail = 0;
}

void ClientSession::onReleased()
{
    // Every release of the session clears its client state with it.
    reset();
}

void ClientSession::fail(i32 reason)
{
    // Failed is not WaitingHelloReply, so disconnected reports this reason as it stands instead of
    // turning it into Refused.
    _clientState = Failed;
    setDisconnectReason(reason);
    close(false);
}

void ClientSession::connectCompleted()
{
    // Through a relay the hello is held back until relayAnswer sees the relay accept; any
    // ZelException while building or sending closes the session.
    try {
        if (hasRelay()) {
            _clientState = SendingRelayHello;
            sendProxyHello();
        } else {
            _clientState = SendingHello;
            sendHello();
        }
    } catch (const ZelException&) {
        close(false);
    }
}

void ClientSession::connectionFailed()
{
    // sessionClosed returns false when the channel has no handle any more; only then does the
    // session release and reset itself and clear the reason.
    if (!facade()->sessionClosed(*this, disconnectReason())) {
        release();
        reset();
        setDisconnectReason(0);
    }
}

void ClientSession::disconnected()
{
    i32 reason = disconnectReason();
    // A drop while waiting for the hello reply counts as Refused unless the session closed it
    // itself or the secure handshake failed. For example, a peer that cuts the link right after
    // the hello is reported as Refused.
    if (_clientState.load() == WaitingHelloReply && reason != DisconnectReason::ClosedLocally
        && reason != DisconnectReason::SecureFailed)
        reason = DisconnectReason::Refused;
    if (!facade()->sessionClosed(*this, reason)) {
        release();
        reset();
        setDisconnectReason(0);
    }
}

void ClientSession::sendComplete(i32, i32 type)
{
    try {
        // The transition happens only after the packet has gone out, so a reply can never reach a
        // Sending state. Only a logged-in session reports completions, with the packet type, to
        // the facade, and every other state ignores them.
        switch (_clientState.load()) {
        case SendingHello:
            _clientState = WaitingHelloReply;
            postReceive();
            break;
        case SendingLogin:
            _clientState = WaitingLoginReply;
            postReceive();
            break;
        case SendingProtocolVersion:
            _clientState = WaitingVersionReply;
            postReceive();
            break;
        case SendingRelayHello:
            _clientState = WaitingRelayAnswer;
            postReceive();
            break;
        case LoggedIn:
            facade()->sessionSendCompleted(*this, type);
            break;
        default:
            break;
        }
    } catch (const ZelException&) {
        close(false);
    }
}

// The first handshake does nothing here; the login continues only from the second handshake, which
// proceedToLogin starts.
void ClientSession::handshakeCompleted() { }

void ClientSession::handshakeFailed() { }

void ClientSession::handshake2Completed()
{
    try {
        i32 mode = 0;
        std::shared_ptr<const ZelProductInfo> product;
        bool skipHello;
        {
            std::lock_guard<std::mutex> guard(_peerLock);
            // The security mode comes from the network info of the hello reply, and 0 when there
            // was none.
            mode = _peerNetworkInfo ? _peerNetworkInfo->securityMode() : 0;
            product = _peerProductInfo;
            skipHello = _connectInfo.skipHello() != 0;
        }
        setSecurityMode(mode);
        const auto* server = dynamic_cast<const ZelProductInfo_VideoServer*>(product.get());
        // The PTYPE_1 header is used only for a video-server product whose _basicInfo._tag1 is
        // false, and only when the hello was not skipped; every other case gets PTYPE_NEW.
        const bool legacyHeader = server != nullptr && !server->_basicInfo._tag1 && !skipHello;
        sendLogin(legacyHeader ? Packet::PTYPE_1 : Packet::PTYPE_NEW);
    } catch (const ZelException&) {
        close(false);
    }
}

void ClientSession::handshake2Failed()
{
    // The reason is SecureFailed, which disconnected keeps even while waiting for the hello reply.
    setDisconnectReason(DisconnectReason::SecureFailed);
    close(false);
}

void ClientSession::sendProxyHello()
{
    // The relay record is written as archive object 1. The lock is held because _connectInfo is
    // guarded. After this send, sendComplete moves SendingRelayHello to WaitingRelayAnswer.
    _outPacket.begin(kRelayHelloType, Packet::PTYPE_NEW);
    {
        std::lock_guard<std::mutex> guard(_peerLock);
        ZelArchive archive;
        archive.attach(_outPacket, true);
        archive.writeObject(1, _connectInfo.relay());
    }
    _outPacket.finish(false);
    sendPacket(_outPacket, 1, 0, true);
}

void ClientSession::sendHello()
{
    VersionInfo target;
    u8 skipHello;
    u8 alternate;
    {
        std::lock_guard<std::mutex> guard(_peerLock);
        target = _connectInfo.versionInfo();
        skipHello = _connectInfo.skipHello();
        alternate = _connectInfo.alternateHello();
    }
    // With the hello skipped, nothing is sent and sendComplete never runs, so the state goes
    // straight to WaitingHelloReply here.
    if (skipHello != 0) {
        _clientState = WaitingHelloReply;
        postReceive();
        return;
    }
    _outPacket.begin(kHelloType, Packet::PTYPE_1);
    // The alternate form has the layout legacyHelloReply reads: 8 zero bytes, the magic, type 1,
    // value 1, the fixed text "0400" and 2 zero bytes. The normal form matches the order that
    // currentHelloReply reads.
    if (alternate != 0) {
        _outPacket.fill(0, 8);
        _outPacket.writeUInt32(kHelloMagic);
        _outPacket.writeUInt32(1);
        _outPacket.writeUInt32(1);
        writeVersionText(_outPacket, u"0400");
        _outPacket.fill(0, 2);
    } else {
        _outPacket.writeUInt32(kHelloMagic);
        _outPacket.writeUInt32(static_cast<u32>(target._type));
        _outPacket.writeUInt32(static_cast<u32>(target.protocolNumber()));
        writeVersionText(_outPacket, target._version);
    }
    _outPacket.finish(false);
    sendPacket(_outPacket, 1, 0, true);
}

void ClientSession::onPacket(Packet& packet)
{
    const i32 type = packet.type();
    // A packet that arrives in Idle, in a Sending state, in Failed or in RefusedByRelay closes the
    // session with reason Unknown.
    switch (_clientState.load()) {
    case WaitingHelloReply:
        helloReply(packet, false);
        break;
    case WaitingVersionReply:
        helloReply(packet, true);
        break;
    case WaitingLoginReply:
        loginReply(packet, type);
        break;
    case LoggedIn:
        // The next receive is posted only while the facade accepts the packet, so a false result
        // (for example, a channel with no handle) stops receiving.
        if (facade()->dispatchPacket(*this, packet))
            postReceive();
        break;
    case WaitingRelayAnswer:
        relayAnswer(packet);
        break;
    default:
        setDisconnectReason(DisconnectReason::Unknown);
        close(false);
        break;
    }
}

void ClientSession::helloReply(Packet& packet, bool afterVersionQuery)
{
    const i32 type = packet.type();
    // After a version query, only the version reply moves the login on; any other packet is
    // ignored and the session receives again.
    if (afterVersionQuery) {
        if (type == kVersionReplyType)
            currentHelloReply(packet, type, true);
        else
            postReceive();
        return;
    }
    // Type 9 refuses, type 10 is the older hello layout, types 20 and 25 are the current layout,
    // type 23 asks for our protocol number, and any other type is ignored.
    switch (type) {
    case kHelloRefusedType:
        fail(DisconnectReason::Refused);
        break;
    case kHelloType:
        legacyHelloReply(packet);
        break;
    case kHelloReplyType:
    case kVersionReplyType:
        currentHelloReply(packet, type, false);
        break;
    case kVersionQueryType:
        answerVersionQuery();
        break;
    default:
        postReceive();
        break;
    }
}

void ClientSession::legacyHelloReply(Packet& packet)
{
    // The layout is 8 skipped bytes, the magic, type, model, the 4-byte version text and 2
    // trailing bytes.
    u8 skipped[8];
    packet.readBytes(skipped, 8);
    if (packet.readUInt32() != kHelloMagic) {
        fail(DisconnectReason::BadHelloOrLogin);
        return;
    }
    const i32 peerType = static_cast<i32>(packet.readUInt32());
    i32 peerModel = static_cast<i32>(packet.readUInt32());
    const ZelString text = readVersionText(packet);
    packet.readUInt16();
    VersionInfo peer(peerType, peerModel, text, 0);
    // A peer that reports major version 4 or higher is recorded with model 3, whatever model it
    // sent.
    if (peer.majorVersion() >= 4)
        peer._model = 3;
    {
        std::lock_guard<std::mutex> guard(_peerLock);
        // The version is stored before the type check, so it can still be read after a refusal.
        _peerVersion = peer;
    }
    // Only peer type 1 is accepted in this layout.
    if (peerType != 1) {
        fail(DisconnectReason::BadHelloOrLogin);
        return;
    }
    // This archive is read at the current position, with no 20-byte skip.
    if (packet.remains() > 0)
        readHelloArchive(packet, false);
    proceedToLogin(Packet::PTYPE_1);
}

void ClientSession::currentHelloReply(Packet& packet, i32 type, bool afterVersionQuery)
{
    const u32 magic = packet.readUInt32();
    // The magic is checked only when the packet's header kind is not PTYPE_1; a PTYPE_1 packet
    // passes whatever its first 4 bytes hold.
    if (packet.headerKind() != Packet::PTYPE_1 && magic != kHelloMagic) {
        fail(DisconnectReason::BadHelloOrLogin);
        return;
    }
    const i32 peerType = static_cast<i32>(packet.readUInt32());
    const i32 peerModel = static_cast<i32>(packet.readUInt32());
    // A version reply with type -1 and more than 21 payload bytes has 2 extra bytes before the
    // version text, and these are skipped.
    if (type == kVersionReplyType && peerType == -1 && packet.payloadLength() > 21)
        packet.readUInt16();
    const ZelString text = readVersionText(packet);
    {
        std::lock_guard<std::mutex> guard(_peerLock);
        _peerVersion = VersionInfo(peerType, peerModel, text, 0);
    }
    // Only the hello reply (type 20) rejects a negative type; a version reply with a negative type
    // goes on to its flag.
    if (type == kHelloReplyType && peerType < 0) {
        fail(DisconnectReason::Unsupported);
        return;
    }
    // A version reply carries a flag byte and then 4 more bytes, and a zero flag means
    // unsupported. After a version query, the state is WaitingVersionReply, which disconnected
    // never rewrites. Otherwise fail first moves the state off WaitingHelloReply, so that
    // Unsupported survives instead of becoming Refused.
    if (type == kVersionReplyType) {
        const u8 flag = packet.readUInt8();
        packet.readUInt32();
        if (flag == 0) {
            if (afterVersionQuery) {
                setDisconnectReason(DisconnectReason::Unsupported);
                close(false);
            } else {
                fail(DisconnectReason::Unsupported);
            }
            return;
        }
    }
    // Types 0 and 1 start their archive 20 bytes further on.
    if (checkHelloLength(peerType, packet.remains()))
        readHelloArchive(packet, peerType == 0 || peerType == 1);
    // After a version query, the product info is always rebuilt from the peer version, replacing
    // anything the archive set.
    if (afterVersionQuery) {
        std::lock_guard<std::mutex> guard(_peerLock);
        _peerProductInfo = productInfoFromVersion(_peerVersion);
    }
    proceedToLogin(Packet::PTYPE_NEW);
}

void ClientSession::answerVersionQuery()
{
    // The temporary analyzer only builds the answer into _outPacket and is destroyed on return. A
    // missing analyzer or a failed build ends the login.
    std::unique_ptr<ClientSessionAnalyzer> temporary = _clientFacade->createProtocolVersionAnalyzer();
    if (temporary == nullptr
        || !temporary->buildProtocolVersion(
            _outPacket, static_cast<u32>(targetVersionInfo().protocolNumber()))) {
        fail(DisconnectReason::BadHelloOrLogin);
        return;
    }
    // The state is set before sending, so that sendComplete moves it to WaitingVersionReply.
    _clientState = SendingProtocolVersion;
    sendPacket(_outPacket, 1, 0, true);
}

void ClientSession::readHelloArchive(Packet& packet, bool skipTwenty)
{
    // When asked, it first tries to attach 20 bytes on; if that throws, it goes back to the start
    // and attaches there.
    const u32 start = packet.position();
    ZelArchive archive;
    bool attached = false;
    if (skipTwenty) {
        try {
            packet.seek(start + 20);
            archive.attach(packet, false);
            attached = true;
        } catch (const ZelException&) {
            packet.seek(start);
        }
    }
    if (!attached)
        archive.attach(packet, false);
    ServerNetworkInfo networkInfo;
    // Archive objects 1, 2 and 3 are the network info, the product info and the remote status.
    const bool hasNetworkInfo = archive.readObject(1, networkInfo);
    std::shared_ptr<const ZelProductInfo> product = readProductInfo(archive, 2);
    std::shared_ptr<const ZelRemoteStatus> status = readRemoteStatus(archive, 3);
    // The lock is taken only after parsing, and the results replace the session's earlier values;
    // when there is no network info, any previous one is cleared.
    std::lock_guard<std::mutex> guard(_peerLock);
    if (hasNetworkInfo)
        _peerNetworkInfo = networkInfo;
    else
        _peerNetworkInfo.reset();
    _peerProductInfo = std::move(product);
    _peerRemoteStatus = std::move(status);
}

void ClientSession::proceedToLogin(u8 headerKind)
{
    // Without network info the mode stays 0. If there is also no product info, one is built from
    // the peer version, so that sendLogin has something to choose an analyzer by.
    i32 mode = 0;
    {
        std::lock_guard<std::mutex> guard(_peerLock);
        if (_peerNetworkInfo)
            mode = _peerNetworkInfo->securityMode();
        else if (_peerProductInfo == nullptr)
            _peerProductInfo = productInfoFromVersion(_peerVersion);
    }
    if (mode < 0 || mode > 4) {
        // No mode of ours would protect anything: a handshake followed by a plain login.
        fail(DisconnectReason::SecureFailed);
        return;
    }
    // A nonzero mode in range starts the second handshake; handshake2Completed then sends the
    // login. With no bound context, nothing follows.
    if (mode != 0) {
        if (SessionContext* bound = context())
            bound->startHandshake2();
        return;
    }
    sendLogin(headerKind);
}

void ClientSession::sendLogin(u8 headerKind)
{
    // The values are snapshotted under the lock, so the analyzer lookups below run without holding
    // it.
    VersionInfo version;
    std::shared_ptr<const ZelProductInfo> product;
    bool passwordIsHashed;
    {
        std::lock_guard<std::mutex> guard(_peerLock);
        version = _peerVersion;
        product = _peerProductInfo;
        passwordIsHashed = _connectInfo.passwordIsHashed() != 0;
    }
    // Lookup by version comes first and by product info second. The analyzer chosen is kept in
    // _analyzer for packetAnalyzer and loginReply.
    ClientSessionAnalyzer* analyzer = _clientFacade->packetAnalyzerForVersion(version);
    if (analyzer == nullptr)
        analyzer = _clientFacade->packetAnalyzerForProductInfo(product.get());
    if (analyzer == nullptr) {
        fail(DisconnectReason::Unsupported);
        return;
    }
    _analyzer = analyzer;
    const auto* remote = dynamic_cast<const ZelProductInfo_RemoteAccessable*>(product.get());
    bool built;
    // A remote-accessible product that asks for the alternative login gets the password replaced
    // in the credentials by its SHA-256 hex digest, unless the connect record says it is already
    // hashed. The temporary UTF-8 copy of the digest is then overwritten.
    if (remote != nullptr && remote->_remoteAccessableCaps.wantsAlternativeLogin()) {
        if (!passwordIsHashed) {
            ZelString digest;
            sha256Hex(digest, ZelString(_credentials.password()));
            std::string hex = digest.toUtf8();
            _credentials.setPassword(hex.c_str());
            wipe(hex);
        }
        built = analyzer->buildLogin(_outPacket, _credentials, headerKind);
    } else {
        built = analyzer->buildLegacyLogin(_outPacket, _credentials, headerKind);
    }
    if (!built) {
        fail(DisconnectReason::Unsupported);
        return;
    }
    // The state is set before sending, so that sendComplete moves it to WaitingLoginReply.
    _clientState = SendingLogin;
    sendPacket(_outPacket, 1, 0, true);
}

void ClientSession::loginReply(Packet& packet, i32 type)
{
    // Only types 3 and 3002 are login replies; anything else is ignored while still waiting.
    if (type != kLoginReplyType && type != kLoginReply3002Type) {
        postReceive();
        return;
    }
    ClientSessionAnalyzer* analyzer = _analyzer.load();
    // A reply with fewer than 4 payload bytes has a single signed byte, which is sign-extended.
    // For example, 0xFF becomes code 0xFFFFFFFF: the low two bits are 3, not 1, and bit 2 is set,
    // so the mode is 3. _loginValue stays at its reset value of 0.
    if (packet.payloadLength() < 4) {
        const i8 first = static_cast<i8>(packet.readUInt8());
        _loginMode = analyzer->loginModeOf(static_cast<u32>(static_cast<i32>(first)));
    } else {
        const u32 code = packet.readUInt32();
        if (type == kLoginReplyType) {
            _loginMode = analyzer->loginModeOf(code);
            _loginValue = static_cast<i32>(code);
        } else {
            // A 3002 reply treats code 0 as accepted with mode and value 3, and any other code as
            // refused.
            _loginMode = code == 0 ? 3 : 0;
            _loginValue = code == 0 ? 3 : 0;
        }
    }
    // An accepted login becomes LoggedIn and Connected, and the facade is told before the first
    // receive for ordinary traffic is posted.
    if (_loginMode != 0) {
        _clientState = LoggedIn;
        setState(SessionState::Connected);
        _clientFacade->sessionConnected(*this);
        postReceive();
        return;
    }
    // A refused reply may carry 4 more bytes, which are kept as _loginDetail.
    if (packet.remains() >= 4)
        _loginDetail = packet.readUInt32();
    fail(DisconnectReason::BadHelloOrLogin);
}

void ClientSession::relayAnswer(Packet& packet)
{
    // The answer holds a result and then a value that is kept; a zero result lets the hello go
    // through the relay connection.
    const u32 result = packet.readUInt32();
    _relayValue = packet.readUInt32();
    if (result == 0) {
        // sendHello overrides this state with WaitingHelloReply when the hello is skipped.
        _clientState = SendingHello;
        sendHello();
        return;
    }
    // A nonzero result is followed by the disconnect reason. RefusedByRelay is not
    // WaitingHelloReply, so disconnected reports that reason as it stands.
    setDisconnectReason(static_cast<i32>(packet.readUInt32()));
    _clientState = RefusedByRelay;
    close(false);
}

} // namespace Tavo
