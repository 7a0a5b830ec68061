#pragma once
// A tree of valid-value records for setup fields: two codes, three typed values, a text, a
// number, a list of further values and two lists of nested records. Carried, not interpreted.
// List entries are shared: a copy holds the same entries, and a read puts fresh entries in every
// slot, so entries shared with a copy never change.
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelString.h"

#include <memory>
#include <vector>

namespace Tavo {

class ZelSetupValidValue : public ZelObject {
public:
    class Value : public ZelObject {
    public:
        static constexpr u32 kInitialCapacity = 64;

        explicit Value(u8 valueType = 0, const ZelString& valueText = ZelString());
        Value(const Value&) = default;
        Value& operator=(const Value&) = default;
        ~Value() override;

        using ZelObject::readFrom;
        using ZelObject::writeTo;
        // Item 1 type, item 2 text, item 3 the raw bytes unless empty.
        void writeTo(ZelArchive& archive) const override;
        // A present item 3 replaces the raw bytes and clears the empty flag.
        void readFrom(ZelArchive& archive) override;

        bool isEmpty() const { return _empty; }
        const ZelMemoryStream& raw() const { return _raw; }
        // Replaces the raw bytes and clears the empty flag.
        void setRaw(const void* data, u32 size);

        u8 type = 0;
        ZelString text;

    private:
        bool _empty = true;
        ZelMemoryStream _raw;
    };

    ZelSetupValidValue() = default;
    // Copies the codes, values, text and number, and shares the list entries.
    ZelSetupValidValue(const ZelSetupValidValue&) = default;
    ZelSetupValidValue& operator=(const ZelSetupValidValue&) = default;
    ~ZelSetupValidValue() override;

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;

    u8 code1 = 0;
    u8 code2 = 0;
    Value value3;
    Value value4;
    Value value5;
    ZelString text6;
    u32 number7 = 0;
    std::vector<std::shared_ptr<Value>> values; // item 8
    std::vector<std::shared_ptr<ZelSetupValidValue>> records10; // item 10
    std::vector<std::shared_ptr<ZelSetupValidValue>> records9; // item 9
};

} // namespace Tavo
