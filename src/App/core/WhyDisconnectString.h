#pragma once
// The texts shown for the reasons with which a session to a recorder ends.
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

#include <map>

namespace Tavo::Kestrom {

// Thread-safe: built once on first use, then only read.
class WhyDisconnectString {
public:
    virtual ~WhyDisconnectString();

    static const WhyDisconnectString& instance();

    // The reason's text, or that of reason 0 ("Unknown case").
    const ZelString& lookup(i32 reason) const;

    // Every entry in ascending order of reason.
    const std::map<i32, ZelString>& entries() const { return _names; }
    std::map<i32, ZelString>::const_iterator begin() const { return _names.begin(); }
    std::map<i32, ZelString>::const_iterator end() const { return _names.end(); }

private:
    WhyDisconnectString();

    std::map<i32, ZelString> _names;
};

} // namespace Tavo::Kestrom
