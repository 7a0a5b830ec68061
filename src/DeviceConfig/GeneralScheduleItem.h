#pragma once
// Base of the schedule entries. Its three values take the top item ids (253 to 255) so that
// every subclass numbers its own items from 1; a subclass writes its own items first and then
// these, by appending scheduleItems() to its item list. The values are carried, not interpreted.
#include "DeviceConfig/ConfigArchive.h"

namespace Tavo {

class GeneralScheduleItem : public ZelObject {
public:
    GeneralScheduleItem() = default;
    GeneralScheduleItem(const GeneralScheduleItem&) = default;
    GeneralScheduleItem& operator=(const GeneralScheduleItem&) = default;
    ~GeneralScheduleItem() override;

    // 255, 0, 0.
    void resetSchedule();

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Items 253 to 255 alone.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    static constexpr auto scheduleItems()
    {
        return cfg::items(cfg::item<253>(&GeneralScheduleItem::schedule253),
            cfg::item<254>(&GeneralScheduleItem::schedule254),
            cfg::item<255>(&GeneralScheduleItem::schedule255));
    }

    u8 schedule253 = 255;
    u32 schedule254 = 0;
    u32 schedule255 = 0;
};

} // namespace Tavo
