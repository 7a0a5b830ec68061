#pragma once
// The catalog's building blocks. A family is a real class over its category; its blocks and
// presets are plain functions that edit records by tag; its load-time correction is a plain
// function handed to CatalogCorrected, so each level of a chain runs its own correction exactly
// once; a model is a one-line class over CatalogModel with its code and row of values; each
// family group exports its factory rows as a CatalogRows list that the factory joins.
#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelTaggedRecord.h"
#include "ZelFoundation/ZelString.h"

#include <initializer_list>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavo {

class ZelArchive;
class ZelStream;

// First parameter of every defaults constructor (model code, OEM code, name[, flags]), so that it
// can never be taken for a value constructor (OEM code, name[, flags]).
struct CatalogDefaults {
    explicit CatalogDefaults() = default;
};
inline constexpr CatalogDefaults kCatalogDefaults {};

// One factory entry: a product type, a model code and how to build its class with the entry's
// fixed extra arguments.
struct CatalogRow {
    u32 type = 0;
    u32 code = 0;
    std::unique_ptr<ZelProductInfo> (*create)(u32 oem, const ZelString& name) = nullptr;
};
using CatalogRows = std::vector<CatalogRow>;

template <class Class, auto... Extra>
std::unique_ptr<ZelProductInfo> constructCatalogClass(u32 oem, const ZelString& name)
{
    return std::make_unique<Class>(oem, name, Extra...);
}

// catalogRow<ZelProductInfo_DVR_Model90001, true>(2, 90001): built as Class(oem, name, true).
template <class Class, auto... Extra> CatalogRow catalogRow(u32 type, u32 code)
{
    return CatalogRow {type, code, &constructCatalogClass<Class, Extra...>};
}

// Adds the copy that keeps the class (models, services): every record comes along through the
// copy constructors of the chain.
template <class Self, class Base> class CatalogCopy : public Base {
public:
    using Base::Base;
    ZelProductInfo* copy() const override { return new Self(static_cast<const Self&>(*this)); }
};

// A family level whose load-time correction runs after every capability read, archive and stream
// alike, after the reads and corrections of the levels above it. Correct is a function taking
// the level's base class (or any class above it) by reference.
template <class Base, auto Correct> class CatalogCorrected : public Base {
public:
    using Base::Base;

protected:
    void readCaps(ZelArchive& archive) override
    {
        Base::readCaps(archive);
        Correct(*this);
    }
    void readCaps(ZelStream& stream) override
    {
        Base::readCaps(stream);
        Correct(*this);
    }
};

// A model class: (OEM code, name[, flags]) runs Family's defaults constructor with Code and the
// flags, then hands each value of Row to Family::applyModelRow; copy keeps the class.
//
//     class ZelProductInfo_VideoDecoder_Model70001 final
//         : public CatalogModel<ZelProductInfo_VideoDecoder_Model70001,
//               ZelProductInfo_VideoDecoder_Family70000, 70001, 1u> {
//     public:
//         using CatalogModel::CatalogModel;
//     };
template <class Self, class Family, u32 Code, auto... Row> class CatalogModel : public Family {
public:
    static constexpr u32 kModelCode = Code;

    template <class... Flags>
    CatalogModel(u32 oem, const ZelString& name, Flags... flags)
        : Family(kCatalogDefaults, Code, oem, name, flags...)
    {
        (this->applyModelRow(Row), ...);
    }

    ZelProductInfo* copy() const override { return new Self(static_cast<const Self&>(*this)); }
};

