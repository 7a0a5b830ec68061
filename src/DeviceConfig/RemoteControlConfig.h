/*
 * Declares a flat record with no sub-objects, so a single item table in the .cpp covers all of it.
 */
#pragma once
// Remote-control setup (category 11): six values, written and read whole.
#include "DeviceConfig/BaseConfig.h"
#include "ZelFoundation/ZelObject.h"

namespace Tavo {

class RemoteControlConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 11;

    RemoteControlConfig() = default;
    RemoteControlConfig(const RemoteControlConfig&) = default;
    RemoteControlConfig& operator=(const RemoteControlConfig&) = default;
    ~RemoteControlConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u8 value1 = 0;
    u8 value2 = 0;
    // Items 3, 4 and 5 default to 5, 8 and 1; every other value starts at 0.
    u8 value3 = 5;
    u8 value4 = 8;
    u8 value5 = 1;
    u8 value6 = 0;
};

} // namespace Tavo
