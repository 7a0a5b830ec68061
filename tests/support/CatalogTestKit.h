#pragma once
// Helpers for the catalog tests.
//
// ProductItem writes a peer's product-info item by hand, identity and capability records item by
// item by key and tag (never through the record classes), so a test can leave out any record or
// tag, or store values no constructor would.
//
// capsText renders a product's capabilities from its archive form: one line per capability key,
// "key: tag=value tag=value ...", tags ascending. Values: BOOL true/false, numbers in decimal,
// arrays of 32-bit numbers (the code sets) sorted as {1,100,104}, other number arrays in stored
// order as {..}, strings as "text", object arrays as [(1=3 3=true) (1=4 3=true)], nested objects
// as (..). Goldens are typed from the tables, never taken from this output.
//
// checkWiring checks one factory wiring row: the type factory builds the expected class with the
// expected model list, and readProductInfo of a hand-made item gives the same class with the
// stored list.
#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/ProductTestKit.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cxxabi.h>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace Tavo::Testing {

// One item of a hand-made record.
struct Item {
    enum Kind { Bool, U8, U16, U32, U8s, U16s, U32s, Objects, Text } kind = U8;
    u8 tag = 0;
    u32 value = 0;
    std::vector<u32> values;
    std::vector<std::vector<Item>> objects;
    std::u16string text;
};

inline Item flag(u8 tag, bool value)
{
    return Item {Item::Bool, tag, value ? 1u : 0u, {}, {}, {}};
}
inline Item byte(u8 tag, u32 value)
{
    return Item {Item::U8, tag, value, {}, {}, {}};
}
inline Item word(u8 tag, u32 value)
{
    return Item {Item::U16, tag, value, {}, {}, {}};
}
inline Item dword(u8 tag, u32 value)
{
    return Item {Item::U32, tag, value, {}, {}, {}};
}
inline Item bytes(u8 tag, std::vector<u32> values)
{
    return Item {Item::U8s, tag, 0, std::move(values), {}, {}};
}
inline Item words(u8 tag, std::vector<u32> values)
{
    return Item {Item::U16s, tag, 0, std::move(values), {}, {}};
}
inline Item dwords(u8 tag, std::vector<u32> values)
{
    return Item {Item::U32s, tag, 0, std::move(values), {}, {}};
}
inline Item objects(u8 tag, std::vector<std::vector<Item>> elements)
{
    return Item {Item::Objects, tag, 0, {}, std::move(elements), {}};
}
inline Item text(u8 tag, std::u16string value)
{
    return Item {Item::Text, tag, 0, {}, {}, std::move(value)};
}

inline void writeItems(ZelArchive& archive, const std::vector<Item>& items);

inline void writeItem(ZelArchive& a, const Item& item)
{
    switch (item.kind) {
    case Item::Bool:
        a.writeBool(item.tag, item.value != 0);
        break;
    case Item::U8:
        a.writeUInt8(item.tag, static_cast<u8>(item.value));
        break;
    case Item::U16:
        a.writeUInt16(item.tag, static_cast<u16>(item.value));
        break;
    case Item::U32:
        a.writeUInt32(item.tag, item.value);
        break;
    case Item::U8s: {
        std::vector<u8> v(item.values.begin(), item.values.end());
        a.writeUInt8Array(item.tag, v.data(), static_cast<u32>(v.size()));
        break;
    }
    case Item::U16s: {
        std::vector<u16> v(item.values.begin(), item.values.end());
        a.writeUInt16Array(item.tag, v.data(), static_cast<u32>(v.size()));
        break;
    }
    case Item::U32s:
        a.writeUInt32Array(item.tag, item.values.data(), static_cast<u32>(item.values.size()));
        break;
    case Item::Objects: {
        std::vector<Items> elements;
        for (const auto& element : item.objects)
            elements.emplace_back([element](ZelArchive& e) { writeItems(e, element); });
        a.writeObjects(item.tag, elements.begin(), elements.end());
        break;
    }
    case Item::Text:
        a.writeObject(item.tag, ZelString(item.text));
        break;
    }
}

inline void writeItems(ZelArchive& archive, const std::vector<Item>& items)
{
    for (const Item& item : items)
        writeItem(archive, item);
}

// A peer's product-info item: identity keys 128, 1 to 5 and 10 to 12, then the records given.
class ProductItem {
public:
    ProductItem(u32 type, std::vector<u32> codes)
        : _type(type)
        , _codes(std::move(codes))
    {
    }

