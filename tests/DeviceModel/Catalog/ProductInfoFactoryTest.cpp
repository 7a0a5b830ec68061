/*
 * Tests the product-info factory: the class it builds for each type and model-code list, and the
 * identity the built object ends with. It also checks that an absent item gives null, that archive
 * errors reach the caller, and that every registered catalog row reads back and copies as its kind
 * requires. Single wiring rows go through checkWiring, and per-row checks through
 * readsBackAsItself, copyIsPlain and copyKeepsClass.
 */
#include "DeviceModel/Catalog/ProductInfoFactory.h"

#include "DeviceModel/Catalog/DecodersAndKeyboards.h"
#include "DeviceModel/ZelProductInfo_AlarmIn.h"
#include "DeviceModel/ZelProductInfo_AlarmOut.h"
#include "DeviceModel/ZelProductInfo_AudioIn.h"
#include "DeviceModel/ZelProductInfo_AudioOut.h"
#include "DeviceModel/ZelProductInfo_Camera.h"
#include "DeviceModel/ZelProductInfo_Mlx.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"
#include "DeviceModel/ZelProductInfo_Orvath_Setup.h"
#include "DeviceModel/ZelProductInfo_TextIn.h"
#include "ZelFoundation/ZelException.h"
#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

// Typed from the factory tables: {type, model list} -> class, and the list the constructor gives.
TEST(ProductInfoFactory, WiringOfDecodersKeyboardsSoftwareAndComponents)
{
    // Each row gives the stored type and codes, the class expected, or nullptr, and the model list
    // the built object should report. A model code unknown to its family falls back to the family
    // class with only the family code, as with {70000, 70003}. Component types 100000 to 100005
    // report [0] whatever was stored, and types with no factory (7, 100006, 1) give a plain
    // ZelProductInfo.
    const WiringCase cases[] = {
        {3, {70000}, &typeid(ZelProductInfo_VideoDecoder_Family70000), {70000}},
        {3, {70000, 70001}, &typeid(ZelProductInfo_VideoDecoder_Model70001), {70000, 70001}},
        {3, {70000, 70002}, &typeid(ZelProductInfo_VideoDecoder_Model70002), {70000, 70002}},
        {3, {70000, 70003}, &typeid(ZelProductInfo_VideoDecoder_Family70000), {70000}},
        {3, {70003}, nullptr, {}},
        {3, {80001}, nullptr, {}},
        {4, {80000, 80001}, &typeid(ZelProductInfo_Keyboard_Model80001), {80000, 80001}},
        {4, {80000}, nullptr, {}},
        {4, {80000, 80002}, nullptr, {}},
        {4, {70001}, nullptr, {}},
        {20000, {40000}, &typeid(ZelProductInfo_Mlx), {40000}},
        {20000, {40000, 41000}, &typeid(ZelProductInfo_Orvath_Client), {40000, 41000}},
        {20000, {40000, 42000}, &typeid(ZelProductInfo_Orvath_Setup), {40000, 42000}},
        {20000, {40000, 43000}, &typeid(ZelProductInfo_Mlx), {40000}},
        {20000, {43000}, nullptr, {}},
        {100000, {5}, &typeid(ZelProductInfo_Camera), {0}},
        {100001, {5, 6}, &typeid(ZelProductInfo_AudioIn), {0}},
        {100002, {0}, &typeid(ZelProductInfo_AudioOut), {0}},
        {100003, {90001}, &typeid(ZelProductInfo_AlarmIn), {0}},
        {100004, {1}, &typeid(ZelProductInfo_AlarmOut), {0}},
        {100005, {1}, &typeid(ZelProductInfo_TextIn), {0}},
        {7, {70001}, &typeid(ZelProductInfo), {}},
        {100006, {1}, &typeid(ZelProductInfo), {}},
        {1, {90001}, &typeid(ZelProductInfo), {}},
        {2, {1, 2, 3}, nullptr, {}},
        {10000, {1}, nullptr, {}},
    };
    // EXPECT in the loop, so every wrong row is reported, not just the first.
    for (const WiringCase& c : cases)
        EXPECT_TRUE(checkWiring(c));
}

