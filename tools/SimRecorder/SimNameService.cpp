/*
 * Answers name-service queries on the loop thread: onInput cuts framed queries out of a
 * connection's input, records each one and looks up its entry, all under _lock. It then builds the
 * reply that the scripted mode asks for. The setters and the query log share _lock, and _changed
 * wakes waitForQueries after each recorded query.
 */
#include "SimRecorder/SimNameService.h"

namespace Tavo::Sim {

namespace {

constexpr std::size_t kHeaderBytes = 12;

// The payload length is a u16, so a single reply announces at most 65535 bytes.
Bytes header(u16 command, u16 payloadLength)
{
    Bytes out;
    putU16(out, kKind4Magic);
    putU16(out, 0x0100);
    putU16(out, command);
    putU16(out, payloadLength);
    putU32(out, 0);
    return out;
}

// The record is 4 + 4 address bytes + 16 × 2 port bytes + 4 + 4 = 48 bytes.
Bytes record(const SimNameEntry& entry)
{
    Bytes out;
    putU32(out, 0);
    out.insert(out.end(), entry.address.begin(), entry.address.end());
    for (u16 port : entry.ports)
        putU16(out, port);
    putU32(out, entry.secondValue);
    putU32(out, entry.status);
    return out;
}

} // namespace

SimNameService::SimNameService()
    : SimServerLoop("sim names")
{
}

SimNameService::~SimNameService()
{
    // Stops the loop before the members go away, since onInput reads them on the loop thread.
    stop();
}

void SimNameService::setEntry(const std::string& name, const SimNameEntry& entry)
{
    std::lock_guard<std::mutex> guard(_lock);
    _entries[name] = entry;
}

void SimNameService::setUnknownStatus(u32 status)
{
    std::lock_guard<std::mutex> guard(_lock);
    _unknownStatus = status;
}

void SimNameService::setReply(SimNameServiceReply reply)
{
    std::lock_guard<std::mutex> guard(_lock);
    _reply = reply;
}

std::vector<SimNameQuery> SimNameService::queries() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _queries;
}

bool SimNameService::waitForQueries(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(_lock);
    return _changed.wait_for(guard, timeout, [&] { return _queries.size() >= count; });
}

void SimNameService::onInput(Connection& connection)
{
    // Handles every complete query already buffered; it stops on a dead, draining or backlogged
    // connection and leaves the rest of the input in place.
    while (!connection.dead && !connection.draining && !backlogged(connection)) {
        Bytes& in = connection.input;
        if (in.size() < kHeaderBytes)
            return;
        // The payload length sits at header offset 6, after the magic, the version and the
        // command.
        const std::size_t length = getU16(in.data() + 6);
        if (in.size() < kHeaderBytes + length)
            return;
        SimNameQuery query;
        query.command = getU16(in.data() + 4);
        // 65 means the 64 name bytes plus the flag byte. A shorter payload leaves the name empty
        // and the flag 0, so such a query looks up the empty name.
        if (length >= 65) {
            const u8* name = in.data() + kHeaderBytes;
            std::size_t n = 0;
            // The name ends at its first zero byte, or after all 64 bytes when none is zero.
            while (n < 64 && name[n] != 0)
                ++n;
            query.name.assign(reinterpret_cast<const char*>(name), n);
            query.flag = name[64];
        }
        // Drops the whole frame, header and payload, even when only part of it was parsed.
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + length));

        SimNameEntry entry;
        SimNameServiceReply mode;
        {
            std::lock_guard<std::mutex> guard(_lock);
            _queries.push_back(query);
            mode = _reply;
            auto found = _entries.find(query.name);
            if (found != _entries.end()) {
                entry = found->second;
            } else {
                // Unknown name: zero address, zero ports and second value, and the configured
                // unknown status.
                entry.address = {0, 0, 0, 0};
                entry.status = _unknownStatus;
            }
        }
        // Notifies outside the lock, so waitForQueries can see the new query at once.
        _changed.notify_all();

        const Bytes body = record(entry);
        Bytes out;
        switch (mode) {
        case SimNameServiceReply::Answer:
        case SimNameServiceReply::WrongCommand:
            // The header announces the whole 48-byte body.
            out = header(mode == SimNameServiceReply::Answer ? 1004 : 1005, static_cast<u16>(body.size()));
            putBytes(out, body);
            send(connection, out);
            break;
        case SimNameServiceReply::ShortPayload:
            out = header(1004, 10);
            // 12 header bytes, then the first 10 record bytes, and the header announces 10.
            out.insert(out.end(), body.begin(), body.begin() + 10);
            send(connection, out);
            break;
        case SimNameServiceReply::CloseMidReply:
            out = header(1004, static_cast<u16>(body.size()));
            // The header announces 48 bytes but only 20 follow, then the connection closes once
            // they are flushed.
            out.insert(out.end(), body.begin(), body.begin() + 20);
            send(connection, out);
            closeAfterFlush(connection);
            break;
        case SimNameServiceReply::Silent:
            break;
        }
    }
}

} // namespace Tavo::Sim