    ProductItem& vendor(u32 v)
    {
        _vendor = v;
        return *this;
    }
    ProductItem& oem(u32 v)
    {
        _oem = v;
        return *this;
    }
    ProductItem& name(std::u16string v)
    {
        _name = std::move(v);
        return *this;
    }
    ProductItem& hw(std::u16string v)
    {
        _hw = std::move(v);
        return *this;
    }
    ProductItem& sw(std::u16string v)
    {
        _sw = std::move(v);
        return *this;
    }
    ProductItem& build(std::u16string v)
    {
        _build = std::move(v);
        return *this;
    }
    // A capability record under its product-level key, item by item.
    ProductItem& record(u8 key, std::vector<Item> items)
    {
        _records.push_back({key, std::move(items)});
        return *this;
    }

    void writeTo(ZelArchive& a) const
    {
        a.writeUInt8(128, 1);
        a.writeUInt32(1, _type);
        a.writeUInt32(2, _vendor);
        a.writeUInt32Array(3, _codes.data(), static_cast<u32>(_codes.size()));
        a.writeUInt32(4, _oem);
        a.writeObject(5, ZelString(_name));
        a.writeObject(10, ZelString(_hw));
        a.writeObject(11, ZelString(_sw));
        a.writeObject(12, ZelString(_build));
        for (const auto& [key, items] : _records)
            a.writeObject(key, Items([&items](ZelArchive& r) { writeItems(r, items); }));
    }

    // An archive holding the item under key.
    Bytes archive(u8 key = 2) const
    {
        return archiveWith(key, Items([this](ZelArchive& a) { writeTo(a); }));
    }

    // The item read through readProductInfo.
    std::unique_ptr<ZelProductInfo> read() const
    {
        ArchiveReader reader(archive(2));
        return readProductInfo(reader.archive(), 2);
    }

private:
    u32 _type;
    std::vector<u32> _codes;
    u32 _vendor = 1;
    u32 _oem = 0;
    std::u16string _name = u"N";
    std::u16string _hw;
    std::u16string _sw;
    std::u16string _build;
    std::vector<std::pair<u8, std::vector<Item>>> _records;
};

namespace CatalogText {

inline std::string scalar(ZelArchive& a, u8 key, u8 type)
{
    switch (type) {
    case ZelArchive::BOOL: {
        bool v = false;
        a.readBool(key, v);
        return v ? "true" : "false";
    }
    case ZelArchive::INT8: {
        i8 v = 0;
        a.readInt8(key, v);
        return std::to_string(v);
    }
    case ZelArchive::UINT8: {
        u8 v = 0;
        a.readUInt8(key, v);
        return std::to_string(v);
    }
    case ZelArchive::INT16: {
        i16 v = 0;
        a.readInt16(key, v);
        return std::to_string(v);
    }
    case ZelArchive::UINT16: {
        u16 v = 0;
        a.readUInt16(key, v);
        return std::to_string(v);
    }
    case ZelArchive::INT32: {
        i32 v = 0;
        a.readInt32(key, v);
        return std::to_string(v);
    }
    case ZelArchive::UINT32: {
        u32 v = 0;
        a.readUInt32(key, v);
        return std::to_string(v);
    }
    default: {
        u32 size = 0;
        a.hasItem(key, nullptr, &size);
        return "bin(" + std::to_string(size) + ")";
    }
    }
}

inline std::string container(ZelArchive& a);

// The child container under key of the current container.
inline std::string child(ZelArchive& a, u8 key)
{
    u8 t1 = 0, t2 = 0;
    u32 size2 = 0;
    a.pathInto(key);
    const bool has1 = a.hasItem(1, &t1);
    const bool has2 = a.hasItem(2, &t2, &size2);
    const bool has3 = a.hasItem(3);
    u32 count = 0;
    if (has1 && t1 == ZelArchive::UINT32)
        a.readUInt32(1, count);
    std::ostringstream out;
    if (has1 && t1 == ZelArchive::UINT32 && has2 && t2 == ZelArchive::BINARY && !has3) {
        a.pathOut();
        const u32 width = count == 0 ? 0 : size2 / count;
        std::vector<u32> values(count);
        if (width == 1) {
            std::vector<u8> v(count);
            a.readUInt8Array(key, v.data(), 0, count);
            values.assign(v.begin(), v.end());
        } else if (width == 2) {
            std::vector<u16> v(count);
            a.readUInt16Array(key, v.data(), 0, count);
            values.assign(v.begin(), v.end());
        } else if (width == 4) {
            a.readUInt32Array(key, values.data(), 0, count);
            std::sort(values.begin(), values.end());
        }
        out << "{";
        for (std::size_t i = 0; i < values.size(); ++i)
            out << (i ? "," : "") << values[i];
        out << "}";
        return out.str();
    }
    if (has1 && t1 == ZelArchive::UINT16 && (!has2 || t2 == ZelArchive::BINARY) && !has3) {
        a.pathOut();
        ZelString s;
        a.readObject(key, s);
        return "\"" + s.toUtf8() + "\"";
    }
    if (has1 && t1 == ZelArchive::UINT32 && (count == 0 ? !has2 : (has2 && t2 == ZelArchive::PATH))) {
        out << "[";
        for (u32 i = 0; i < count && i + 2 <= 255; ++i) {
            a.pathInto(static_cast<u8>(i + 2));
            out << (i ? " " : "") << "(" << container(a) << ")";
            a.pathOut();
        }
        out << "]";
        a.pathOut();
        return out.str();
    }
    out << "(" << container(a) << ")";
    a.pathOut();
    return out.str();
}

// "tag=value ..." for every item of the current container, tags ascending.
inline std::string container(ZelArchive& a)
{
    std::string text;
    for (unsigned key = 0; key <= 255; ++key) {
        u8 type = 0;
        if (!a.hasItem(static_cast<u8>(key), &type))
            continue;
        if (!text.empty())
            text += ' ';
        text += std::to_string(key) + '=';
        text += type == ZelArchive::PATH ? child(a, static_cast<u8>(key))
                                         : scalar(a, static_cast<u8>(key), type);
    }
    return text;
}

} // namespace CatalogText

