#pragma once
#include "DeviceModel/ZelTaggedRecord.h"

#include <map>

namespace Tavo::ZelProductInfoCaps {

// The audio codecs of a product, ordered by codec code; a code appears at most once.
class AudioCodecInfo : public ZelObject {
public:
    class Codec : public ZelTaggedRecord<Codec> {
    public:
        explicit Codec(u32 code = 0);
        ~Codec() override;

        u32 _code = 0;

        template <class Self, class Fields> static void fields(Self& r, Fields& f) { f.narrow(1, r._code); }
    };

    AudioCodecInfo();
    ~AudioCodecInfo() override;

    // Keeps the entry already present under the same code; false then.
    bool insert(const Codec& codec);

    std::map<u32, Codec> _codecs;

    // Item 1: an object array of the entries in ascending code order, written even when empty.
    // Reading needs item 1 (the archive's code 5 when absent) and replaces the entries.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // u32 count, then each entry's stream form in ascending code order.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
};

} // namespace Tavo::ZelProductInfoCaps
