/*
 * Holds the base event's serialisation, comparison, copying and hashing, plus the factory that
 * picks an event class from a type code. readEvent looks into the stored item only for its type,
 * leaves the item again, builds the matching class with createEvent and then reads the whole item
 * into it. Copy construction and copy assignment both end in assign.
 */
#include "DeviceModel/ZelEvent.h"

#include "DeviceModel/ZelDiskEvent.h"
#include "DeviceModel/ZelEventType.h"
#include "DeviceModel/ZelTextInEvent.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelStream.h"

namespace Tavo {

ZelEvent::ZelEvent(i32 type, u32 value)
    : _type(type)
    , _value(value)
{
}

ZelEvent::ZelEvent(const ZelEvent& other)
    : ZelObject(other)
    , _type(0)
    , _value(NO_VALUE)
{
    ZelEvent::assign(other);
}

// assign is virtual, so through this operator a subclass that overrides it also copies its own
// fields.
ZelEvent& ZelEvent::operator=(const ZelEvent& other)
{
    assign(other);
    return *this;
}

ZelEvent::~ZelEvent() = default;

ZelEvent* ZelEvent::copy() const
{
    return new ZelEvent(*this);
}

void ZelEvent::writeTo(ZelArchive& archive) const
{
    archive.writeInt32(1, _type);
    archive.writeUInt32(2, _value);
    archive.writeObject(3, _spot);
    archive.writeObject(4, _text);
    archive.writeObject(5, _channels);
}

void ZelEvent::readFrom(ZelArchive& archive)
{
    archive.readInt32(1, _type);
    archive.readUInt32(2, _value);
    archive.readObject(3, _spot);
    archive.readObject(4, _text);
    archive.readObject(5, _channels);
}

void ZelEvent::writeTo(ZelStream& stream) const
{
    stream.writeUInt32(static_cast<u32>(_type));
    stream.writeUInt32(_value);
    _spot.writeTo(stream);
    _text.writeTo(stream);
    _channels.writeTo(stream);
}

void ZelEvent::readFrom(ZelStream& stream)
{
    _type = static_cast<i32>(stream.readUInt32());
    _value = stream.readUInt32();
    _spot.readFrom(stream);
    _text.readFrom(stream);
    _channels.readFrom(stream);
}

u32 ZelEvent::hash() const
{
    const u32 type = static_cast<u32>(_type);
    if (_type >= ZelEventType::OverspeedOn)
        return type;
    // Below OverspeedOn the hash is type * 1032 plus the value when the value's low 16 bits are at
    // most 0xFFFC. Otherwise it is that product minus the value minus 64503, wrapping modulo 2^32.
    // For example, type 100 with value 5 gives 103205, and type 1 with NO_VALUE gives 1032 - 65535
    // - 64503, which wraps to 4294838290.
    const u32 h = type * 1032u;
    if ((_value & 0xFFFFu) <= 0xFFFCu)
        return h + _value;
    return h - _value - 64503u;
}

bool ZelEvent::isEqual(const ZelEvent& other) const
{
    return _type == other._type && _value == other._value && compareSpots(_spot, other._spot) == 0
        && _text == other._text && _channels == other._channels;
}

void ZelEvent::assign(const ZelEvent& other)
{
    _type = other._type;
    _value = other._value;
    _spot = other._spot;
    _text = other._text;
    // On self-assignment the channels are skipped, because clearing them first would also empty
    // the source.
    if (&other != this) {
        _channels.clear();
        _channels = other._channels;
    }
}

std::unique_ptr<ZelEvent> createEvent(i32 type)
{
    if (type == ZelEventType::TextIn)
        return std::make_unique<ZelTextInEvent>();
    if (type >= ZelEventType::DiskBad && type <= ZelEventType::StorageOff)
        return std::make_unique<ZelDiskEvent>();
    return std::make_unique<ZelEvent>(type, ZelEvent::NO_VALUE);
}

namespace {

// Reads no more of an event than its type.
class EventType : public ZelObject {
public:
    using ZelObject::readFrom;
    // _present records whether item 1 was found; when it is absent, _type keeps 0.
    void readFrom(ZelArchive& archive) override { _present = archive.readInt32(1, _type); }

    i32 _type = 0;
    bool _present = false;
};

} // namespace

std::unique_ptr<ZelEvent> readEvent(u8 key, ZelArchive& archive)
{
    // Entering the item is the archive's own step: an absent one fails there, with its code 4.
    archive.pathInto(key);
    EventType stored;
    // pathOut runs on both the normal and the throwing path, so a refused type item still leaves
    // the archive in the outer container.
    try {
        stored.readFrom(archive);
    } catch (...) {
        archive.pathOut();
        throw;
    }
    archive.pathOut();
    // Which class to build is the stored type's choice; there is no sound one without it.
    if (!stored._present)
        throw ZelException(u"readEvent", ZelArchive::MissingItem);
    std::unique_ptr<ZelEvent> event = createEvent(stored._type);
    // readObject enters the item again, this time for the class the type chose, so items beyond
    // the base ones (such as a disk event's 22 and 23) reach their fields.
    archive.readObject(key, *event);
    return event;
}

} // namespace Tavo
