#pragma once
#include "DeviceModel/ZelBoundedReads.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelObject.h"
#include "ZelFoundation/ZelStream.h"

#include <map>
#include <vector>

namespace Tavo::ZelProductInfoCaps {

// A product's codecs of one kind, ordered by codec code; a code appears at most once. Entry is a
// record with a u32 _code whose stream form takes at least entryStreamSize bytes.
template <class Entry, u32 entryStreamSize> class CodecList : public ZelObject {
public:
    using Codec = Entry;

    // Keeps the entry already present under the same code; false then.
    bool insert(const Codec& codec) { return _codecs.try_emplace(codec._code, codec).second; }

    std::map<u32, Codec> _codecs;

    // Item 1: an object array of the entries in ascending code order, written even when empty.
    // Reading needs item 1 (the archive's code 5 when absent) and replaces the entries.
    void writeTo(ZelArchive& archive) const override
    {
        archive.writeObjects(1, _codecs.begin(), _codecs.end());
    }

    void readFrom(ZelArchive& archive) override
    {
        _codecs.clear();
        const u32 count = readBoundedObjectCount(archive, 1);
        if (count == 0)
            return;
        std::vector<Codec> entries(count);
        archive.readObjects(1, entries.data(), 0, 0);
        for (const Codec& entry : entries)
            insert(entry);
    }

    // u32 count, then each entry's stream form in ascending code order.
    void writeTo(ZelStream& stream) const override
    {
        stream.writeUInt32(static_cast<u32>(_codecs.size()));
        for (const auto& entry : _codecs)
            entry.second.writeTo(stream);
    }

    void readFrom(ZelStream& stream) override
    {
        _codecs.clear();
        const u32 count = readBoundedCount(stream, entryStreamSize);
        for (u32 i = 0; i < count; ++i) {
            Codec entry;
            entry.readFrom(stream);
            insert(entry);
        }
    }
};

} // namespace Tavo::ZelProductInfoCaps
