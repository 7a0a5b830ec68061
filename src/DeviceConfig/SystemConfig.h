#pragma once
// System setup (category 3): general values with the device's time zone, and time
// synchronisation. Written and read per bound sub-category (1 general, 2 time synchronisation).
// Member names follow the item ids; the values are carried, not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTimeZone.h"

namespace Tavo {

class SystemConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 3;

    class General : public ZelObject {
    public:
        General();
        General(const General&) = default;
        General& operator=(const General&) = default;
        ~General() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        ZelString text1;
        u32 value2 = 0;
        u16 value4 = 1;
        u8 value5 = 1;
        u32 value6 = 61;
        u8 value7 = 2;
        ZelTimeZone timeZone; // item 3
    };

    class Ntp : public ZelObject {
    public:
        Ntp() = default;
        Ntp(const Ntp&) = default;
        Ntp& operator=(const Ntp&) = default;
        ~Ntp() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        ZelString text1;
        u16 value2 = 0;
        bool flag3 = false;
        bool flag4 = false;
        bool flag5 = false;
    };

    SystemConfig() = default;
    SystemConfig(const SystemConfig&) = default;
    SystemConfig& operator=(const SystemConfig&) = default;
    ~SystemConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    General general; // sub-category 1
    Ntp ntp; // sub-category 2
};

} // namespace Tavo