TEST(ProductInfoFactory, TypeWithoutFactoryGivesPlainCopyOfEveryIdentityField)
{
    // Type 7 has no factory, so every identity item lands on a plain object; toString shows the
    // software and build texts as "s (b)".
    const auto p = ProductItem(7, {3, 4}).vendor(9).oem(170).name(u"n").hw(u"h").sw(u"s").build(u"b").read();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(typeid(*p), typeid(ZelProductInfo));
    EXPECT_EQ(p->toString().toUtf8(),
        "type=7, vendor=9, model=[3, 4], oem=170, name=\"n\", hw=\"h\", sw=\"s (b)\"");
}

TEST(ProductInfoFactory, SecondReadReplacesIdentityOfTheBuiltObject)
{
    // The component constructor gives vendor 0, list [0], OEM 0 and no name; the item wins.
    const auto p = ProductItem(100003, {8, 9}).vendor(4).oem(480).name(u"alarm").sw(u"2").read();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(typeid(*p), typeid(ZelProductInfo_AlarmIn));
    EXPECT_EQ(p->toString().toUtf8(),
        "type=100003, vendor=4, model=[8, 9], oem=480, name=\"alarm\", hw=\"\", sw=\"2 ()\"");
}

TEST(ProductInfoFactory, AbsentItemGivesNull)
{
    // The same reader serves both calls: key 3 was never written, so the first call gives null
    // without spoiling the read of key 2.
    ArchiveReader reader(ProductItem(3, {70000, 70001}).archive(2));
    EXPECT_EQ(readProductInfo(reader.archive(), 3), nullptr);
    EXPECT_NE(readProductInfo(reader.archive(), 2), nullptr);
}

// Three failures, each ending in a ZelException rather than a null result.
TEST(ProductInfoFactory, ArchiveErrorsPassToTheCaller)
{
    // A record of the wrong item type fails the second read; the new object is released (LSan).
    ArchiveReader wrongType(ProductItem(3, {70000, 70001}).record(62, {flag(1, true)}).archive(2));
    EXPECT_THROW(readProductInfo(wrongType.archive(), 2), ZelException);
    // An empty model list is refused by the first read.
    ArchiveReader empty(ProductItem(3, {}).archive(2));
    EXPECT_THROW(readProductInfo(empty.archive(), 2), ZelException);
    // A list without item 3 fails the array-count read.
    ArchiveBuffer noList;
    noList.archive().writeObject(2, Items([](ZelArchive& a) { a.writeUInt32(1, 3); }));
    ArchiveReader noListReader(noList.bytes());
    EXPECT_THROW(readProductInfo(noListReader.archive(), 2), ZelException);
}

// Every registered code: the object reads back as its own class with its own list.
TEST(ProductInfoFactory, EveryRegisteredCodeReadsBackAsItself)
{
    // Only neighbouring rows are compared, so this catches a duplicate (type, code) only when
    // catalogRows lists equal pairs next to each other.
    const CatalogRows& rows = catalogRows();
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_FALSE(rows[i - 1].type == rows[i].type && rows[i - 1].code == rows[i].code)
            << "type " << rows[i].type << " code " << rows[i].code << " registered twice";
    for (const CatalogRow& row : rows) {
        // These two families put a model code first in their list, so they read back as that model.
        if (row.type == 2 && (row.code == 1060000 || row.code == 1070000))
            continue;
        // Built at OEM 7 with name "N", then checked for its type and for reading back as its own
        // class.
        const auto product = row.create(7, ZelString(u"N"));
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->type(), row.type) << row.code;
        EXPECT_TRUE(readsBackAsItself(*product));
    }
}

// Every registered code: models and services copy whole, families copy as a plain identity.
TEST(ProductInfoFactory, EveryRegisteredClassCopiesAsItsKindRequires)
{
    for (const CatalogRow& row : catalogRows()) {
        const auto product = row.create(7, ZelString(u"N"));
        ASSERT_NE(product, nullptr);
        const std::string name = className(product.get());
        std::unique_ptr<ZelProductInfo> copy(product->copy());
        ASSERT_NE(copy, nullptr);
        // A plain copy must come from a family or service: no "_Model" in the class name and not
        // type 10000.
        if (typeid(*copy) == typeid(ZelProductInfo)) {
            EXPECT_TRUE(copyIsPlain(*product));
            EXPECT_EQ(name.find("_Model"), std::string::npos) << name << " copies as a plain product info";
            EXPECT_NE(row.type, 10000u) << name << " copies as a plain product info";
        } else {
            EXPECT_TRUE(copyKeepsClass(*product));
            EXPECT_EQ(name.find("_Family"), std::string::npos) << name << " keeps its class on copy";
        }
    }
}

} // namespace
