#pragma once
// A simulated device name service: answers the 12-byte-header query (u16 0xA412, u16 0x0100,
// u16 command, u16 payload length, u32 0; request 1003 or 1034 with a 64-byte name and a flag
// byte) with reply 1004 and its 48-byte record, or with a scripted failure.
#include "SimRecorder/SimServerLoop.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <map>

namespace Tavo::Sim {

// One registered name: the 48-byte reply record is u32 0, the address bytes in network order,
// 16 u16 ports, the second value, the status.
struct SimNameEntry {
    std::array<u8, 4> address {127, 0, 0, 1};
    // The client uses the first two: admin port, watch port.
    std::array<u16, 16> ports {};
    u32 secondValue = 0;
    u32 status = 0;
};

enum class SimNameServiceReply {
    // 1004 with the record of the name (an unknown name: zero address and the unknown status).
    Answer,
    // The same record under command 1005.
    WrongCommand,
    // 1004 announcing and carrying only the first 10 bytes of the record.
    ShortPayload,
    // The 12-byte header and 20 of the 48 payload bytes, then a FIN.
    CloseMidReply,
    // Reads the query and never answers.
    Silent,
};

struct SimNameQuery {
    u16 command = 0;
    std::string name;
    u8 flag = 0;
};

// Thread-safe: every public operation from any thread; queries are answered on the loop thread.
// guarded by _lock: _entries, _unknownStatus, _reply, _queries.
class SimNameService : public SimServerLoop {
public:
    SimNameService();
    ~SimNameService() override;

    void setEntry(const std::string& name, const SimNameEntry& entry);
    // Status of the reply for a name without entry (default 3).
    void setUnknownStatus(u32 status);
    void setReply(SimNameServiceReply reply);

    std::vector<SimNameQuery> queries() const;
    bool waitForQueries(std::size_t count, std::chrono::milliseconds timeout) const;

protected:
    void onInput(Connection& connection) override;

private:
    mutable std::mutex _lock;
    mutable std::condition_variable _changed;
    std::map<std::string, SimNameEntry> _entries;
    u32 _unknownStatus = 3;
    SimNameServiceReply _reply = SimNameServiceReply::Answer;
    std::vector<SimNameQuery> _queries;
};

} // namespace Tavo::Sim
