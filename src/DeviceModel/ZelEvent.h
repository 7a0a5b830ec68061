#pragma once
// What a device reports as having happened: an event-type code, a value, where in the recording
// it lies, a text and the channels it concerns.
#include "DeviceModel/ZelChannelSet.h"
#include "DeviceModel/ZelSpot.h"

#include <memory>

namespace Tavo {

class ZelEvent : public ZelObject {
public:
    // The value of an event that carries none.
    static constexpr u32 NO_VALUE = 0xFFFFu;

    explicit ZelEvent(i32 type = 0, u32 value = NO_VALUE);
    ZelEvent(const ZelEvent& other);
    ZelEvent& operator=(const ZelEvent& other);
    ~ZelEvent() override;

    // A heap copy of the same class, owned by the caller.
    ZelEvent* copy() const override;

    // Archive form: 1 type (INT32), 2 value (UINT32), 3 spot, 4 text, 5 channels (objects; the
    // channel item is written even for an empty set). Each present item is read.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: type and value as u32, spot, text, channels.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;

    // Computed in 32 bits with wrap-around from the type and the value.
    u32 hash() const override;

    // Type, value, spot, text and channels; subclass fields take no part.
    virtual bool isEqual(const ZelEvent& other) const;
    virtual bool isNotEqual(const ZelEvent& other) const { return !isEqual(other); }
    // Copies type, value, spot, text and channels.
    virtual void assign(const ZelEvent& other);

    i32 _type;
    u32 _value;
    ZelSpot _spot;
    ZelString _text;
    ZelChannelSet _channels;
};

// A new event of the class that carries the type: 302 a ZelTextInEvent, 200000 to 200007 a
// ZelDiskEvent (whose type arrives by reading), any other a ZelEvent (type, no value).
std::unique_ptr<ZelEvent> createEvent(i32 type);

// The event stored as the object item under key, of the class its type names. Fails with the
// archive's code 4 when the item is absent, code 6 when it is not a container and code 5 when it
// holds no type; after any failure the archive is back in the container it was in.
std::unique_ptr<ZelEvent> readEvent(u8 key, ZelArchive& archive);

} // namespace Tavo
