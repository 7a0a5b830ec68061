/*
 * Simulates a recorder on SimServerLoop. Each connection gets a Session in _sessions keyed by
 * connection id, which the loop callbacks use without _lock. onInput frames packets with
 * takePacket, and handle logs each one, applies any scripted fault, then acts on the session's
 * phase. A hello moves the session to WaitLogin, or through WaitVersion first; a login moves it to
 * Ready or Stalled, and Stalled discards all later input. Configuration and every log sit under
 * _lock, with _changed waking the waiters. Control calls are posted to the loop thread, and every
 * reply passes through reply(), where a pending fault can replace it.
 */
#include "SimRecorder/SimRecorder.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelSystemUtils.h"

#include <algorithm>

namespace Tavo::Sim {

namespace {

// Longest legacy status layout read by a client: the 32-channel one ends at byte 423.
constexpr std::size_t kDefaultStatusBytes = 424;

// putFixedText cuts or zero-pads the text to exactly 4 bytes.
Bytes versionBytes(const std::string& text)
{
    Bytes out;
    putFixedText(out, text, 4);
    return out;
}

// Stops at the first zero byte or at width, so a field filled to the brim needs no terminator.
std::string fieldText(const u8* field, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// Zero and all-ones both mean the bound is open.
bool openBound(u32 value)
{
    return value == 0 || value == 0xFFFFFFFFu;
}

// The event types of an event-log request: a UINT16 array under item 1 of the archive behind
// the 20 fixed bytes. Unreadable or absent: no type filter.
std::set<u16> requestedTypes(const Bytes& payload)
{
    std::set<u16> types;
    // Only the 20 fixed bytes arrived, so there is no archive and no type filter.
    if (payload.size() <= 20)
        return types;
    // The archive stands at packet position 8 + 20 and links by absolute positions: read it
    // there.
    constexpr u32 kAt = kKind2Header + 20;
    // Puts kAt zero bytes in front, so the archive's absolute positions point inside copy:
    // payload[20] lands at copy[kAt].
    Bytes copy(kAt, 0);
    copy.insert(copy.end(), payload.begin() + 20, payload.end());
    try {
        ZelMemoryStream stream(copy.data(), static_cast<u32>(copy.size()), static_cast<u32>(copy.size()));
        stream.seek(kAt);
        ZelArchive archive;
        archive.attach(stream, false);
        const u32 count = archive.readArrayCount(1);
        // A zero count, or one larger than the buffer, means no filter; this also bounds the
        // vector allocated below.
        if (count == 0 || count > copy.size())
            return types;
        std::vector<u16> values(count);
        // Only a successful read fills the set.
        if (archive.readUInt16Array(1, values.data(), 0, 0))
            types.insert(values.begin(), values.end());
    } catch (...) {
        // Any exception from the stream or archive leaves no filter.
        types.clear();
    }
    return types;
}

// The log-format kind of an announced identity; -1 for the identities without one.
int logFormatKind(i32 type, i32 model)
{
    switch (type) {
    case 4: {
        static const int kinds[] = {3, 12, 11, 10};
        // For example, type 4 with model 2 gives kinds[1] = 12, and model 5 gives -1.
        return model >= 1 && model <= 4 ? kinds[model - 1] : -1;
    }
    case 7:
        switch (model) {
        case 1:
            return 4;
        case 3:
        case 4:
            return 0;
        case 5:
        case 6:
            return 1;
        case 7:
        case 8:
            return 2;
        case 10:
        case 11:
            return 5;
        case 12:
        case 13:
            return 6;
        case 14:
        case 15:
            return 7;
        case 16:
        case 17:
            return 8;
        default:
            return -1;
        }
    case 8:
        return model == 1 ? 9 : -1;
    case 9: {
        static const int kinds[] = {18, 19, 20, 23};
        return model >= 1 && model <= 4 ? kinds[model - 1] : -1;
    }
    default:
        return -1;
    }
}

// These kinds read only a record count from the first four header bytes (kind 4 only for the
// system log).
bool oneValueHeader(int kind, bool eventLog)
{
    // For example, kind 12 gives true for both logs, while kind 4 gives true only when eventLog is
    // false.
    return kind == 3 || kind == 10 || kind == 11 || kind == 12 || (kind == 4 && !eventLog);
}

} // namespace

// The defaults are 424 zero status bytes and 16 zero log-info bytes.
SimRecorder::SimRecorder()
    : SimServerLoop("sim recorder")
    , _statusPayload(kDefaultStatusBytes, 0)
    , _logInfoPayload(16, 0)
{
}

SimRecorder::~SimRecorder()
{
    stop();
}

void SimRecorder::setIdentity(const SimIdentity& identity)
{
    std::lock_guard<std::mutex> guard(_lock);
    _identity = identity;
}

void SimRecorder::setHelloReply(SimHelloReply reply)
{
    std::lock_guard<std::mutex> guard(_lock);
    _helloReply = reply;
}

void SimRecorder::setExpectHello(bool expect)
{
    std::lock_guard<std::mutex> guard(_lock);
    _expectHello = expect;
}

void SimRecorder::setCredentials(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> guard(_lock);
    _user = user;
    _password = password;
}

void SimRecorder::setLoginReply(SimLoginReply reply, std::optional<u32> refuseDetail)
{
    std::lock_guard<std::mutex> guard(_lock);
    _loginReply = reply;
    _refuseDetail = refuseDetail;
}

void SimRecorder::setPageSize(u32 records)
{
    std::lock_guard<std::mutex> guard(_lock);
    // Zero is raised to 1, so a page that still has records left always carries at least one.
    _pageSize = std::max<u32>(records, 1);
}

void SimRecorder::setSystemLog(std::vector<SimSystemLogRecord> records)
{
    std::lock_guard<std::mutex> guard(_lock);
    _systemLog = std::move(records);
}

void SimRecorder::setEventLog(std::vector<SimEventLogRecord> records)
{
    std::lock_guard<std::mutex> guard(_lock);
    _eventLog = std::move(records);
}

void SimRecorder::setApplyFilters(bool apply)
{
    std::lock_guard<std::mutex> guard(_lock);
    _applyFilters = apply;
}

void SimRecorder::setStatusPayload(Bytes payload)
{
    std::lock_guard<std::mutex> guard(_lock);
    _statusPayload = std::move(payload);
}

void SimRecorder::setLogInfoPayload(Bytes payload)
{
    std::lock_guard<std::mutex> guard(_lock);
    _logInfoPayload = std::move(payload);
}

void SimRecorder::setFault(const SimFault& fault)
{
    std::lock_guard<std::mutex> guard(_lock);
    _fault = fault;
}

std::vector<SimPacket> SimRecorder::receivedPackets() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _packets;
}

std::vector<SimPacket> SimRecorder::receivedPackets(u16 type) const
{
    std::lock_guard<std::mutex> guard(_lock);
    std::vector<SimPacket> result;
    for (const SimPacket& packet : _packets) {
        if (packet.type == type)
            result.push_back(packet);
    }
    return result;
}

std::vector<SimHello> SimRecorder::hellos() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _hellos;
}

