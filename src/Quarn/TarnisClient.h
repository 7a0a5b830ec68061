#pragma once
// The connection side of the device name-service client: one short-lived TCP connection per
// query to the configured server, every wait bounded by the select timeout.
// Threads: one thread runs a client's queries; only the cancel flag is set from another.
#include "Quarn/Ipv4Octets.h"
#include "Quarn/SocketAddress.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace Tavo {

class TarnisClient {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr u16 DefaultPort = 10088;
    static constexpr u32 SendBufferSize = 65536;
    static constexpr u32 HeaderSize = 12;
    // A header and the longest payload its u16 length can announce.
    static constexpr u32 ReceiveBufferSize = HeaderSize + 65535;
    static constexpr u32 DefaultSelectTimeoutMs = 10000;

    TarnisClient();
    TarnisClient(const TarnisClient&) = delete;
    TarnisClient& operator=(const TarnisClient&) = delete;
    virtual ~TarnisClient();

    // serverName: dotted text, kept as it is, or a host name that is looked up now (a failed
    // lookup leaves an address that no query can reach). The octets are only stored.
    bool setServer(const char* serverName, u16 port, const Ipv4Octets& octets);
    const SocketAddress& serverAddress() const { return _server; }
    const Ipv4Octets& serverOctets() const { return _octets; }

    // The limit of each wait (connect, request, reply), in milliseconds.
    void setSelectTimeout(u32 milliseconds) { _selectTimeoutMs = milliseconds; }
    u32 selectTimeout() const { return _selectTimeoutMs; }
    // A flag that, once true, makes any wait of a query give up within a tenth of a second.
    void setCancelFlag(const std::atomic<bool>* flag) { _cancel = flag; }

    // Why the last query failed, for diagnostics; empty after success. Never shown to the user.
    const std::string& failureText() const { return _failure; }

    // The poll time-out for one wait step with leftMs to the deadline: never negative (an
    // endless wait), at most what poll takes; cancellable waits step in tenths of a second.
    static int pollSliceMs(i64 leftMs, bool cancellable);

protected:
    // Connects to the server (nothing to do when connected); false, socket closed, when that
    // fails or takes longer than the select timeout.
    bool initializeConfigureSocket();
    // The socket becomes writable (readable) within the select timeout.
    bool waitWritable();
    bool waitReadable();
    // Waits until the socket shows one of events or the deadline passes: 1 ready, 0 timed out,
    // -1 cancelled.
    int waitUntil(short events, Clock::time_point deadline);
    void close();
    void setFailure(const char* text) { _failure = text; }
    bool isCancelled() const { return _cancel != nullptr && _cancel->load(); }

    i32 _socket = -1;
    SocketAddress _server;
    Ipv4Octets _octets;
    std::unique_ptr<u8[]> _sendBuffer;
    std::unique_ptr<u8[]> _receiveBuffer;
    u32 _selectTimeoutMs = DefaultSelectTimeoutMs;
    const std::atomic<bool>* _cancel = nullptr;
    std::string _failure;
};

} // namespace Tavo
