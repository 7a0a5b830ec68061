#pragma once
// The names of every log id the application fetches, filters and shows: device event ids below
// 10000, system-log codes (10000 + the log type) above.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

#include <map>

namespace Tavo::Kestrom {

// Thread-safe: built once on first use, then only read.
class EventIdToString {
public:
    virtual ~EventIdToString();

    static const EventIdToString& instance();

    // The id's name, or the one shared "Unknown" text.
    const ZelString& lookup(i32 id) const;

    // Every entry in ascending id order.
    const std::map<i32, ZelString>& entries() const { return _names; }
    std::map<i32, ZelString>::const_iterator begin() const { return _names.begin(); }
    std::map<i32, ZelString>::const_iterator end() const { return _names.end(); }

private:
    EventIdToString();

    std::map<i32, ZelString> _names;
};

} // namespace Tavo::Kestrom