// Every capability key of the product's archive form (keys 13 to 127 and 129 to 255), one line
// each: "key: tag=value ...".
inline std::string capsText(const ZelProductInfo& product)
{
    ArchiveReader reader(archiveWith(1, product));
    ZelArchive& a = reader.archive();
    a.pathInto(1);
    std::string text;
    for (unsigned key = 13; key <= 255; ++key) {
        u8 type = 0;
        if (key == 128 || !a.hasItem(static_cast<u8>(key), &type))
            continue;
        text += std::to_string(key) + ": ";
        if (type == ZelArchive::PATH) {
            a.pathInto(static_cast<u8>(key));
            text += CatalogText::container(a);
            a.pathOut();
        } else {
            text += CatalogText::scalar(a, static_cast<u8>(key), type);
        }
        text += '\n';
    }
    return text;
}

// The line of one key, without "key: " and the newline; empty when the key is not written.
inline std::string capsLine(const ZelProductInfo& product, u8 key)
{
    const std::string all = capsText(product);
    const std::string prefix = std::to_string(key) + ": ";
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    }
    return {};
}

// capsText without the line of one record.
inline std::string capsTextWithout(const ZelProductInfo& product, u8 key)
{
    const std::string prefix = std::to_string(key) + ": ";
    std::istringstream lines(capsText(product));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0)
            text += line + "\n";
    }
    return text;
}

// The archive bytes of a product (under key 1).
inline Bytes archiveBytes(const ZelProductInfo& product)
{
    return archiveWith(1, product);
}

inline std::string className(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 ? std::string(name.get()) : std::string(type.name());
}
inline std::string className(const ZelProductInfo* product)
{
    return product ? className(typeid(*product)) : "null";
}

// The type factory of a type, as readProductInfo chooses it; null for a type without one.
inline std::unique_ptr<ZelProductInfo> createForType(
    u32 type, const std::vector<u32>& codes, u32 oem, const ZelString& name)
{
    switch (type) {
    case 2:
        return createVideoServerProductInfo(codes, oem, name);
    case 3:
        return createVideoDecoderProductInfo(codes, oem, name);
    case 4:
        return createKeyboardProductInfo(codes, oem, name);
    case 10000:
        return createServiceProductInfo(codes, oem, name);
    case 20000:
        return createSoftwareProductInfo(codes, oem, name);
    case 100000:
        return createCameraProductInfo(codes);
    case 100001:
        return createAudioInProductInfo(codes);
    case 100002:
        return createAudioOutProductInfo(codes);
    case 100003:
        return createAlarmInProductInfo(codes);
    case 100004:
        return createAlarmOutProductInfo(codes);
    case 100005:
        return createTextInProductInfo(codes);
    default:
        return nullptr;
    }
}

