#pragma once
// Alarm-output setup (category 9): a value, the alarm outputs and their schedule, written and
// read whole. Member names follow the item ids; the values are carried, not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/GeneralScheduleItem.h"
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

class AlarmOutConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 9;

    class AlarmOutItem : public ZelObject {
    public:
        AlarmOutItem() = default;
        AlarmOutItem(const AlarmOutItem&) = default;
        AlarmOutItem& operator=(const AlarmOutItem&) = default;
        ~AlarmOutItem() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        ZelString text2;
        u8 value1 = 0;
    };

    class ScheduleItem : public GeneralScheduleItem {
    public:
        ScheduleItem() = default;
        ScheduleItem(const ScheduleItem&) = default;
        ScheduleItem& operator=(const ScheduleItem&) = default;
        ~ScheduleItem() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u32 value1 = 0;
        u8 value2 = 0;
    };

    AlarmOutConfig() { reset(); }
    AlarmOutConfig(const AlarmOutConfig&) = default;
    AlarmOutConfig& operator=(const AlarmOutConfig&) = default;
    ~AlarmOutConfig() override;

    // Item 1 back to 0, both lists emptied.
    void reset();

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u16 value1 = 0;
    std::vector<AlarmOutItem> outputs; // item 3
    std::vector<ScheduleItem> schedule; // item 2
};

} // namespace Tavo
