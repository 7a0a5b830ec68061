/*
 * Packets are built through Packet's own begin, write and finish calls, so tests feed an analyzer
 * real header bytes. RecordingClientFacade turns each callback into a text line appended to calls
 * in the order the callbacks arrive: the call's name and the session handle, then decimal values,
 * with hex dumps for file data. A test compares calls, or last(), against expected strings.
 * Callbacks whose arguments do not fit in a line also keep them in record, configuration or
 * rest253. PlainFacade only collects the types of unhandled packets.
 */
#pragma once
// Test aids of the protocol client: packets made from a type and hand-made payload bytes, and a
// facade that records every call an analyzer makes on it as one line of text.
#include "support/ByteVectors.h"

#include "DeviceConfig/ConfigurationModifyResult.h"
#include "DeviceConfig/ConfigurationSet.h"
#include "DeviceModel/ZelDeviceControlResult.h"
#include "DeviceModel/ZelEvent.h"
#include "DeviceModel/ZelFrame.h"
#include "DeviceModel/ZelUPnPPortInquiry.h"
#include "DeviceModel/ZelUPnPPortSet.h"
#include "Quarn/Ostrel/ClientFacade.h"
#include "Quarn/Packet.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace KestromTest {

// The valid bytes of a built packet, header first.
inline Bytes packetBytes(const Tavo::Packet& packet)
{
    // packetLength counts the header too, so the bytes start at the buffer's first byte.
    return Bytes(packet.buffer(), packet.buffer() + packet.packetLength());
}

// Writes a kind-2 packet of type with the payload into packet (reusing its buffer).
inline Tavo::Packet& fillPacket(Tavo::Packet& packet, Tavo::u16 type, const Bytes& payload)
{
    packet.begin(type, Tavo::Packet::PTYPE_NEW);
    // An empty payload writes nothing, leaving just the header.
    if (!payload.empty())
        packet.writeBytes(payload.data(), static_cast<Tavo::u32>(payload.size()));
    packet.finish(false);
    return packet;
}

inline std::unique_ptr<Tavo::Packet> makePacket(Tavo::u16 type, const Bytes& payload)
{
    auto packet = std::make_unique<Tavo::Packet>();
    fillPacket(*packet, type, payload);
    return packet;
}

// "01 02 0A", or "-" for no data.
inline std::string hexOf(const Tavo::u8* data, std::size_t length)
{
    // A null pointer prints "-", while a non-null pointer with length 0 prints an empty string, so
    // the two cases stay apart in a line.
    if (data == nullptr)
        return "-";
    std::string out;
    char b[4];
    for (std::size_t i = 0; i < length; ++i) {
        // Each byte after the first gets a leading blank, so {1, 2, 10} gives "01 02 0A"; four
        // chars fit " %02X" and its terminator.
        std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X", data[i]);
        out += b;
    }
    return out;
}

inline std::string text(const Tavo::ZelString& s)
{
    return s.toUtf8();
}

class RecordingClientFacade : public Tavo::ClientFacade {
public:
    using i32 = Tavo::i32;
    using u32 = Tavo::u32;
    using u8 = Tavo::u8;

    RecordingClientFacade()
        : Tavo::ClientFacade(1, nullptr, 30000)
    {
    }
    ~RecordingClientFacade() override { close(); }

    std::vector<std::string> calls;
    Tavo::TimeSyncRecord record;
    // What the rest of a 253 held.
    Bytes rest253;

    // An empty string when no call has been recorded yet.
    std::string last() const { return calls.empty() ? std::string() : calls.back(); }

    void onSessionConnected(i32, i32) override { }
    void onSessionClosed(i32, i32, i32) override { }
    void onEchoRequest(i32 h, u32 v) override { add("onEchoRequest", h, {v}); }
    void onEchoReply(i32 h, u32 v) override { add("onEchoReply", h, {v}); }
    void onUnhandledPacket(i32 h, Tavo::Packet& packet) override { add("unhandled", h, {packet.type()}); }
    void onReceiveObject(i32 h, Tavo::ZelObject* object) override
    {
        auto* event = dynamic_cast<Tavo::ZelEvent*>(object);
        // An object that is not a ZelEvent records 0xFFFFFFFF in place of the event type.
        add("onReceiveObject", h, {event != nullptr ? static_cast<u32>(event->_type) : 0xFFFFFFFFu});
    }
    void onTimeSyncRequest(i32 h, Tavo::TimeSyncRecord& r) override
    {
        // The record is kept so that tests can inspect its fields after the call.
        record = r;
        add("onTimeSyncRequest", h, {});
    }
    void onTimeSyncStart(i32 h) override { add("onTimeSyncStart", h, {}); }
    void onTimeSyncReply(i32 h, const Tavo::TimeSyncRecord& r) override
    {
        record = r;
        add("onTimeSyncReply", h, {});
    }

