#pragma once
// Video setup (category 14, version 2): camera values, the video streams, web casting, the mat
// values and the privacy masks. Written and read per bound sub-category (1 camera, 2 streaming,
// 3 web casting, 4 mat, 5 privacy masks). Member names follow the item ids where the meaning is
// not known; the values are carried, not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "ZelFoundation/ZelString.h"

#include <vector>

namespace Tavo {

class VideoConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 14;

    class Camera : public ZelObject {
    public:
        Camera() = default;
        Camera(const Camera&) = default;
        Camera& operator=(const Camera&) = default;
        ~Camera() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u8 value1 = 0;
        u8 value2 = 0;
        i32 value3 = 0;
        u8 value4 = 0;
        u32 value5 = 0;
        u32 value6 = 0;
        u8 value7 = 0;
        u8 value8 = 0;
        u8 value9 = 0;
        u8 value10 = 0;
        float value11 = 0;
        float value12 = 0;
        i32 value13 = 0;
        u8 value14 = 0;
        u8 value15 = 0;
        u8 value16 = 0;
        u8 value17 = 0;
        u32 value18 = 0;
        u32 value19 = 0;
        u8 value20 = 0;
        u8 value21 = 0;
    };

    class Rectangle : public ZelObject {
    public:
        Rectangle() = default;
        Rectangle(u32 v1, u32 v2, u32 v3, u32 v4, const ZelString& text)
            : value1(v1)
            , value2(v2)
            , value3(v3)
            , value4(v4)
            , text5(text)
        {
        }
        Rectangle(const Rectangle&) = default;
        Rectangle& operator=(const Rectangle&) = default;
        ~Rectangle() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u32 value1 = 0;
        u32 value2 = 0;
        u32 value3 = 0;
        u32 value4 = 0;
        ZelString text5;
    };

    class Streaming : public ZelObject {
    public:
        // One stream. The two flags and the five values (items 3 to 7) also travel in the older
        // two-stream form.
        class StreamConfig : public ZelObject {
        public:
            StreamConfig() = default;
            StreamConfig(bool on, bool second, u8 v3, u8 v4, u8 v5, u8 v6, u8 v7, u16 v9, u16 v10)
                : on(on)
                , second(second)
                , value3(v3)
                , value4(v4)
                , value5(v5)
                , value6(v6)
                , value7(v7)
                , value9(v9)
                , value10(v10)
            {
            }
            StreamConfig(const StreamConfig&) = default;
            StreamConfig& operator=(const StreamConfig&) = default;
            ~StreamConfig() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            bool on = false; // item 1
            bool second = false; // item 2
            u8 value3 = 0;
            u8 value4 = 0;
            u8 value5 = 0;
            u8 value6 = 0;
            u8 value7 = 0;
            u16 value9 = 0;
            u16 value10 = 0;
            Rectangle rectangle; // item 8
        };

        Streaming() = default;
        Streaming(const Streaming&) = default;
        Streaming& operator=(const Streaming&) = default;
        ~Streaming() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Item 12 when there are streams, items 13 to 16, then the older form.
        void writeTo(ZelArchive& archive) const override;
        // Item 12 (a count of 0 keeps the streams) and items 13 to 16; an archive holding only
        // the older form is read through readLegacyItems.
        void readFrom(ZelArchive& archive) override;

        // Items 1 to 11 from the first two streams; nothing with fewer than two.
        virtual void writeLegacyItems(ZelArchive& archive) const;
        // Replaces the streams by the two of the older form.
        virtual void readLegacyItems(ZelArchive& archive);

        std::vector<StreamConfig> streams; // item 12
        u32 value13 = 0;
        u32 value14 = 0;
        u32 value15 = 0;
        u32 value16 = 0;
    };

    // No items: its container is empty.
    class Webcasting : public ZelObject {
    public:
        Webcasting() = default;
        Webcasting(const Webcasting&) = default;
        Webcasting& operator=(const Webcasting&) = default;
        ~Webcasting() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;
    };

    class Mat : public ZelObject {
    public:
        Mat() = default;
        Mat(const Mat&) = default;
        Mat& operator=(const Mat&) = default;
        ~Mat() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u8 value1 = 0;
        u32 value2 = 0;
        u32 value3 = 0;
        std::vector<u32> list4;
    };

    class PrivacyMask : public ZelObject {
    public:
        class PrivacyMaskItem : public ZelObject {
        public:
            PrivacyMaskItem() = default;
            PrivacyMaskItem(const PrivacyMaskItem&) = default;
            PrivacyMaskItem& operator=(const PrivacyMaskItem&) = default;
            ~PrivacyMaskItem() override;

            using ZelObject::readFrom;
            using ZelObject::writeTo;
            void writeTo(ZelArchive& archive) const override;
            void readFrom(ZelArchive& archive) override;

            bool flag2 = false;
            std::vector<Rectangle> rectangles; // item 1
        };

        PrivacyMask() = default;
        PrivacyMask(const PrivacyMask&) = default;
        PrivacyMask& operator=(const PrivacyMask&) = default;
        ~PrivacyMask() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        std::vector<PrivacyMaskItem> masks; // item 1
        u32 value2 = 0;
        u32 value3 = 0;
        u32 value4 = 0;
        u16 value5 = 0;
        u16 value6 = 0;
    };

    VideoConfig()
        : BaseConfig(2)
    {
    }
    VideoConfig(const VideoConfig&) = default;
    VideoConfig& operator=(const VideoConfig&) = default;
    ~VideoConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    Camera camera; // sub-category 1
    Streaming streaming; // sub-category 2
    Webcasting webcasting; // sub-category 3
    Mat mat; // sub-category 4
    PrivacyMask privacyMask; // sub-category 5
};

} // namespace Tavo
