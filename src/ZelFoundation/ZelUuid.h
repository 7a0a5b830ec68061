#pragma once
// A 16-byte identifier value.
#include "ZelFoundation/ZelString.h"

#include <array>

namespace Tavo {

class ZelUuid : public ZelObject {
public:
    using Bytes = std::array<u8, 16>;

    // The nil identifier (sixteen zero bytes).
    ZelUuid() = default;
    explicit ZelUuid(const Bytes& bytes)
        : _bytes(bytes)
    {
    }
    ZelUuid(const ZelUuid&) = default;
    ZelUuid& operator=(const ZelUuid&) = default;
    ~ZelUuid() override;

    // The process-wide nil identifier.
    static const ZelUuid& nil();

    const Bytes& bytes() const { return _bytes; }
    bool isNil() const { return _bytes == Bytes {}; }
    friend bool operator==(const ZelUuid& a, const ZelUuid& b) { return a._bytes == b._bytes; }

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Archive form: item 1 BINARY of the 16 bytes.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: the 16 bytes as they are.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    // seed ^= byte + 0x9e3779b9 + (seed << 6) + (seed >> 2) over the bytes, from 0, in 32 bits.
    u32 hash() const override;
    // 8-4-4-4-12 lower-case hexadecimal digits.
    ZelString toString() const override;

private:
    Bytes _bytes {};
};

} // namespace Tavo
