// The system record inside an ONVIF product's device record: its version array (item 7) is read
// after flags 1 to 6, and a record without it ends the whole product-info read.
#include "DeviceModel/Catalog/ZelProductInfo_ONVIF_NVT.h"

#include "ZelFoundation/ZelException.h"
#include "support/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

using namespace Tavo;
using namespace Tavo::Testing;

namespace {

using Onvif = ZelProductInfo_ONVIF_NVT;
using Version = Onvif::OnvifDeviceCaps::OnvifSystemCaps::OnvifVersion;
using Versions = std::vector<std::pair<i32, i32>>;

// An ONVIF product item whose device record (key 101) holds only the system record (key 3):
// flags 1 to 6 true, then item 7 as an object array of (major, minor) when versions is given.
Bytes productArchive(const std::optional<Versions>& versions)
{
    return archiveWith(2, Items([&versions](ZelArchive& a) {
        ProductItem(2, {1030001}).vendor(5).oem(1000).writeTo(a);
        a.writeObject(101, Items([&versions](ZelArchive& device) {
            device.writeObject(3, Items([&versions](ZelArchive& system) {
                for (u8 tag = 1; tag <= 6; ++tag)
                    system.writeBool(tag, true);
                if (!versions)
                    return;
                std::vector<Items> elements;
                for (const auto& [major, minor] : *versions)
                    elements.emplace_back([major, minor](ZelArchive& v) {
                        v.writeInt32(1, major);
                        v.writeInt32(2, minor);
                    });
                system.writeObjects(7, elements.begin(), elements.end());
            }));
        }));
    }));
}

Versions versionsOf(const Onvif& product)
{
    Versions out;
    for (const Version& v : product._device._system._versions)
        out.emplace_back(v._major, v._minor);
    return out;
}

} // namespace

TEST(OnvifSystemRecord, MissingVersionArrayEndsTheProductRead)
{
    ArchiveReader reader(productArchive(std::nullopt));
    try {
        const auto product = readProductInfo(reader.archive(), 2);
        FAIL() << "read as " << className(product.get());
    } catch (const ZelException& e) {
        EXPECT_EQ(e.message().toUtf8(), "readArrayCount");
        EXPECT_EQ(e.code(), 5);
    }
}

// The error comes after flags 1 to 6 were taken and the old versions dropped.
TEST(OnvifSystemRecord, MissingVersionArrayFailsAfterTheFlags)
{
    Onvif product(ZelString(u"cam"));
    product._device._system._versions = {Version(9, 9)};
    ArchiveReader reader(productArchive(std::nullopt));
    EXPECT_THROW(reader.archive().readObject(2, product), ZelException);
    EXPECT_EQ(product._device._system._flags, (std::array<bool, 6> {true, true, true, true, true, true}));
    EXPECT_TRUE(versionsOf(product).empty());
}

TEST(OnvifSystemRecord, VersionArrayPresentReads)
{
    const struct {
        const char* what;
        Versions stored;
        Versions expected;
    } rows[] = {
        {"empty array", {}, {}},
        {"duplicates fold, order restored", {{2, 0}, {1, 1}, {2, 0}}, {{1, 1}, {2, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ArchiveReader reader(productArchive(row.stored));
        const auto read = readProductInfo(reader.archive(), 2);
        const auto* product = dynamic_cast<const Onvif*>(read.get());
        ASSERT_NE(product, nullptr) << className(read.get());
        EXPECT_EQ(
            product->_device._system._flags, (std::array<bool, 6> {true, true, true, true, true, true}));
        EXPECT_EQ(versionsOf(*product), row.expected);
    }
}
