#pragma once
// An ordered set of channel numbers.
#include "ZelFoundation/ZelString.h"

#include <set>

namespace Tavo {

class ZelChannelSet : public ZelObject {
public:
    using const_iterator = std::set<u16>::const_iterator;

    ZelChannelSet();
    ZelChannelSet(std::initializer_list<u16> channels);
    ZelChannelSet(const ZelChannelSet&) = default;
    ZelChannelSet& operator=(const ZelChannelSet&) = default;
    ~ZelChannelSet() override;

    bool insert(u16 channel) { return _channels.insert(channel).second; }
    bool contains(u16 channel) const { return _channels.count(channel) != 0; }
    void clear() { _channels.clear(); }
    bool isEmpty() const { return _channels.empty(); }
    u32 size() const { return static_cast<u32>(_channels.size()); }
    const_iterator begin() const { return _channels.begin(); }
    const_iterator end() const { return _channels.end(); }

    friend bool operator==(const ZelChannelSet& a, const ZelChannelSet& b)
    {
        return a._channels == b._channels;
    }

    // Archive form: item 1 a UINT16 array of the channels in ascending order, only when the set
    // is not empty. Reading empties the set, then inserts whatever item 1 holds.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // Stream form: u32 count, then the channels as u16 in ascending order.
    void writeTo(ZelStream& stream) const override;
    void readFrom(ZelStream& stream) override;
    // "{1, 2, 3}", "{}" when empty.
    ZelString toString() const override;

private:
    std::set<u16> _channels;
};

} // namespace Tavo