// Record edits in the vocabulary of the tables: a field is named by its record and tag. They work
// on every record that lists its fields through fields() (ZelTaggedRecord); the code sets and byte
// sets are edited as members. A tag the record does not have is a programming error
// (std::logic_error), found by the first test that builds the class.
namespace CatalogEdit {

namespace Detail {
template <bool Const> struct TagAccess {
    u8 tag;
    u32* set = nullptr; // value to write, or null to read
    u32 read = 0;
    bool found = false;

    template <class T> void scalar(u8 t, T& field)
    {
        if (t != tag)
            return;
        found = true;
        if constexpr (!Const) {
            if (set != nullptr) {
                field = static_cast<T>(*set);
                return;
            }
        }
        read = static_cast<u32>(field);
    }
    template <class T> void boolean(u8 t, T& v, ZelAbsentItem = ZelAbsentItem::Keep) { scalar(t, v); }
    template <class T> void uint8(u8 t, T& v, ZelAbsentItem = ZelAbsentItem::Keep) { scalar(t, v); }
    template <class T> void narrow(u8 t, T& v, ZelAbsentItem = ZelAbsentItem::Keep) { scalar(t, v); }
    template <class T> void uint16(u8 t, T& v, ZelAbsentItem = ZelAbsentItem::Keep) { scalar(t, v); }
    template <class T> void uint32(u8 t, T& v, ZelAbsentItem = ZelAbsentItem::Keep) { scalar(t, v); }
    template <class T> void eventCodeSet(u8, T&) { }
    template <class T> void byteSet(u8, T&) { }
};

[[noreturn]] inline void noSuchTag(u8 tag)
{
    throw std::logic_error("catalog edit of a tag the record does not have: " + std::to_string(tag));
}
} // namespace Detail

// The value of a scalar field (bools as 0 or 1).
template <class Record> u32 tag(const Record& record, u8 tag)
{
    Detail::TagAccess<true> access {tag};
    Record::fields(record, access);
    if (!access.found)
        Detail::noSuchTag(tag);
    return access.read;
}

// Sets a scalar field; a field narrower than u32 takes the value's low bits, a bool any non-zero.
template <class Record> void set(Record& record, u8 tag, u32 value)
{
    Detail::TagAccess<false> access {tag, &value};
    Record::fields(record, access);
    if (!access.found)
        Detail::noSuchTag(tag);
}

template <class Record> void set(Record& record, std::initializer_list<u8> tags, u32 value)
{
    for (const u8 t : tags)
        set(record, t, value);
}

// "Raise to value": sets the field only while it is 0 or false.
template <class Record> void raise(Record& record, u8 t, u32 value)
{
    if (tag(record, t) == 0)
        set(record, t, value);
}

// Flags true in the list, false for every other tag of the list `others`.
template <class Record>
void flags(Record& record, std::initializer_list<u8> trueTags, std::initializer_list<u8> falseTags)
{
    set(record, trueTags, 1);
    set(record, falseTags, 0);
}

// Code sets.
inline void insert(std::set<u32>& codes, std::initializer_list<u32> add)
{
    codes.insert(add);
}
inline void assign(std::set<u32>& codes, std::initializer_list<u32> values)
{
    codes = values;
}

// Codec maps: insert keeps an entry already present under the code (the record's rule); replace
// erases it first, for the blocks that change an entry of their base block.
template <class Codecs, class... Args> void insertCodec(Codecs& info, u32 code, Args... args)
{
    info.insert(typename Codecs::Codec(code, args...));
}
template <class Codecs, class... Args> void replaceCodec(Codecs& info, u32 code, Args... args)
{
    info._codecs.erase(code);
    info.insert(typename Codecs::Codec(code, args...));
}

// Version and build texts. Equality is whole and exact ("1.0.0" is not "1.0.0 " or "1.0"). The
// ordering is deliberately plain text order over UTF-16 code units, a proper prefix first, as the
// peers compare them: "4.10.0" sorts below "4.2.0".
inline bool textIs(const ZelString& text, const char16_t* value)
{
    return text.text() == value;
}
inline bool textBelow(const ZelString& text, const char16_t* bound)
{
    return text.text() < std::u16string(bound);
}
inline bool textAbove(const ZelString& text, const char16_t* bound)
{
    return text.text() > std::u16string(bound);
}

} // namespace CatalogEdit

} // namespace Tavo
