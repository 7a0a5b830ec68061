#pragma once
// The facade of outgoing connections: one client session per channel; connect finds a free
// channel, gives the connection a fresh handle and starts the session.
#include "Quarn/Ostrel/CommonFacade.h"

#include <memory>
#include <vector>

namespace Tavo {

class ClientSession;
class ClientSessionAnalyzer;
class ConfigurationModifyResult;
class ConfigurationSet;
class ZelDeviceControlResult;
class ZelFrame;
class ZelUPnPPortInquiry;
class ZelUPnPPortSet;

// Thread-safe as CommonFacade: connect and the senders from any thread; open and close from the
// owner's thread, never from the dispatcher's. A subclass closes the facade in its destructor.
class ClientFacade : public CommonFacade {
public:
    ClientFacade(i32 maxChannels, Dispatcher* dispatcher, i32 idleTimeout);
    ~ClientFacade() override;

    virtual ClientSession* createSession();
    // A session has logged in.
    virtual void onSessionConnected(i32 handle, i32 userData) = 0;
    // Creates the sessions and starts the dispatcher; false when it would not start.
    virtual bool open();
    virtual ClientSessionAnalyzer* packetAnalyzerForProductInfo(const ZelProductInfo* productInfo);
    virtual ClientSessionAnalyzer* packetAnalyzerForVersion(const VersionInfo& version);
    // A short-lived analyzer that answers a peer's protocol-version query; none refuses it.
    virtual std::unique_ptr<ClientSessionAnalyzer> createProtocolVersionAnalyzer();
    virtual void sessionConnected(ClientSession& session);

    // Replies the client analyzer decodes; each does nothing here. The objects live for the call.
    virtual void onReceive129(i32 handle);
    virtual void onReceive134(i32 handle, const u32 (&values)[3]);
    virtual void onReceiveConfiguration(i32 handle, ConfigurationSet& set);
    virtual void onReceiveConfigurationModifyResult(i32 handle, ConfigurationModifyResult& result);
    virtual void onUpgradeState(i32 handle, u32 state, u32 value);
    virtual void onResponseFileList(
        i32 handle, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* bytes);
    virtual void onReceiveFile(i32 handle, const ZelString& name, u32 length, const u8* bytes, bool flag,
        u32 length2, const u8* bytes2);
    virtual void onFileError(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    virtual void onReceiveFileAck(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    virtual void onResponseDeleteFileResult(
        i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    // rest: the packet at the bytes after a and b, or null when none remain.
    virtual void onReceive253(i32 handle, u32 a, u8 b, Packet* rest);
    virtual void onReceive255(i32 handle, u32 a, u8 b);
    virtual void onReceive257(i32 handle, u8 value);
    virtual void onReceive265(i32 handle, u32 value);
    virtual void onReceiveFrame(i32 handle, ZelFrame& frame);
    virtual void onReceiveDeviceControlResult(i32 handle, ZelDeviceControlResult& result);
    virtual void onReceive321(i32 handle, u8 value, const std::vector<ZelUPnPPortSet>& portSets,
        const std::vector<ZelUPnPPortInquiry>& inquiries);

    // The address a connect for info goes to: a host name is looked up (which may take seconds),
    // so a caller that holds a lock of its own resolves first and passes the address in.
    static SocketAddress resolveAddress(const ConnectInfo& info);
    // The new session's handle; -1 when no channel, context or client channel is free. The first
    // form resolves the address before it takes any lock.
    i32 connect(const ConnectInfo& info, i32 userData);
    i32 connect(const ConnectInfo& info, const SocketAddress& address, i32 userData);
    // As connect, on the given channel (a reserved one); -1 also when it is still in use.
    i32 connectOnChannel(const ConnectInfo& info, i32 channel, i32 userData);
    i32 connectOnChannel(const ConnectInfo& info, const SocketAddress& address, i32 channel, i32 userData);

    void close() override;
    CommonSession* sessionAt(i32 channel) override;

    void sendRequestFileList(i32 handle, const ZelString& name, u32 length, const u8* bytes);
    void sendRequestFile(i32 handle, const ZelString& name, u32 length, const u8* bytes);
    void sendFile(i32 handle, const ZelString& name, u32 length, const u8* bytes, bool flag, u32 length2,
        const u8* bytes2);
    void sendFileError(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    void sendReceiveFileAck(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes);
    void sendRequestDeleteFile(i32 handle, const ZelString& name, u32 length, const u8* bytes);

protected:
    // One session per channel, once.
    void createSessions();

private:
    // Binds a context and starts the session on channel. Caller holds _mutex.
    bool startOnChannel(i32 channel, const ConnectInfo& info, const SocketAddress& address, i32 userData);
    i32 connectAt(i32 channel, const ConnectInfo& info, const SocketAddress& address, i32 userData);

    // Created by open, deleted by close; the dispatcher is stopped first.
    std::vector<std::unique_ptr<ClientSession>> _sessions;
};

} // namespace Tavo
