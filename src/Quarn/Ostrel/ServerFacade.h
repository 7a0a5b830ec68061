#pragma once
// The facade of incoming connections: one server session per channel; it listens on a port,
// accepts peers into free channels and decides their logins through overridable checks.
#include "Quarn/Ostrel/CommonFacade.h"
#include "Quarn/Wendle/Acceptor.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Tavo {

class ConfigurationCategory;
class ConfigurationSet;
class ServerSession;
class ServerSessionAnalyzer;
class SessionContext;
class ZelDeviceControl;
class ZelUPnPPortInquiry;

// Thread-safe as CommonFacade: start and close from the owner's thread (never the dispatcher's);
// the acceptor operations and the session callbacks on the dispatcher thread; the senders from
// any thread. A subclass closes the facade in its destructor; destroying the facade closes it.
class ServerFacade : public CommonFacade, public Acceptor {
public:
    ServerFacade(i32 maxChannels, i32 port, Dispatcher* dispatcher, i32 idleTimeout);
    ~ServerFacade() override;

    virtual ServerSession* createSession();
    // A peer has logged in.
    virtual void onSessionConnected(i32 handle) = 0;
    // Login results: 0 refused, -1 answered later, 2 or 3 accepted.
    virtual i32 checkLoginWithValue(i32 handle, LoginCredentials& credentials, i32& value);
    virtual i32 checkLogin(i32 handle, LoginCredentials& credentials);
    // Listens on port (0: any free port) at bindAddress (network order, 0: every interface) and
    // starts the dispatcher. False, with nothing left running, when either fails.
    virtual bool start(i32 port, i32 securityMode, u32 bindAddress);
    virtual ServerSessionAnalyzer* packetAnalyzer() = 0;
    virtual const ZelProductInfo* ownProductInfo() = 0;
    virtual const ServerNetworkInfo* serverNetworkInfo() = 0;
    virtual const ZelRemoteStatus* helloRemoteStatus(i32 value);
    virtual void sessionConnected(ServerSession& session);

    // Requests the server analyzer decodes; each does nothing (or answers false) here.
    virtual void onReceive133(i32 handle);
    virtual void onReceive128(i32 handle, const u32 (&values)[3]);
    virtual void onConfigurationRequest(i32 handle, ConfigurationCategory& category);
    virtual void onConfigurationChange(i32 handle, ConfigurationSet& set);
    // The 48-byte upgrade header as it came.
    virtual void onUpgradeStartLegacy(i32 handle, const u8 (&header)[48]);
    virtual void onUpgradeStart(i32 handle, const u32 (&values)[12]);
    virtual bool onUpgradeBlock(i32 handle, u32 offset, u32 length, u8 last, const u8* bytes);
    virtual bool onUpgradeEnd(i32 handle);
    virtual bool acceptsUpgradeEnd();
    virtual void onRequestFileList(i32 handle, const ZelString& name, u32 length, const u8* bytes);
    virtual void onRequestFile(i32 handle, const ZelString& name, u32 length, const u8* bytes);
    virtual void onReceiveFile(i32 handle, const ZelString& name, u32 length, const u8* bytes, bool flag,
        u32 length2, const u8* bytes2);
    virtual void onFileError(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    virtual void onReceiveFileAck(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    virtual void onRequestDeleteFile(i32 handle, const ZelString& name, u32 length, const u8* bytes);
    virtual void onReceive252(i32 handle, u32 value);
    virtual void onReceive254(i32 handle, u32 value);
    virtual void onReceive256(i32 handle);
    // 64 bytes, u32, 64 bytes, u32, u32 as they came.
    virtual void onReceive264(i32 handle, const u8 (&record)[148]);
    virtual void onReceive26(i32 handle, u8 value);
    virtual void onDeviceControl(i32 handle, ZelDeviceControl& control);
    virtual void onUPnPPortInquiry(i32 handle, u8 value, const std::vector<ZelUPnPPortInquiry>& inquiries);

    i32 checkSessionLogin(ServerSession& session, LoginCredentials& credentials);
    i32 checkSessionLoginWithValue(ServerSession& session, LoginCredentials& credentials, i32& value);

    // Acceptor
    void setContext(SessionContext* context) override;
    void acceptCompleted(SocketChannel* channel) override;
    void acceptFailed(i32 descriptor) override;

    CommonSession* sessionAt(i32 channel) override;
    void close() override;
    bool sessionClosed(CommonSession& session, i32 reason) override;

    void sendResponseFileList(
        i32 handle, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* bytes);
    void sendFile(i32 handle, const ZelString& name, u32 length, const u8* bytes, bool flag, u32 length2,
        const u8* bytes2);
    void sendFileError(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    void sendReceiveFileAck(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    void sendResponseDeleteFileResult(
        i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);

    i32 port() const { return _port; }
    // The port the listener is bound to (the one chosen by the system for port 0); 0 when none.
    u16 listeningPort() const;
    i32 release() const { return _release.load(); }
    i32 loginReplyValue() const { return _loginReplyValue.load(); }

protected:
    // One session per channel, once.
    void createSessions();
    // Nothing in the system sets these; tests and derived servers do.
    void setRelease(i32 release) { _release = release; }
    void setLoginReplyValue(i32 value) { _loginReplyValue = value; }

private:
    void armAccept();

    i32 _port;
    // Created by start, deleted by close; the dispatcher is stopped first.
    std::vector<std::unique_ptr<ServerSession>> _sessions;
    std::atomic<i32> _release {0};
    std::atomic<i32> _loginReplyValue {0};
    std::atomic<SessionContext*> _listenerContext {nullptr};
};

} // namespace Tavo