// One row of a factory wiring table. expected null: no object. built: the model list the
// constructor gives before the second read (empty: not checked).
struct WiringCase {
    u32 type;
    std::vector<u32> codes;
    const std::type_info* expected;
    std::vector<u32> built;
};

inline std::string codesText(const std::vector<u32>& codes)
{
    std::string text = "[";
    for (std::size_t i = 0; i < codes.size(); ++i)
        text += (i ? ", " : "") + std::to_string(codes[i]);
    return text + "]";
}

inline ::testing::AssertionResult checkWiring(const WiringCase& c)
{
    const std::string what = "type " + std::to_string(c.type) + " " + codesText(c.codes) + ": ";
    const bool hasFactory = c.type == 2 || c.type == 3 || c.type == 4 || c.type == 10000 || c.type == 20000
        || (c.type >= 100000 && c.type <= 100005);
    if (hasFactory) {
        const auto built = createForType(c.type, c.codes, 7, ZelString(u"N"));
        if ((built == nullptr) != (c.expected == nullptr)
            || (built != nullptr && typeid(*built) != *c.expected))
            return ::testing::AssertionFailure()
                << what << "the factory built " << className(built.get()) << ", expected "
                << (c.expected ? className(*c.expected) : "null");
        if (built != nullptr && !c.built.empty() && built->modelCodes() != c.built)
            return ::testing::AssertionFailure() << what << "built with " << codesText(built->modelCodes())
                                                 << ", expected " << codesText(c.built);
    }
    const auto read = ProductItem(c.type, c.codes).oem(7).read();
    if ((read == nullptr) != (c.expected == nullptr) || (read != nullptr && typeid(*read) != *c.expected))
        return ::testing::AssertionFailure()
            << what << "readProductInfo gave " << className(read.get()) << ", expected "
            << (c.expected ? className(*c.expected) : "null");
    if (read != nullptr && (read->modelCodes() != c.codes || read->oem() != 7 || read->type() != c.type))
        return ::testing::AssertionFailure() << what << "read back as " << read->toString().toUtf8();
    return ::testing::AssertionSuccess();
}

// copy keeps the class and every archive byte.
inline ::testing::AssertionResult copyKeepsClass(const ZelProductInfo& product)
{
    std::unique_ptr<ZelProductInfo> copy(product.copy());
    if (copy == nullptr || typeid(*copy) != typeid(product))
        return ::testing::AssertionFailure() << className(&product) << " copies as " << className(copy.get());
    if (archiveBytes(*copy) != archiveBytes(product))
        return ::testing::AssertionFailure() << className(&product) << ": the copy writes other bytes";
    return ::testing::AssertionSuccess();
}

// copy is a plain ZelProductInfo with the same identity.
inline ::testing::AssertionResult copyIsPlain(const ZelProductInfo& product)
{
    std::unique_ptr<ZelProductInfo> copy(product.copy());
    if (copy == nullptr || typeid(*copy) != typeid(ZelProductInfo))
        return ::testing::AssertionFailure() << className(&product) << " copies as " << className(copy.get());
    if (copy->toString() != product.toString())
        return ::testing::AssertionFailure() << className(&product) << ": the copy has another identity";
    return ::testing::AssertionSuccess();
}

// The product written to an archive and read back through readProductInfo.
inline std::unique_ptr<ZelProductInfo> readBack(const ZelProductInfo& product)
{
    ArchiveReader reader(archiveWith(2, product));
    return readProductInfo(reader.archive(), 2);
}

// Written and read back through readProductInfo: the same class and model list.
inline ::testing::AssertionResult readsBackAsItself(const ZelProductInfo& product)
{
    const auto read = readBack(product);
    if (read == nullptr || typeid(*read) != typeid(product))
        return ::testing::AssertionFailure() << className(&product) << " " << codesText(product.modelCodes())
                                             << " reads back as " << className(read.get());
    if (read->modelCodes() != product.modelCodes())
        return ::testing::AssertionFailure()
            << className(&product) << " reads back with " << codesText(read->modelCodes());
    return ::testing::AssertionSuccess();
}

} // namespace Tavo::Testing