std::vector<SimLogin> SimRecorder::logins() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _logins;
}

int SimRecorder::connectionsAccepted() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _accepted;
}

int SimRecorder::connectionsClosed() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _closed;
}

bool SimRecorder::waitForPackets(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(_lock);
    return _changed.wait_for(guard, timeout, [&] { return _packets.size() >= count; });
}

bool SimRecorder::waitForPacketsOfType(u16 type, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(_lock);
    return _changed.wait_for(guard, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(_packets.begin(), _packets.end(),
                   [type](const SimPacket& packet) { return packet.type == type; }))
            >= count;
    });
}

bool SimRecorder::waitForClosed(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(_lock);
    return _changed.wait_for(guard, timeout, [&] { return _closed >= count; });
}

bool SimRecorder::waitForAccepted(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(_lock);
    return _changed.wait_for(guard, timeout, [&] { return _accepted >= count; });
}

void SimRecorder::dropConnections(bool reset)
{
    // Posted, so connections() is read and closed on the loop thread.
    post([this, reset] {
        for (Connection* connection : connections())
            closeNow(*connection, reset);
    });
}

void SimRecorder::inject(const Bytes& bytes)
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Counted at call time. The posted task counts again once it has run, so waitForInjections
        // can tell when every inject so far has reached send, even with no connection open.
        ++_injectionsAsked;
    }
    post([this, bytes] {
        for (Connection* connection : connections())
            send(*connection, bytes);
        {
            std::lock_guard<std::mutex> guard(_lock);
            ++_injectionsQueued;
        }
        _changed.notify_all();
    });
}

bool SimRecorder::waitForInjections(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(_lock);
    return _changed.wait_for(guard, timeout, [&] { return _injectionsQueued >= _injectionsAsked; });
}

