#pragma once
// Event setup (category 13, version 2): alarm inputs, motion with its zone grids, video loss,
// video blind, text input, system events, audio, trip zones, tampering and the notification
// schedule, each with the actions it takes. Written and read per bound sub-category (ids 1 to
// 10). Member names follow the item ids where the meaning is not known; the values are carried,
// not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "DeviceConfig/GeneralScheduleItem.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTime.h"

#include <vector>

namespace Tavo {

class EventConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 13;

    // What one event does.
    class ActionToTake : public ZelObject {
    public:
        ActionToTake() = default;
        ActionToTake(const ActionToTake&) = default;
        ActionToTake& operator=(const ActionToTake&) = default;
        ~ActionToTake() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u32 value1 = 0;
        i32 value2 = -1;
        bool flag3 = false;
        u32 value4 = 0;
        i8 value5 = -1;
        i8 value6 = -1;
        bool flag7 = false;
        u32 value8 = 0;
        bool flag9 = false;
        u8 value10 = 0;
        u8 value11 = 0;
        bool flag13 = false;
        std::vector<u8> list12;
    };

    class AlarmIn : public ZelObject {
    public:
        class AlarmInItem : public ZelObject {
        public:
            AlarmInItem() = default;
            AlarmInItem(const AlarmInItem&) = default;
            AlarmInItem& operator=(const AlarmInItem&) = default;
            ~AlarmInItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            bool flag1 = false;
            ZelString text2;
            u8 value3 = 0;
            ActionToTake action; // item 4
        };

        AlarmIn() = default;
        AlarmIn(const AlarmIn&) = default;
        AlarmIn& operator=(const AlarmIn&) = default;
        ~AlarmIn() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<AlarmInItem> items; // item 1
        i8 value2 = -1;
    };

    class Motion : public ZelObject {
    public:
        // One motion entry with its zone grid: one byte per cell, row after row (cell (r, c) at
        // r * width + c), 0 off and 1 on. The grid also travels packed, one bit per cell, in the
        // older item 2.
        class MotionItem : public ZelObject {
        public:
            explicit MotionItem(u16 width = 0, u16 height = 0)
                : gridWidth(width)
                , gridHeight(height)
            {
            }
            MotionItem(const MotionItem&) = default;
            MotionItem& operator=(const MotionItem&) = default;
            ~MotionItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            // Item 1; when the grid holds a byte, item 2 (the older form) and item 9 (one byte
            // per cell); items 3 to 8.
            void writeTo(ZelArchive& archive) const override;
            // Empties the grid, then reads item 9 or else item 2; the grid size is the owner's.
            void readFrom(ZelArchive& archive) override;

            // The grid bits, gridWidth x gridHeight cells, least significant bit first; cells the
            // grid lacks count as 0.
            std::vector<u8> packedGrid() const;
            // Recognises a packed grid (a byte other than 0 and 1) and expands it to one byte
            // per cell. Refused (ZelException code ZelArchive::Malformed, grid unchanged) when
            // it holds fewer than the gridWidth x gridHeight bits, so the grid never grows beyond
            // eight cells per byte received.
            void unpackGrid();

            bool flag1 = false;
            // Set when the grid read last arrived packed; the older item 2 is then written one
            // byte per cell, as the peers that sent it expect.
            bool gridPacked = false;
            std::vector<u8> grid;
            u32 value3 = 1;
            u32 value4 = 1;
            u32 value5 = 1;
            u32 value6 = 1;
            bool flag7 = false;
            u16 gridWidth = 0;
            u16 gridHeight = 0;
            ActionToTake action; // item 8
        };

        Motion() = default;
        Motion(const Motion&) = default;
        Motion& operator=(const Motion&) = default;
        ~Motion() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        // After an archive that carries the entries (item 9), every entry takes the grid size of
        // items 3 and 4 and is unpacked.
        void readFrom(ZelArchive& archive) override;

        u16 value1 = 0;
        u16 value2 = 0;
        u16 gridWidth = 0; // item 3
        u16 gridHeight = 0; // item 4
        bool flag5 = false;
        i32 value6 = -1;
        u32 value7 = 0;
        u32 value8 = 0;
        std::vector<MotionItem> items; // item 9
    };

