/*
 * Runs the server side of the framework: start creates one ServerSession per channel, has the
 * dispatcher listen with this facade as acceptor, and arms the first accept. Each acceptCompleted
 * reserves a free channel and a handle under _mutex, hands the socket to the dispatcher bound to
 * that channel's session, and re-arms the accept; a refused peer is closed and the accept re-armed
 * as well. Sessions report back through sessionConnected, the login checks and sessionClosed,
 * which also re-arms the accept. The receive hooks are empty defaults, and the senders build their
 * packets with the server analyzer through sendBuilt.
 */
#include "Quarn/Ostrel/ServerFacade.h"

#include "Quarn/Ostrel/ServerSession.h"
#include "Quarn/Ostrel/ServerSessionAnalyzer.h"
#include "Quarn/ServerSocketChannel.h"
#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/SocketException.h"
#include "Quarn/Wendle/Dispatcher.h"
#include "Quarn/Wendle/SessionContext.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelMutexGuard.h"

namespace Tavo {

ServerFacade::ServerFacade(i32 maxChannels, i32 port, Dispatcher* dispatcher, i32 idleTimeout)
    : CommonFacade(maxChannels, dispatcher, idleTimeout)
    , _port(port)
{
}

ServerFacade::~ServerFacade()
{
    // Called qualified, so ServerFacade's close runs here whatever a subclass overrides, stopping
    // the dispatcher before the sessions are deleted.
    ServerFacade::close();
}

ServerSession* ServerFacade::createSession()
{
    // Called once per channel by createSessions; a subclass can return its own session type.
    return new ServerSession(this);
}

i32 ServerFacade::checkLoginWithValue(i32, LoginCredentials&, i32&)
{
    // Default result 0, the refusal; value is left as the caller set it.
    return 0;
}

i32 ServerFacade::checkLogin(i32, LoginCredentials&)
{
    // Default result 0: every login is refused until a subclass overrides this.
    return 0;
}

const ZelRemoteStatus* ServerFacade::helloRemoteStatus(i32)
{
    // No remote status by default; helloAccepted passes this null on to the hello-reply builders.
    return nullptr;
}

void ServerFacade::createSessions()
{
    // An existing set is kept; only close or a failed start empties it, so a start after either
    // builds a fresh set.
    if (!_sessions.empty())
        return;
    // Index i is the channel number: sessionAt and acceptCompleted index _sessions by channel.
    for (i32 i = 0; i < _maxChannels; ++i)
        _sessions.emplace_back(createSession());
}

void ServerFacade::onReceive133(i32) { }

void ServerFacade::onReceive128(i32, const u32 (&)[3]) { }

void ServerFacade::onConfigurationRequest(i32, ConfigurationCategory&) { }

void ServerFacade::onConfigurationChange(i32, ConfigurationSet&) { }

void ServerFacade::onUpgradeStartLegacy(i32, const u8 (&)[48]) { }

void ServerFacade::onUpgradeStart(i32, const u32 (&)[12]) { }

bool ServerFacade::onUpgradeBlock(i32, u32, u32, u8, const u8*)
{
    return false;
}

bool ServerFacade::onUpgradeEnd(i32)
{
    return false;
}

bool ServerFacade::acceptsUpgradeEnd()
{
    return false;
}

void ServerFacade::onRequestFileList(i32, const ZelString&, u32, const u8*) { }

void ServerFacade::onRequestFile(i32, const ZelString&, u32, const u8*) { }

void ServerFacade::onReceiveFile(i32, const ZelString&, u32, const u8*, bool, u32, const u8*) { }

void ServerFacade::onFileError(i32, const ZelString&, i32, u32, const u8*) { }

void ServerFacade::onReceiveFileAck(i32, const ZelString&, i32, u32, const u8*) { }

void ServerFacade::onRequestDeleteFile(i32, const ZelString&, u32, const u8*) { }

void ServerFacade::onReceive252(i32, u32) { }

void ServerFacade::onReceive254(i32, u32) { }

void ServerFacade::onReceive256(i32) { }

void ServerFacade::onReceive264(i32, const u8 (&)[148]) { }

void ServerFacade::onReceive26(i32, u8) { }

void ServerFacade::onDeviceControl(i32, ZelDeviceControl&) { }

void ServerFacade::onUPnPPortInquiry(i32, u8, const std::vector<ZelUPnPPortInquiry>&) { }

bool ServerFacade::start(i32 port, i32 securityMode, u32 bindAddress)
{
    // Without a dispatcher nothing is built and false is returned.
    if (_dispatcher == nullptr)
        return false;
    createSessions();
    // Every session gets the same security mode; ServerSession::sendComplete starts a handshake
    // after the hello reply when it is nonzero.
    for (auto& session : _sessions)
        session->setSecurityMode(securityMode);
    _port = port;
    // The u16 cast keeps only the low 16 bits of port, e.g. 70000 becomes 4464.
    if (!_dispatcher->listen(this, static_cast<u16>(port), bindAddress) || !_dispatcher->start()) {
        // A port in use: nothing stays half started.
        _dispatcher->stop();
        _sessions.clear();
        _listenerContext = nullptr;
        return false;
    }
    // The first accept; every later one is armed by the acceptor callbacks and sessionClosed.
    armAccept();
    return true;
}

u16 ServerFacade::listeningPort() const
{
    // Loaded once, so the null test and the use see the same pointer even if close clears it
    // meanwhile.
    SessionContext* listener = _listenerContext.load();
    ServerSocketChannel* channel = listener != nullptr ? listener->serverChannel() : nullptr;
    // localAddress reports the bound port, so after start with port 0 this returns the port the
    // system picked.
    return channel != nullptr ? channel->localAddress().port() : 0;
}

void ServerFacade::armAccept()
{
    // Nothing to arm before setContext or after close has cleared the listener.
    if (SessionContext* listener = _listenerContext.load())
        listener->accept();
}

void ServerFacade::sessionConnected(ServerSession& session)
{
    const i32 handle = handleOf(session);
    // When handleOf finds no handle for the session, the subclass is not told of the connection.
    if (handle != ChannelHandleMap::INVALID_HANDLE)
        onSessionConnected(handle);
}

i32 ServerFacade::checkSessionLogin(ServerSession& session, LoginCredentials& credentials)
{
    // The handle is passed on as handleOf gives it, INVALID_HANDLE included.
    return checkLogin(handleOf(session), credentials);
}

i32 ServerFacade::checkSessionLoginWithValue(
    ServerSession& session, LoginCredentials& credentials, i32& value)
{
    return checkLoginWithValue(handleOf(session), credentials, value);
}

void ServerFacade::setContext(SessionContext* context)
{
    // Atomic: listeningPort may read it from a thread other than the dispatcher's.
    _listenerContext = context;
}

void ServerFacade::acceptCompleted(SocketChannel* channel)
{
    // Stays -1 when the connection limit is reached or no free channel is found.
    i32 freeChannel = -1;
    {
        // Count check, channel choice and handle reservation happen under one hold of _mutex, so
        // the handle is in the map before the session is registered.
        ZelMutexGuard guard(&_mutex);
        if (connectionCount() < _maxChannels)
            freeChannel = findFreeChannel();
        if (freeChannel >= 0)
            _handleMap.add(freeChannel, allocateHandle());
    }
    if (freeChannel < 0) {
        // Every channel busy: the peer is closed at once through its channel.
        channel->close(false);
        armAccept();
        return;
    }
    // Sessions were created by start, one per channel, so a channel from findFreeChannel indexes
    // this vector.
    ServerSession* session = _sessions[static_cast<std::size_t>(freeChannel)].get();
    // On failure the reserved handle is given back before the socket is closed, so the channel is
    // free again for the next accept.
    if (_dispatcher == nullptr
        || !_dispatcher->registerAccepted(session, channel, static_cast<u32>(_idleTimeout))) {
        {
            ZelMutexGuard guard(&_mutex);
            _handleMap.remove(freeChannel);
        }
        channel->close(false);
        armAccept();
        return;
    }
    // Bound only after registration succeeded, so a failed registration leaves the session
    // unchanged.
    session->setChannel(freeChannel);
    ZelASSERT(connectionCount() <= _maxChannels, "current connection count must lesser than max channels");
    armAccept();
}

void ServerFacade::acceptFailed(i32 descriptor)
{
    try {
        // A failed accept leaves a bare descriptor; close errors are ignored so the accept is
        // always re-armed.
        SocketApiWrapper::closeSocket(descriptor);
    } catch (const SocketException&) {
    }
    armAccept();
}

CommonSession* ServerFacade::sessionAt(i32 channel)
{
    // Out-of-range channels, including any after close has emptied _sessions, give null.
    if (channel < 0 || static_cast<std::size_t>(channel) >= _sessions.size())
        return nullptr;
    return _sessions[static_cast<std::size_t>(channel)].get();
}

void ServerFacade::close()
{
    // The dispatcher is stopped before the sessions are deleted, so no callback reaches a deleted
    // session.
    if (_dispatcher != nullptr)
        _dispatcher->stop();
    _sessions.clear();
    _listenerContext = nullptr;
    // Release and login-reply value return to 0, so a later start needs them set again.
    _release = 0;
    _loginReplyValue = 0;
    CommonFacade::close();
}

bool ServerFacade::sessionClosed(CommonSession& session, i32 reason)
{
    const bool known = CommonFacade::sessionClosed(session, reason);
    // Re-armed after every close, whether or not the base class knew the session.
    armAccept();
    return known;
}

void ServerFacade::sendResponseFileList(
    i32 handle, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* bytes)
{
    // Each sender builds with the server analyzer through sendBuilt on the main queue; the text
    // names the operation in any failure sendBuilt reports.
    sendBuilt<ServerSessionAnalyzer>(
        handle, u"ServerFacade::sendResponseFileList", kMainQueue, [&](ServerSessionAnalyzer& a, Packet& p) {
            return a.buildResponseFileList(p, name, list, length, bytes);
        });
}

void ServerFacade::sendFile(
    i32 handle, const ZelString& name, u32 length, const u8* bytes, bool flag, u32 length2, const u8* bytes2)
{
    sendBuilt<ServerSessionAnalyzer>(
        handle, u"ServerFacade::sendFile", kMainQueue, [&](ServerSessionAnalyzer& a, Packet& p) {
            return a.buildFile(p, name, length, bytes, flag, length2, bytes2);
        });
}

void ServerFacade::sendFileError(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    sendBuilt<ServerSessionAnalyzer>(handle, u"ServerFacade::sendFileError", kMainQueue,
        [&](ServerSessionAnalyzer& a, Packet& p) { return a.buildFileError(p, name, code, length, bytes); });
}

void ServerFacade::sendReceiveFileAck(
    i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    sendBuilt<ServerSessionAnalyzer>(
        handle, u"ServerFacade::sendReceiveFileAck", kMainQueue, [&](ServerSessionAnalyzer& a, Packet& p) {
            return a.buildReceiveFileAck(p, name, code, length, bytes);
        });
}

void ServerFacade::sendResponseDeleteFileResult(
    i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    sendBuilt<ServerSessionAnalyzer>(handle, u"ServerFacade::sendResponseDeleteFileResult", kMainQueue,
        [&](ServerSessionAnalyzer& a, Packet& p) {
            return a.buildResponseDeleteFileResult(p, name, code, length, bytes);
        });
}

} // namespace Tavo