void SimRecorder::pauseReading(bool paused)
{
    post([this, paused] {
        // Affects only the connections open when the task runs; later ones are not paused.
        for (Connection* connection : connections())
            connection->paused = paused;
    });
}

void SimRecorder::onAccepted(Connection& connection)
{
    bool expectHello = true;
    {
        std::lock_guard<std::mutex> guard(_lock);
        ++_accepted;
        expectHello = _expectHello;
    }
    _changed.notify_all();
    // operator[] creates the session for this connection id.
    Session& session = _sessions[connection.id];
    // With no hello expected, the reply goes out as soon as the connection is accepted.
    if (!expectHello)
        sendHelloReply(connection, session);
}

void SimRecorder::onClosed(Connection& connection)
{
    // Erased, so a later connection that reuses the id starts with a fresh session.
    _sessions.erase(connection.id);
    {
        std::lock_guard<std::mutex> guard(_lock);
        ++_closed;
    }
    _changed.notify_all();
}

void SimRecorder::onInput(Connection& connection)
{
    Session& session = _sessions[connection.id];
    while (!connection.dead && !backlogged(connection)) {
        // A stalled session discards all input without parsing it.
        if (session.phase == Phase::Stalled) {
            connection.input.clear();
            return;
        }
        SimPacket packet;
        FrameResult result = takePacket(connection.input, packet);
        if (result == FrameResult::Incomplete)
            return;
        if (result == FrameResult::TooLarge) {
            // An oversized frame closes the connection at once, without a reset.
            closeNow(connection, false);
            return;
        }
        packet.connection = connection.id;
        handle(connection, session, packet);
    }
}

void SimRecorder::handle(Connection& connection, Session& session, SimPacket& packet)
{
    // Counts this packet too, so an afterPacket of 1 fires on the first packet.
    ++session.received;
    SimFault fault;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _packets.push_back(packet);
        if (_fault.kind != SimFaultKind::None && session.received >= _fault.afterPacket) {
            fault = _fault;
            // A one-shot fault is cleared for every connection, not only this one.
            if (_fault.once)
                _fault.kind = SimFaultKind::None;
        }
    }
    _changed.notify_all();

    switch (fault.kind) {
    case SimFaultKind::Close:
        // Stalled first, so input arriving before the close is dropped.
        session.phase = Phase::Stalled;
        closeAfterFlush(connection);
        return;
    case SimFaultKind::Reset:
        closeNow(connection, true);
        return;
    case SimFaultKind::Stall:
        session.phase = Phase::Stalled;
        return;
    case SimFaultKind::OvercountPage:
        // Consumed by the next logPage call.
        session.overcountNext = true;
        break;
    case SimFaultKind::HugeLength:
    case SimFaultKind::Garbage:
        // Replaces the next reply() on this session.
        session.pendingReplacement = fault.kind;
        break;
    case SimFaultKind::None:
        break;
    }
    if (fault.kind != SimFaultKind::None)
        session.fault = fault;

    switch (session.phase) {
    case Phase::WaitHello:
        // Only type 10 with 16 or 26 payload bytes counts as a hello; anything else is ignored and
        // the phase stays.
        if (packet.type == 10 && (packet.payload.size() == 16 || packet.payload.size() == 26)) {
            SimHello hello;
            hello.connection = connection.id;
            hello.alternate = packet.payload.size() == 26;
            // The 26-byte form has 8 more leading bytes; the fields are then read at +4, +8 and
            // +12 from there.
            const u8* at = packet.payload.data() + (hello.alternate ? 8 : 0);
            hello.type = getU32(at + 4);
            hello.protocolNumber = getU32(at + 8);
            hello.version = fieldText(at + 12, 4);
            {
                std::lock_guard<std::mutex> guard(_lock);
                _hellos.push_back(hello);
            }
            _changed.notify_all();
            sendHelloReply(connection, session);
        }
        break;
    case Phase::WaitVersion:
        if (packet.type == 24 && packet.payload.size() >= 4) {
            SimIdentity identity;
            {
                std::lock_guard<std::mutex> guard(_lock);
                identity = _identity;
            }
            Bytes payload;
            putU32(payload, kHelloMagic);
            putU32(payload, static_cast<u32>(identity.type));
            putU32(payload, static_cast<u32>(identity.model));
            putBytes(payload, versionBytes(identity.version));
            putU8(payload, 1);
            putU32(payload, 0);
            // The payload holds 4+4+4+4+1+4 = 21 bytes here, so the archive is written for
            // absolute position kKind2Header + 21.
            putBytes(payload, helloArchive(identity, kKind2Header + static_cast<u32>(payload.size())));
            // The phase changes before the reply is sent, so the next packet is handled as a
            // login.
            session.phase = Phase::WaitLogin;
            reply(connection, session, 2, 25, payload);
        }
        break;
    case Phase::WaitLogin:
        if (packet.type == 0 || packet.type == 1)
            handleLogin(connection, session, packet);
        break;
    case Phase::Ready:
        handleRequest(connection, session, packet);
        break;
    case Phase::Stalled:
        break;
    }
}

