#pragma once
// A position in a recording: an identifier, a time and a sequence number.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTime.h"

namespace Tavo {

class ZelSpot : public ZelObject {
public:
    // The identifier of "no position".
    static constexpr u32 NONE = 0xFFFFFFFFu;

    ZelSpot();
    ZelSpot(const ZelSpot&) = default;
    ZelSpot& operator=(const ZelSpot&) = default;
    ~ZelSpot() override;

    // An identifier and a valid time.
    bool isValid() const;
    // No position and an invalid time; the sequence stays.
    void invalidate();

    // Archive form: 1 identifier (UINT32), 2 time (object), 3 sequence (UINT32); each item is
    // read when present.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: identifier, time, sequence, a u32 each.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    // "(12) 2011-03-05 14:07:09 7"
    ZelString toString() const override;

    u32 _identifier = NONE;
    ZelTime _time;
    u32 _sequence = 0;
};

// +1 when left comes before right, 0 when they are the same place, -1 otherwise: by identifier,
// then by packed time, then by sequence in serial-number order.
i32 compareSpots(const ZelSpot& left, const ZelSpot& right);

// Serial-number order on 32 bits, +1 when a comes before b: 0 is before every other number and
// 0xFFFFFFFF after every other; otherwise a sequence that wrapped still counts as later while the
// two are less than half the ring apart.
i32 compareSequenceNumbers(u32 a, u32 b);

} // namespace Tavo
