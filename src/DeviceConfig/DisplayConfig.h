#pragma once
// Display setup (category 10): two byte sets, six values and a table from a byte to a u16,
// written and read whole. Member names follow the item ids; the values are carried, not
// interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/ConfigArchive.h"

#include <map>

namespace Tavo {

class DisplayConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 10;

    DisplayConfig() { reset(); }
    DisplayConfig(const DisplayConfig&) = default;
    DisplayConfig& operator=(const DisplayConfig&) = default;
    ~DisplayConfig() override;

    // Both sets and the table emptied, the values back to zero.
    void reset();

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    // The sets are added to; the table is replaced only when both of its items are present and
    // item 10 holds a value for every key of item 9.
    void readFrom(ZelArchive& archive) override;

    ByteSet set1;
    ByteSet set2;
    u16 value3 = 0;
    u8 value4 = 0;
    u16 value5 = 0;
    bool flag6 = false;
    u8 value7 = 0;
    u16 value8 = 0;
    std::map<u8, u16> table; // items 9 (keys) and 10 (values)
};

} // namespace Tavo