void SimRecorder::sendHelloReply(Connection& connection, Session& session)
{
    SimIdentity identity;
    SimHelloReply mode;
    {
        std::lock_guard<std::mutex> guard(_lock);
        identity = _identity;
        mode = _helloReply;
    }
    const u32 type = static_cast<u32>(identity.type);
    const u32 model = static_cast<u32>(identity.model);
    // Peers of type 0 and 1 have 20 more bytes before the archive of a 20 or 25 reply.
    auto archiveTail = [&](std::size_t payloadSoFar) {
        Bytes tail;
        if (identity.type == 0 || identity.type == 1)
            tail.assign(20, 0);
        const Bytes archive
            = helloArchive(identity, kKind2Header + static_cast<u32>(payloadSoFar + tail.size()));
        // Without an archive the whole tail is dropped, the 20 zero bytes included.
        if (archive.empty())
            return Bytes();
        putBytes(tail, archive);
        return tail;
    };
    Bytes payload;
    switch (mode) {
    case SimHelloReply::Current20:
        putU32(payload, kHelloMagic);
        putU32(payload, type);
        putU32(payload, model);
        putBytes(payload, versionBytes(identity.version));
        putBytes(payload, archiveTail(payload.size()));
        session.phase = Phase::WaitLogin;
        reply(connection, session, 2, 20, payload);
        break;
    case SimHelloReply::Current25:
        putU32(payload, kHelloMagic);
        putU32(payload, type);
        putU32(payload, model);
        putBytes(payload, versionBytes(identity.version));
        putU8(payload, 1);
        putU32(payload, 0);
        putBytes(payload, archiveTail(payload.size()));
        session.phase = Phase::WaitLogin;
        reply(connection, session, 2, 25, payload);
        break;
    case SimHelloReply::VersionExchange:
        session.phase = Phase::WaitVersion;
        reply(connection, session, 2, 23, payload);
        break;
    case SimHelloReply::Legacy10:
        // Eight leading zero bytes, then magic, type, model, version and a u16: the archive starts
        // at payload byte 26, written for kKind1Header + 26.
        payload.assign(8, 0);
        putU32(payload, kHelloMagic);
        putU32(payload, type);
        putU32(payload, model);
        putBytes(payload, versionBytes(identity.version));
        putU16(payload, 0);
        putBytes(payload, helloArchive(identity, kKind1Header + static_cast<u32>(payload.size())));
        session.phase = Phase::WaitLogin;
        reply(connection, session, 1, 10, payload);
        break;
    case SimHelloReply::Refuse9:
        session.phase = Phase::Stalled;
        // An empty type-9 payload; the session then ignores everything.
        reply(connection, session, 2, 9, payload);
        break;
    case SimHelloReply::Refuse25: {
        putU32(payload, kHelloMagic);
        // All-ones in the type field, and the version goes out as u16-length-prefixed text rather
        // than 4 fixed bytes.
        putU32(payload, 0xFFFFFFFFu);
        putU32(payload, 0);
        const std::string text = identity.version;
        putU16(payload, static_cast<u16>(text.size()));
        payload.insert(payload.end(), text.begin(), text.end());
        putU8(payload, 0);
        putU32(payload, 0xFFFFFFFFu);
        session.phase = Phase::Stalled;
        reply(connection, session, 2, 25, payload);
        break;
    }
    case SimHelloReply::RefuseNegativeType:
        putU32(payload, kHelloMagic);
        putU32(payload, 0xFFFFFFFFu);
        putU32(payload, model);
        putBytes(payload, versionBytes(identity.version));
        session.phase = Phase::Stalled;
        reply(connection, session, 2, 20, payload);
        break;
    case SimHelloReply::Silent:
        // Sends nothing, and later input is discarded.
        session.phase = Phase::Stalled;
        break;
    }
}

