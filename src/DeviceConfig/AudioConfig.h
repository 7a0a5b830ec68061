/*
 * Declares the audio configuration: a top-level object with category id 8 and format version 2
 * that holds a u16 value and lists of input and output records. The nested records are archivable
 * objects of their own. Every class here writes and reads through the item tables of its source
 * file.
 */
#pragma once
// Audio setup (category 8, version 2): a value and the audio inputs and outputs, written and read
// whole. Member names follow the item ids; the values are carried, not interpreted.
#include "DeviceConfig/BaseConfig.h"
#include "ZelFoundation/ZelObject.h"

#include <vector>

namespace Tavo {

class AudioConfig : public ZelObject, public BaseConfig {
public:
    static constexpr u8 kCategoryId = 8;

    class AudioIn : public ZelObject {
    public:
        AudioIn() = default;
        AudioIn(const AudioIn&) = default;
        AudioIn& operator=(const AudioIn&) = default;
        ~AudioIn() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u8 value1 = 0;
        u32 value2 = 0;
        u32 value3 = 0;
        // Item 4, a byte list of any length, written after the three scalar items.
        std::vector<u8> list4;
    };

    class AudioOut : public ZelObject {
    public:
        AudioOut() = default;
        AudioOut(const AudioOut&) = default;
        AudioOut& operator=(const AudioOut&) = default;
        ~AudioOut() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        void writeTo(ZelArchive& archive) const override;
        void readFrom(ZelArchive& archive) override;

        u8 value1 = 0;
        u32 value2 = 0;
    };

    // Passes version 2 to BaseConfig, whose default is 1.
    AudioConfig()
        : BaseConfig(2)
    {
    }
    AudioConfig(const AudioConfig&) = default;
    AudioConfig& operator=(const AudioConfig&) = default;
    ~AudioConfig() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    // Item 1, written before both lists.
    u16 value1 = 0;
    std::vector<AudioIn> inputs; // item 2
    std::vector<AudioOut> outputs; // item 3
};

} // namespace Tavo
