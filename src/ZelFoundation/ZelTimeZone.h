#pragma once
// A time zone named by its region identifier ("Europe/London"), with whether daylight saving is
// to be used. Identifiers are resolved against the zone table the program carries.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelTimeZone : public ZelObject {
public:
    // Daylight-saving states, serialised as one byte.
    enum : u32 {
        DstNotUsed = 0, // the zone has daylight saving and it is not used
        DstUsed = 1,
        NoDst = 2, // the zone has no daylight saving (or is not in the table)
    };

    ZelTimeZone(const ZelString& id, bool useDst);
    ZelTimeZone(const ZelTimeZone&) = default;
    ZelTimeZone& operator=(const ZelTimeZone&) = default;
    ~ZelTimeZone() override;

    // An identifier the table does not hold gets NoDst; nothing is thrown, since the identifier
    // may come from a peer.
    void init(const ZelString& id, bool useDst);

    // The zone's offset in minutes east of GMT (Tokyo 540, New York -300); 0 for an identifier the
    // table does not hold.
    static int minutesFromGmt(const ZelString& id);

    const ZelString& id() const { return _id; }
    u32 dstState() const { return _dstState; }

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Archive form: object item 1 the id, item 2 UINT8 the state. Reading takes both as stored,
    // without a lookup.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: the id's stream form, then the state as one byte.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    // id=Asia/Tokyo (min-from-gmt=540), dst=not-used
    ZelString toString() const override;

private:
    ZelString _id;
    u32 _dstState = NoDst;
};

} // namespace Tavo