void SimRecorder::handleLogin(Connection& connection, Session& session, const SimPacket& packet)
{
    const bool legacy = packet.type == 0;
    // Packet 0 needs 16 user bytes and 10 scrambled password bytes (26); packet 1 needs 16 + 64 =
    // 80. A shorter packet is ignored and the session keeps waiting for a login.
    if (packet.payload.size() < (legacy ? 26u : 80u))
        return;
    SimLogin login;
    login.connection = connection.id;
    login.packetType = packet.type;
    login.headerKind = packet.kind;
    login.user = fieldText(packet.payload.data(), 16);
    login.password = legacy ? unscramblePassword(packet.payload.data() + 16, 10)
                            : fieldText(packet.payload.data() + 16, 64);

    SimLoginReply mode;
    std::optional<u32> detail;
    bool credentialsMatch = true;
    {
        std::lock_guard<std::mutex> guard(_lock);
        mode = _loginReply;
        detail = _refuseDetail;
        // With no configured user, any credentials match.
        if (!_user.empty()) {
            std::string expected = _password;
            // Legacy logins compare the first 10 characters; hashed logins compare the SHA-256 hex
            // of the configured password; other logins compare the first 64 characters.
            if (legacy) {
                expected = expected.substr(0, 10);
            } else if (_identity.hashedLogin) {
                ZelString digest;
                sha256Hex(digest, ZelString(_password));
                expected = digest.toUtf8();
            } else {
                expected = expected.substr(0, 64);
            }
            // The user is compared with the first 16 characters of the configured name.
            credentialsMatch = login.user == _user.substr(0, 16) && login.password == expected;
        }
    }
    if (!credentialsMatch)
        mode = SimLoginReply::Refuse;
    login.accepted = mode == SimLoginReply::Accept || mode == SimLoginReply::AcceptMode2
        || mode == SimLoginReply::Accept3002;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _logins.push_back(login);
    }
    _changed.notify_all();

    Bytes payload;
    // Type 3 unless a 3002 mode changes it.
    u16 type = 3;
    switch (mode) {
    case SimLoginReply::Accept:
        putU32(payload, 3);
        putU32(payload, 0);
        break;
    case SimLoginReply::AcceptMode2:
        putU32(payload, 1);
        putU32(payload, 0);
        break;
    case SimLoginReply::Accept3002:
        type = 3002;
        putU32(payload, 0);
        break;
    case SimLoginReply::Refuse:
        putU32(payload, 0);
        // The optional detail is a second u32; without it the refusal is 4 bytes.
        if (detail)
            putU32(payload, *detail);
        break;
    case SimLoginReply::Refuse3002:
        type = 3002;
        putU32(payload, 7);
        break;
    }
    // Accepted logins go to Ready; any refusal stalls the session, so later packets are dropped.
    session.phase = login.accepted ? Phase::Ready : Phase::Stalled;
    reply(connection, session, 2, type, payload);
}

void SimRecorder::handleRequest(Connection& connection, Session& session, const SimPacket& packet)
{
    switch (packet.type) {
    case 101:
    case 62: {
        Bytes status;
        {
            std::lock_guard<std::mutex> guard(_lock);
            status = _statusPayload;
        }
        // Request 101 is answered with 101 and request 62 with 63, both with the same status
        // bytes.
        reply(connection, session, 2, packet.type == 101 ? 101 : 63, status);
        break;
    }
    case 103: {
        Bytes info;
        {
            std::lock_guard<std::mutex> guard(_lock);
            info = _logInfoPayload;
        }
        reply(connection, session, 2, 103, info);
        break;
    }
    case 115:
        // Requests shorter than the 20 fixed bytes get no reply.
        if (packet.payload.size() >= 20)
            reply(connection, session, 2, 116, logPage(session, packet, false));
        break;
    case 112:
        if (packet.payload.size() >= 20)
            reply(connection, session, 2, 113, logPage(session, packet, true));
        break;
    case 21:
        if (packet.payload.size() >= 4)
            reply(connection, session, 2, 22, Bytes(packet.payload.begin(), packet.payload.begin() + 4));
        break;
    default:
        break;
    }
}

