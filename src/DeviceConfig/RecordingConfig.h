/*
 * Declares the recording configuration as one ZelObject holding four nested ZelObjects, each
 * overriding writeTo and readFrom with its own item table defined in the .cpp. Schedule owns a
 * list of ScheduleItem, each built on GeneralScheduleItem with six lists of Setting. PreEvent owns
 * a list of items that each embed one Schedule::Setting. Every class has defaulted copy
 * operations, so a copy duplicates all nested lists member by member.
 */
#pragma once
// Recording setup (category 12): general values, the recording schedule, pre-event settings and
// memory-card recording. Written and read per bound sub-category (1 general, 2 schedule,
// 3 pre-event, 4 memory card). Member names follow the item ids; the values are carried, not
// interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/GeneralScheduleItem.h"

#include <vector>

namespace Tavo {

class RecordingConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 12;

    class General : public ZelObject {
    public:
        General() = default;
        General(const General&) = default;
        General& operator=(const General&) = default;
        ~General() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // The using-declarations above bring ZelObject's other readFrom and writeTo overloads into
        // scope. Without them, declaring these overrides would hide every base overload of the
        // same name.
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        // General has no reset, so these initialisers are the only starting values a
        // default-constructed General has.
        bool flag1 = false;
        u16 value2 = 0;
        bool flag3 = false;
        u16 value4 = 0;
        u16 value5 = 0;
        bool flag6 = false;
        // Item 12 sits here, between items 6 and 7. Its archive id comes from the binding in the
        // .cpp, not from this position.
        u8 value12 = 0;
        bool flag7 = false;
        u8 value8 = 0;
        u8 value9 = 0;
        u8 value10 = 0;
        u8 value11 = 0;
    };

    class Schedule : public ZelObject {
    public:
        // One setting; used by the schedule entries and the pre-event entries.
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

            u8 value1 = 0;
            u8 value2 = 0;
            u8 value3 = 0;
            u16 value4 = 0;
        };

        // Six lists of settings (items 1 to 6), then the general schedule values.
        class ScheduleItem : public GeneralScheduleItem {
        public:
            // Runs reset() rather than relying on member defaults, so a new entry holds the values
            // reset() sets, including the base schedule values.
            ScheduleItem() { reset(); }
            // Copying keeps the GeneralScheduleItem part and the six lists; it does not call
            // reset().
            ScheduleItem(const ScheduleItem&) = default;
            ScheduleItem& operator=(const ScheduleItem&) = default;
            ~ScheduleItem() override;

            // 255, 0, 0 and six empty lists.
            void reset();

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            // Lists 1 to 6 are bound to item ids 1 to 6, in that order.
            std::vector<Setting> list1;
            std::vector<Setting> list2;
            std::vector<Setting> list3;
            std::vector<Setting> list4;
            std::vector<Setting> list5;
            std::vector<Setting> list6;
        };

        // Calls reset() while entries is still empty, so a new Schedule starts with no entries and
        // flag1 false.
        Schedule() { reset(); }
        Schedule(const Schedule&) = default;
        Schedule& operator=(const Schedule&) = default;
        ~Schedule() override;

        // Resets every entry, then empties the list.
        void reset();

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        bool flag1 = false;
        std::vector<ScheduleItem> entries; // item 2
    };

    class PreEvent : public ZelObject {
    public:
        class PreEventItem : public ZelObject {
        public:
            PreEventItem() = default;
            PreEventItem(const PreEventItem&) = default;
            PreEventItem& operator=(const PreEventItem&) = default;
            ~PreEventItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            bool flag1 = false;
            // This is the same Setting type the schedule lists use, so it is read and written by
            // Setting's methods and table.
            Schedule::Setting setting2;
        };

        // Unlike Schedule, PreEvent has no reset(); a new one simply starts with an empty list.
        PreEvent() = default;
        PreEvent(const PreEvent&) = default;
        PreEvent& operator=(const PreEvent&) = default;
        ~PreEvent() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<PreEventItem> entries; // item 1
    };

    class SDRecording : public ZelObject {
    public:
        SDRecording() = default;
        SDRecording(const SDRecording&) = default;
        SDRecording& operator=(const SDRecording&) = default;
        ~SDRecording() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        bool flag1 = false;
        bool flag2 = false;
        // Items 3 and 4 are 32-bit, the widest fields in this record; list5 is a byte list bound
        // as item 5.
        u32 value3 = 0;
        u32 value4 = 0;
        std::vector<u8> list5;
        u8 value6 = 0;
        u8 value7 = 0;
        u8 value8 = 0;
        u8 value9 = 0;
    };

    // Member construction runs Schedule's constructor, so schedule starts reset, with no entries.
    RecordingConfig() = default;
    RecordingConfig(const RecordingConfig&) = default;
    RecordingConfig& operator=(const RecordingConfig&) = default;
    ~RecordingConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    General general; // sub-category 1
    Schedule schedule; // sub-category 2
    PreEvent preEvent; // sub-category 3
    SDRecording sdRecording; // sub-category 4
};

} // namespace Tavo
