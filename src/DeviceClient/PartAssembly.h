#pragma once
// The reassembly of a reply that comes in parts. Every part is a flag byte and data; the flag
// says whether the part is the last. The system log tests it against the byte 0, the event log,
// registry data, the debug log and packet 141 against the character '0'. Each assembly has a cap:
// a reply that would pass it is dropped and the session ends.
#include "ZelFoundation/ZelTypes.h"

#include <span>
#include <vector>

namespace Tavo {

// Not thread-safe: the owner's mutex guards it.
class PartAssembly {
public:
    enum class Kind {
        // Zero convention, 1 MiB areas, total = data bytes + 1; restarted only by reset.
        SystemLog,
        // Character convention, 1 MiB areas, total = data bytes + 1; restarted only by reset.
        EventLog,
        // Character convention, storage as needed, total = data bytes + 1; the first part after
        // a completed one starts afresh.
        Registry,
        DebugLog,
        // As the registry, but the total is the number of data bytes.
        Part141,
    };

    struct Result {
        bool complete = false;
        // When complete the reported total, else the data bytes so far.
        i64 total = 0;
    };

    static constexpr u64 kDefaultCap = 64ull * 1024 * 1024;
    static constexpr u32 kStep = 1024 * 1024;
    static constexpr u32 kHeadroom = 1024;

    explicit PartAssembly(Kind kind, u64 cap = kDefaultCap);

    // A fresh zeroed area of kStep bytes (a growable storage starts empty); counts cleared.
    void reset();
    // No area at all and counts cleared, as constructed.
    void clear();
    // MalformedPacketException for a part without flag byte, and for one that would pass the
    // cap, after the assembly has been dropped.
    Result append(std::span<const u8> part);

    Kind kind() const { return _kind; }
    bool complete() const { return _complete; }
    i64 received() const { return _received; }
    i64 total() const { return _total; }
    std::size_t areaSize() const { return _area.size(); }
    std::span<const u8> data() const { return {_area.data(), static_cast<std::size_t>(_received)}; }
    u64 cap() const { return _cap; }
    void setCap(u64 cap) { _cap = cap; }
    // True when flag ends an assembly of this kind.
    bool isLast(u8 flag) const;

private:
    void grow(u64 n);

    Kind _kind;
    u64 _cap;
    std::vector<u8> _area;
    i64 _received = 0;
    i64 _total = 0;
    bool _complete = false;
};

} // namespace Tavo