    class VideoLoss : public ZelObject {
    public:
        class VideoLossItem : public ZelObject {
        public:
            VideoLossItem() = default;
            VideoLossItem(const VideoLossItem&) = default;
            VideoLossItem& operator=(const VideoLossItem&) = default;
            ~VideoLossItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            float value1 = 0.1f;
            ActionToTake action; // item 2
        };

        VideoLoss() = default;
        VideoLoss(const VideoLoss&) = default;
        VideoLoss& operator=(const VideoLoss&) = default;
        ~VideoLoss() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<VideoLossItem> items; // item 1
        bool flag2 = false;
        u32 value3 = 0;
        u32 value4 = 0;
        u16 value5 = 0;
    };

    class VideoBlind : public ZelObject {
    public:
        class VideoBlindItem : public ZelObject {
        public:
            VideoBlindItem() = default;
            VideoBlindItem(const VideoBlindItem&) = default;
            VideoBlindItem& operator=(const VideoBlindItem&) = default;
            ~VideoBlindItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            bool flag5 = false;
            u8 value1 = 1;
            u8 value2 = 1;
            i16 value3 = 0;
            ActionToTake action; // item 4
        };

        VideoBlind() = default;
        VideoBlind(const VideoBlind&) = default;
        VideoBlind& operator=(const VideoBlind&) = default;
        ~VideoBlind() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<VideoBlindItem> items; // item 1
        bool flag2 = false;
        u32 value3 = 0;
        u32 value4 = 0;
    };

    class TextIn : public ZelObject {
    public:
        class TextInItem : public ZelObject {
        public:
            class TextInSetup : public ZelObject {
            public:
                // The text-input port settings.
                class TextInPort : public ZelObject {
                public:
                    TextInPort() = default;
                    TextInPort(const TextInPort&) = default;
                    TextInPort& operator=(const TextInPort&) = default;
                    ~TextInPort() override;

                    using ZelObject::readFrom;
                    using ZelObject::writeTo;
                    void writeTo(ZelArchive& archive) const override;
                    void readFrom(ZelArchive& archive) override;

                    u8 value1 = 0;
                    u8 value2 = 5;
                    u8 value3 = 8;
                    u8 value4 = 1;
                    u8 value5 = 0;
                    u16 value6 = 0;
                };

                TextInSetup() = default;
                TextInSetup(const TextInSetup&) = default;
                TextInSetup& operator=(const TextInSetup&) = default;
                ~TextInSetup() override;

                using ZelObject::readFrom;
                using ZelObject::writeTo;
                void writeTo(ZelArchive& archive) const override;
                void readFrom(ZelArchive& archive) override;

                TextInPort port; // item 1
                u8 value2 = 1;
                bool flag3 = false;
                ZelString text4;
                ZelString text5;
                u8 value6 = 0;
                ZelString text7;
                ZelString text8;
                bool flag9 = false;
                ZelTime time10; // a bare packed value in the archive
            };

            TextInItem() = default;
            TextInItem(const TextInItem&) = default;
            TextInItem& operator=(const TextInItem&) = default;
            ~TextInItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            TextInSetup setup; // item 1
            ZelString text2;
            ActionToTake action; // item 3
        };

        TextIn() = default;
        TextIn(const TextIn&) = default;
        TextIn& operator=(const TextIn&) = default;
        ~TextIn() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<TextInItem> items; // item 1
    };

    class System : public ZelObject {
    public:
        class RecordCheckSchedule : public ZelObject {
        public:
            RecordCheckSchedule() = default;
            RecordCheckSchedule(const RecordCheckSchedule&) = default;
            RecordCheckSchedule& operator=(const RecordCheckSchedule&) = default;
            ~RecordCheckSchedule() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            u8 value1 = 255;
            u32 value2 = 0;
            u32 value3 = 0;
            u16 value4 = 0;
        };

