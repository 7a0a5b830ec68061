// Arbitrary bytes read as a peer's product information through the catalog: attached as an
// archive and read with readProductInfo under keys 1 to 3, and read as the stream form into the
// catalog class that the first bytes choose. Any input must end in an object or null or a
// ZelException, never a crash, a hang or a huge allocation; whatever was read must write back out.
#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace Tavo;

namespace {

void writeBack(const ZelProductInfo& product)
{
    ZelMemoryStream stream(256, true);
    ZelArchive archive;
    archive.attach(stream, true);
    archive.writeObject(1, product);
    ZelMemoryStream plain(256, true);
    product.writeTo(plain);
    product.toString();
    std::unique_ptr<ZelProductInfo> copy(product.copy());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ZelMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()),
        static_cast<u32>(bytes.size()));
    ZelArchive archive;
    bool attached = false;
    try {
        archive.attach(stream, false);
        attached = true;
    } catch (ZelException&) {
    }
    if (attached) {
        for (u8 key = 1; key <= 3; ++key) {
            try {
                if (const auto product = readProductInfo(archive, key))
                    writeBack(*product);
            } catch (ZelException&) {
            }
        }
    }

    // The stream form, into the class of the row that the first two bytes pick.
    const CatalogRows& rows = catalogRows();
    if (size >= 2 && !rows.empty()) {
        const CatalogRow& row = rows[(static_cast<size_t>(data[0]) << 8 | data[1]) % rows.size()];
        const auto product = row.create(0, ZelString());
        ZelMemoryStream plain(bytes.data() + 2, static_cast<u32>(size - 2), static_cast<u32>(size - 2));
        try {
            product->readFrom(plain);
            writeBack(*product);
        } catch (ZelException&) {
        }
    }
    return 0;
}
