#pragma once
// A simulated recorder for end-to-end tests: the server side of the hello and the login in each
// form a client uses, then status, log-info, system-log and event-log requests answered from a
// script, with faults injected on demand. Every received packet is recorded for assertions.
//
// Log pages: u32 first (index of the page's first record), u32 count, then 40-byte system-log
// records {u32 time, u32 type, 32 text bytes} or 37-byte event-log records {u32 time, u8 type,
// 32 text bytes}. Identities whose log format reads one header value (type 4 models 1-4, and type
// 7 model 1 for the system log) get u32 count, u32 0 instead.
#include "SimRecorder/SimHelloArchive.h"
#include "SimRecorder/SimServerLoop.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <optional>
#include <set>

namespace Tavo::Sim {

enum class SimHelloReply {
    // Packet 20 (kind 2): magic, type, model, version text, archive.
    Current20,
    // Packet 25 (kind 2) with flag 1: magic, type, model, version text, u8 1, u32 0, archive.
    Current25,
    // Packet 23 (empty), then the client's 24 (u32 protocol number), then 25 with flag 1.
    VersionExchange,
    // Packet 10 (kind 1): 8 zero bytes, magic, type, model, version text, 2 zero bytes, archive.
    Legacy10,
    // Refusals: packet 9 (empty); 25 with type -1 and flag 0; 20 with type -1.
    Refuse9,
    Refuse25,
    RefuseNegativeType,
    // No answer at all.
    Silent,
};

enum class SimLoginReply {
    // Packet 3 {code 3, 0}: logged in with mode 3.
    Accept,
    // Packet 3 {code 1, 0}: logged in with mode 2.
    AcceptMode2,
    // Packet 3002 {0}: logged in with mode 3.
    Accept3002,
    // Packet 3 {code 0, detail}: refused.
    Refuse,
    // Packet 3002 {7}: refused.
    Refuse3002,
};

enum class SimFaultKind {
    None,
    // On receipt of the trigger packet, instead of answering it: a FIN, an RST, or silence for
    // the rest of the connection (input read and dropped).
    Close,
    Reset,
    Stall,
    // The next log page announces more records than it holds (extraCount more).
    OvercountPage,
    // The next reply is replaced by a kind-2 header of its type announcing announcedLength
    // payload bytes, and nothing behind it.
    HugeLength,
    // The next reply is replaced by 32 bytes that frame as a kind-1 header announcing more than
    // the largest payload.
    Garbage,
};

struct SimFault {
    SimFaultKind kind = SimFaultKind::None;
    // Received packets are counted per connection from 1 (the hello is 1 when the client sends
    // one); the fault fires on packet afterPacket or the first fitting one after it.
    u32 afterPacket = 1;
    // Fire on one connection only, then disarm; otherwise on every connection from its packet
    // afterPacket on.
    bool once = true;
    u32 extraCount = 5;
    u32 announcedLength = kMaxPayload + 1;
};

struct SimSystemLogRecord {
    u32 time = 0; // device-packed
    u32 type = 0; // the application files it as log id 10000 + type
    std::string text; // at most 32 bytes go on the wire
};

struct SimEventLogRecord {
    u32 time = 0;
    u8 type = 0;
    std::string text;
};

// The client's hello as received.
struct SimHello {
    int connection = 0;
    // 16 bytes: the standard form; 26 bytes: the alternate form.
    bool alternate = false;
    u32 type = 0;
    u32 protocolNumber = 0;
    std::string version;
};

// The client's login as received (test peer only: the password is kept for assertions).
struct SimLogin {
    int connection = 0;
    u16 packetType = 0; // 0 legacy, 1 current
    u8 headerKind = 0;
    std::string user;
    // Packet 0: the unscrambled ten bytes; packet 1: the 64-byte field up to its first zero.
    std::string password;
    bool accepted = false;
};

// Thread-safe: every public operation may be called from any thread while the sessions run on
// the peer's loop thread. guarded by _lock: the script (_identity to _fault) and the records
// (_packets to _closed). Script changes apply from the next packet handled.
class SimRecorder : public SimServerLoop {
public:
    SimRecorder();
    ~SimRecorder() override;