    void onReceive129(i32 h) override { add("onReceive129", h, {}); }
    void onReceive134(i32 h, const u32 (&v)[3]) override { add("onReceive134", h, {v[0], v[1], v[2]}); }
    void onReceiveConfiguration(i32 h, Tavo::ConfigurationSet& set) override
    {
        // Keeps a copy of the set, since only the reference is passed in.
        configuration = std::make_unique<Tavo::ConfigurationSet>(set);
        add("onReceiveConfiguration", h, {});
    }
    void onReceiveConfigurationModifyResult(i32 h, Tavo::ConfigurationModifyResult& r) override
    {
        add("onReceiveConfigurationModifyResult", h, {static_cast<u32>(r.nodes.size())});
    }
    void onUpgradeState(i32 h, u32 state, u32 value) override { add("onUpgradeState", h, {state, value}); }
    void onResponseFileList(i32 h, const Tavo::ZelString& name, const std::vector<Tavo::ZelString>& list,
        u32 length, const u8* data) override
    {
        std::string names;
        for (const Tavo::ZelString& s : list)
            names += (names.empty() ? "" : ",") + text(s);
        calls.push_back("onResponseFileList " + std::to_string(h) + " " + text(name) + " [" + names + "] "
            + std::to_string(length) + " " + hexOf(data, length));
    }
    void onReceiveFile(i32 h, const Tavo::ZelString& name, u32 length, const u8* data, bool flag, u32 length2,
        const u8* data2) override
    {
        calls.push_back("onReceiveFile " + std::to_string(h) + " " + text(name) + " " + std::to_string(length)
            + " " + hexOf(data, length) + " " + (flag ? "true" : "false") + " " + std::to_string(length2)
            + " " + hexOf(data2, length2));
    }
    void onFileError(i32 h, const Tavo::ZelString& name, i32 code, u32 length, const u8* data) override
    {
        fileResult("onFileError", h, name, code, length, data);
    }
    void onReceiveFileAck(i32 h, const Tavo::ZelString& name, i32 code, u32 length, const u8* data) override
    {
        fileResult("onReceiveFileAck", h, name, code, length, data);
    }
    void onResponseDeleteFileResult(
        i32 h, const Tavo::ZelString& name, i32 code, u32 length, const u8* data) override
    {
        fileResult("onResponseDeleteFileResult", h, name, code, length, data);
    }
    void onReceive253(i32 h, u32 a, u8 b, Tavo::Packet* rest) override
    {
        // Cleared on each call, so rest253 holds only the latest 253. The remaining bytes of rest
        // are consumed one at a time.
        rest253.clear();
        if (rest != nullptr) {
            while (rest->remains() != 0)
                rest253.push_back(rest->readUInt8());
        }
        // The name tells a null rest from an empty one: an empty rest still logs "rest" and leaves
        // rest253 empty.
        add(rest != nullptr ? "onReceive253 rest" : "onReceive253 null", h, {a, b});
    }
    void onReceive255(i32 h, u32 a, u8 b) override { add("onReceive255", h, {a, b}); }
    void onReceive257(i32 h, u8 v) override { add("onReceive257", h, {v}); }
    void onReceive265(i32 h, u32 v) override { add("onReceive265", h, {v}); }
    void onReceiveFrame(i32 h, Tavo::ZelFrame& frame) override
    {
        add("onReceiveFrame", h, {frame._index._size, frame._index._channel});
    }
    void onReceiveDeviceControlResult(i32 h, Tavo::ZelDeviceControlResult& r) override
    {
        add("onReceiveDeviceControlResult", h, {r._tag1, r._tag2, r._tag3});
    }
    void onReceive321(i32 h, u8 value, const std::vector<Tavo::ZelUPnPPortSet>& sets,
        const std::vector<Tavo::ZelUPnPPortInquiry>& inquiries) override
    {
        // The value and the two counts come first, then tag1 of each set and tag3 of each inquiry.
        // For example, value 1 with two sets tagged 5 and 6 and no inquiries on handle 3 gives
        // "onReceive321 3 1 2 0 5 6".
        std::vector<u32> values {value, static_cast<u32>(sets.size()), static_cast<u32>(inquiries.size())};
        for (const auto& s : sets)
            values.push_back(s._tag1);
        for (const auto& q : inquiries)
            values.push_back(q._tag3);
        add("onReceive321", h, values);
    }

    std::unique_ptr<Tavo::ConfigurationSet> configuration;

private:
    void add(const std::string& name, i32 handle, std::vector<u32> values)
    {
        // The line is the name, then the handle, then each value in decimal: onEchoReply on handle
        // 3 with 7 gives "onEchoReply 3 7".
        std::string line = name + " " + std::to_string(handle);
        for (u32 v : values)
            line += " " + std::to_string(v);
        calls.push_back(line);
    }
    void fileResult(
        const std::string& op, i32 h, const Tavo::ZelString& name, i32 code, u32 length, const u8* data)
    {
        // Shared by the three file callbacks; the line holds the name, the code, the length and
        // the data's hex.
        calls.push_back(op + " " + std::to_string(h) + " " + text(name) + " " + std::to_string(code) + " "
            + std::to_string(length) + " " + hexOf(data, length));
    }
};

// A facade that is not a client facade: the client analyzer has no receive operation to call.
class PlainFacade : public Tavo::CommonFacade {
public:
    PlainFacade()
        : Tavo::CommonFacade(1, nullptr, 30000)
    {
    }
    std::vector<Tavo::u16> unhandled;
    // No session is ever found for any handle.
    Tavo::CommonSession* sessionAt(Tavo::i32) override { return nullptr; }
    void onSessionClosed(Tavo::i32, Tavo::i32, Tavo::i32) override { }
    void onUnhandledPacket(Tavo::i32, Tavo::Packet& packet) override { unhandled.push_back(packet.type()); }
};

} // namespace KestromTest
