#pragma once
// Camera setup (category 4): general lists and pan/tilt/zoom values with a keyed text table.
// Written and read per bound sub-category (1 general, 2 pan/tilt/zoom). Member names follow the
// item ids; the values are carried, not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "ZelFoundation/ZelString.h"

#include <map>
#include <vector>

namespace Tavo {

class CameraConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 4;

    class General : public ZelObject {
    public:
        General() { reset(); }
        General(const General&) = default;
        General& operator=(const General&) = default;
        ~General() override;

        // Empties the three lists.
        void reset();

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<u8> list1;
        std::vector<ZelString> list2;
        std::vector<u8> list3;
    };

    class Ptz : public ZelObject {
    public:
        Ptz() { reset(); }
        Ptz(const Ptz&) = default;
        Ptz& operator=(const Ptz&) = default;
        ~Ptz() override;

        // Empties the two lists and the table; the five values stay.
        void reset();

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<u16> list1;
        std::vector<u16> list2;
        u8 value3 = 0;
        u8 value4 = 0;
        u8 value5 = 0;
        u8 value6 = 0;
        u8 value7 = 0;
        // Items 8 (the texts) and 9 (the keys).
        std::map<u16, ZelString> texts;
    };

    CameraConfig() = default;
    CameraConfig(const CameraConfig&) = default;
    CameraConfig& operator=(const CameraConfig&) = default;
    ~CameraConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    General general; // sub-category 1
    Ptz ptz; // sub-category 2
};

} // namespace Tavo