Bytes SimRecorder::logPage(Session& session, const SimPacket& packet, bool eventLog)
{
    const u8* at = packet.payload.data();
    // The fixed fields are from at 0, to at 4 and valueA at 8.
    const u32 from = getU32(at);
    const u32 to = getU32(at + 4);
    const u32 valueA = getU32(at + 8);
    std::set<u16> types;
    if (eventLog)
        types = requestedTypes(packet.payload);
    LogCursor& cursor = eventLog ? session.eventLog : session.systemLog;

    // Held while the page is built, so the records and the settings cannot change partway.
    std::lock_guard<std::mutex> guard(_lock);
    const std::size_t total = eventLog ? _eventLog.size() : _systemLog.size();
    // valueA 0, or the first request of this log on the connection, rebuilds the selection and
    // starts at 0; any other request advances by one page.
    if (valueA == 0 || !cursor.started) {
        cursor.selection.clear();
        cursor.start = 0;
        cursor.started = true;
        for (std::size_t i = 0; i < total; ++i) {
            const u32 time = eventLog ? _eventLog[i].time : _systemLog[i].time;
            if (_applyFilters) {
                // Times are compared through deviceTimeOrder; an open bound skips its side of the
                // test.
                if (!openBound(from) && deviceTimeOrder(time) < deviceTimeOrder(from))
                    continue;
                if (!openBound(to) && deviceTimeOrder(time) > deviceTimeOrder(to))
                    continue;
                // The type filter applies only to the event log, and an empty set keeps every
                // type.
                if (eventLog && !types.empty() && types.count(_eventLog[i].type) == 0)
                    continue;
            }
            cursor.selection.push_back(i);
        }
    } else if (cursor.start + _pageSize < cursor.selection.size()) {
        cursor.start += _pageSize;
    }
    // Past the end the last page is sent again: a client stops when a page's last time stamp
    // repeats.
    const std::size_t available
        = cursor.selection.size() > cursor.start ? cursor.selection.size() - cursor.start : 0;
    const std::size_t count = std::min<std::size_t>(available, _pageSize);
    Bytes payload;
    // An upper bound: an event record is 4 + 1 + 32 = 37 bytes and a system record is 4 + 4 + 32 =
    // 40.
    payload.reserve(8 + count * 40);
    u32 announced = static_cast<u32>(count);
    if (session.overcountNext) {
        // Only the announced count grows; the records sent stay at count.
        announced += session.fault.extraCount;
        session.overcountNext = false;
    }
    // One-value layouts carry the announced count and then 0; the others carry the start index and
    // then the count.
    if (oneValueHeader(logFormatKind(_identity.type, _identity.model), eventLog)) {
        putU32(payload, announced);
        putU32(payload, 0);
    } else {
        putU32(payload, static_cast<u32>(cursor.start));
        putU32(payload, announced);
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t index = cursor.selection[cursor.start + k];
        // Skips indexes left over from a selection built before the log was replaced with fewer
        // records.
        if (index >= total)
            continue;
        if (eventLog) {
            const SimEventLogRecord& record = _eventLog[index];
            putU32(payload, record.time);
            putU8(payload, record.type);
            putFixedText(payload, record.text, 32);
        } else {
            const SimSystemLogRecord& record = _systemLog[index];
            putU32(payload, record.time);
            putU32(payload, record.type);
            putFixedText(payload, record.text, 32);
        }
    }
    return payload;
}

void SimRecorder::reply(Connection& connection, Session& session, u8 kind, u16 type, const Bytes& payload)
{
    const SimFaultKind replacement = session.pendingReplacement;
    // Cleared at once, so a replacement affects exactly one reply.
    session.pendingReplacement = SimFaultKind::None;
    if (replacement == SimFaultKind::HugeLength) {
        const u32 length = session.fault.announcedLength;
        Bytes header;
        putU16(header, kKind2Magic);
        putU16(header, type);
        putU32(header, length);
        // Only the header goes out, announcing announcedLength bytes, and no payload follows.
        send(connection, header);
        return;
    }
    if (replacement == SimFaultKind::Garbage) {
        // A kind-1 header of type 0xEE announcing 0xFFFFFFFF bytes, then filler.
        Bytes garbage(32, 0xA5);
        garbage[0] = 0xEE;
        for (std::size_t i = 1; i < 5; ++i)
            garbage[i] = 0xFF;
        send(connection, garbage);
        return;
    }
    // Without a pending replacement, the payload goes out framed with the given header kind and
    // type.
    send(connection, frame(kind, type, payload));
}

} // namespace Tavo::Sim
