#pragma once
// Audio-alarm setup (category 7): schedule entries and texts, written and read whole. Member
// names follow the item ids; the values are carried, not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/GeneralScheduleItem.h"
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

class AudioAlarmConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 7;

    class Setting : public ZelObject {
    public:
        Setting() = default;
        Setting(const Setting&) = default;
        Setting& operator=(const Setting&) = default;
        ~Setting() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        i32 value1 = -1;
    };

    // Item 2, then the settings (item 1), then the general schedule values.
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

        bool flag2 = false;
        std::vector<Setting> settings; // item 1
    };

    AudioAlarmConfig() = default;
    AudioAlarmConfig(const AudioAlarmConfig&) = default;
    AudioAlarmConfig& operator=(const AudioAlarmConfig&) = default;
    ~AudioAlarmConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    std::vector<ScheduleItem> schedule; // item 1
    std::vector<ZelString> texts; // item 2
};

} // namespace Tavo