        System() = default;
        System(const System&) = default;
        System& operator=(const System&) = default;
        ~System() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u16 value1 = 0;
        ActionToTake action2;
        ActionToTake action3;
        ActionToTake action4;
        ActionToTake action5;
        std::vector<u16> list8;
        ActionToTake action9;
        u8 value10 = 50;
        ActionToTake action11;
        ActionToTake action12;
        u8 value13 = 50;
        ActionToTake action14;
        u8 value15 = 0;
        u8 value16 = 50;
        ActionToTake action23;
        ActionToTake action17;
        ActionToTake action18;
        ActionToTake action19;
        ActionToTake action20;
        bool flag22 = false;
        std::vector<RecordCheckSchedule> recordChecks; // item 6
        ActionToTake action7;
        ActionToTake action21;
    };

    // The first entry also stands directly in this container (items 1 to 8), the form older
    // peers read and write.
    class Audio : public ZelObject {
    public:
        class AudioItem : public ZelObject {
        public:
            AudioItem() = default;
            AudioItem(const AudioItem&) = default;
            AudioItem& operator=(const AudioItem&) = default;
            ~AudioItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            bool flag1 = false;
            u8 value2 = 1;
            float value3 = 0;
            bool flag4 = false;
            u32 value5 = 0;
            u32 value6 = 0;
            u8 value7 = 0;
            ActionToTake action; // item 8
        };

        Audio() = default;
        Audio(const Audio&) = default;
        Audio& operator=(const Audio&) = default;
        ~Audio() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Item 200 and the first entry's own items, when there is an entry.
        void writeTo(ZelArchive& archive) const override;
        // Item 200; without it, exactly one entry from the container's own items 1 to 8 when
        // one of them is present; with neither, the list stays as it is.
        void readFrom(ZelArchive& archive) override;

        std::vector<AudioItem> items; // item 200
    };

    class TripZone : public ZelObject {
    public:
        class TripZoneItem : public ZelObject {
        public:
            TripZoneItem() = default;
            TripZoneItem(const TripZoneItem&) = default;
            TripZoneItem& operator=(const TripZoneItem&) = default;
            ~TripZoneItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            bool flag1 = false;
            bool flag4 = false;
            u8 value7 = 0;
            u32 value2 = 1;
            u32 value3 = 1;
            std::vector<u8> list5;
            ActionToTake action; // item 6
        };

        TripZone() = default;
        TripZone(const TripZone&) = default;
        TripZone& operator=(const TripZone&) = default;
        ~TripZone() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        i32 value1 = -1;
        u32 value2 = 0;
        u32 value3 = 0;
        u16 value5 = 0;
        u16 value6 = 0;
        std::vector<TripZoneItem> items; // item 4
    };

    class Tampering : public ZelObject {
    public:
        class TamperingItem : public ZelObject {
        public:
            TamperingItem() = default;
            TamperingItem(const TamperingItem&) = default;
            TamperingItem& operator=(const TamperingItem&) = default;
            ~TamperingItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            bool flag1 = false;
            u8 value2 = 1;
            i16 value3 = -1;
            ActionToTake action; // item 4
        };

        Tampering() = default;
        Tampering(const Tampering&) = default;
        Tampering& operator=(const Tampering&) = default;
        ~Tampering() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        bool flag2 = false;
        u32 value3 = 0;
        u32 value4 = 0;
        std::vector<TamperingItem> items; // item 1
    };

    class NotificationSchedule : public ZelObject {
    public:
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

            ActionToTake action; // item 1
            std::vector<u16> list2;
        };

        NotificationSchedule() = default;
        NotificationSchedule(const NotificationSchedule&) = default;
        NotificationSchedule& operator=(const NotificationSchedule&) = default;
        ~NotificationSchedule() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<ScheduleItem> items; // item 1
    };

    EventConfig()
        : BaseConfig(2)
    {
    }
    EventConfig(const EventConfig&) = default;
    EventConfig& operator=(const EventConfig&) = default;
    ~EventConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    AlarmIn alarmIn; // sub-category 1
    Motion motion; // sub-category 2
    VideoLoss videoLoss; // sub-category 3
    VideoBlind videoBlind; // sub-category 4
    TextIn textIn; // sub-category 5
    System system; // sub-category 6
    Audio audio; // sub-category 7
    TripZone tripZone; // sub-category 8
    Tampering tampering; // sub-category 9
    NotificationSchedule notificationSchedule; // sub-category 10
};

} // namespace Tavo
