#pragma once
// Packet-153 payloads as a device writes them: item 1 the count, the events in containers 10,
// 11, … of 250 under keys 1 to 250.
#include "support/ByteVectors.h"

#include "DeviceModel/ZelEvent.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelArchive.h"

#include <functional>

namespace KestromTest {

// The payload of an archive the test writes.
inline Bytes archivePayload(const std::function<void(Tavo::ZelArchive&)>& write)
{
    Tavo::Packet packet;
    packet.begin(1, Tavo::Packet::PTYPE_NEW);
    Tavo::ZelArchive archive;
    archive.attach(packet, true);
    write(archive);
    packet.finish(false);
    const Tavo::u8* start = packet.buffer() + 8;
    return Bytes(start, start + packet.payloadLength());
}

// One container of events, written under keys 1, 2, ….
class EventGroup : public Tavo::ZelObject {
public:
    std::vector<const Tavo::ZelEvent*> events;
    using Tavo::ZelObject::readFrom;
    using Tavo::ZelObject::writeTo;
    void writeTo(Tavo::ZelArchive& archive) const override
    {
        for (std::size_t i = 0; i < events.size(); ++i)
            archive.writeObject(static_cast<Tavo::u8>(i + 1), *events[i]);
    }
    void readFrom(Tavo::ZelArchive&) override { }
};

// count is written as given; the events fill containers from key 10 on.
inline Bytes eventListPayload(Tavo::u32 count, const std::vector<Tavo::ZelEvent>& events)
{
    return archivePayload([&](Tavo::ZelArchive& archive) {
        archive.writeUInt32(1, count);
        for (std::size_t first = 0; first < events.size(); first += 250) {
            EventGroup group;
            for (std::size_t i = first; i < events.size() && i < first + 250; ++i)
                group.events.push_back(&events[i]);
            archive.writeObject(static_cast<Tavo::u8>(10 + first / 250), group);
        }
    });
}

} // namespace KestromTest