    // Script.
    void setIdentity(const SimIdentity& identity);
    void setHelloReply(SimHelloReply reply);
    // False: the client sends no hello (skip-hello option), so the recorder speaks first.
    void setExpectHello(bool expect);
    // An empty user accepts any credentials; otherwise user and password must match (for the
    // hashed login the client's field must hold the SHA-256 hex form of password), else the
    // login is refused as by SimLoginReply::Refuse.
    void setCredentials(const std::string& user, const std::string& password);
    void setLoginReply(SimLoginReply reply, std::optional<u32> refuseDetail = std::nullopt);
    void setPageSize(u32 records);
    void setSystemLog(std::vector<SimSystemLogRecord> records);
    void setEventLog(std::vector<SimEventLogRecord> records);
    // First-page requests select records inside [from, to] (0 and 0xFFFFFFFF leave a side open)
    // and, for the event log, of the requested types. Off: every record.
    void setApplyFilters(bool apply);
    // Payload of the status replies (101, and 63 to the status request 62). Default: 424 zero
    // bytes, long enough for every legacy status layout.
    void setStatusPayload(Bytes payload);
    void setLogInfoPayload(Bytes payload);
    void setFault(const SimFault& fault);

    // Records.
    std::vector<SimPacket> receivedPackets() const;
    std::vector<SimPacket> receivedPackets(u16 type) const;
    std::vector<SimHello> hellos() const;
    std::vector<SimLogin> logins() const;
    int connectionsAccepted() const;
    int connectionsClosed() const;
    // Wait on the records (never on time): true once the condition holds, false at the deadline.
    bool waitForPackets(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForPacketsOfType(u16 type, std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForClosed(int count, std::chrono::milliseconds timeout) const;
    bool waitForAccepted(int count, std::chrono::milliseconds timeout) const;

    // Closes every open connection now (with reset: RST) from the loop thread.
    void dropConnections(bool reset);
    // Writes bytes as they are (whole packets made by the test) to every open connection, from
    // the loop thread, after what is queued already.
    void inject(const Bytes& bytes);
    // True once every injection asked for so far has been queued on the connections: any reply
    // the recorder makes after that follows the injected bytes on the wire.
    bool waitForInjections(std::chrono::milliseconds timeout) const;
    // Stops (or resumes) reading every open connection: what the client sends piles up in the
    // kernel and then in the client's own queue.
    void pauseReading(bool paused);

protected:
    void onAccepted(Connection& connection) override;
    void onInput(Connection& connection) override;
    void onClosed(Connection& connection) override;

private:
    enum class Phase { WaitHello, WaitVersion, WaitLogin, Ready, Stalled };
    struct LogCursor {
        std::vector<std::size_t> selection;
        std::size_t start = 0;
        bool started = false;
    };
    struct Session {
        Phase phase = Phase::WaitHello;
        u32 received = 0;
        SimFaultKind pendingReplacement = SimFaultKind::None;
        bool overcountNext = false;
        // The fault that fired on this connection, for its parameters.
        SimFault fault;
        LogCursor systemLog;
        LogCursor eventLog;
    };

    void handle(Connection& connection, Session& session, SimPacket& packet);
    void sendHelloReply(Connection& connection, Session& session);
    void handleLogin(Connection& connection, Session& session, const SimPacket& packet);
    void handleRequest(Connection& connection, Session& session, const SimPacket& packet);
    Bytes logPage(Session& session, const SimPacket& packet, bool eventLog);
    void reply(Connection& connection, Session& session, u8 kind, u16 type, const Bytes& payload);

    mutable std::mutex _lock;
    mutable std::condition_variable _changed;
    SimIdentity _identity;
    SimHelloReply _helloReply = SimHelloReply::Current20;
    bool _expectHello = true;
    std::string _user;
    std::string _password;
    SimLoginReply _loginReply = SimLoginReply::Accept;
    std::optional<u32> _refuseDetail;
    u32 _pageSize = 10;
    std::vector<SimSystemLogRecord> _systemLog;
    std::vector<SimEventLogRecord> _eventLog;
    bool _applyFilters = true;
    Bytes _statusPayload;
    Bytes _logInfoPayload;
    SimFault _fault;
    std::vector<SimPacket> _packets;
    std::vector<SimHello> _hellos;
    std::vector<SimLogin> _logins;
    int _accepted = 0;
    int _closed = 0;
    std::size_t _injectionsAsked = 0;
    std::size_t _injectionsQueued = 0;

    // Loop thread only.
    std::map<int, Session> _sessions;
};

} // namespace Tavo::Sim
