// What a server session reads from a peer before and after the login: relay handshakes, hellos,
// version answers and both login forms, in chunks of a size the input chooses. Input: a mode
// byte (bits 0-1 the release: 0, 150, 490 or 480; bit 2 the own product asks for the digest
// login; bits 3-4 the login result: 0, 3, 2 or -1), a chunk byte (0: whole), then the bytes.
#include "../tests/support/OstrelUnitFacades.h"

#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/ZelProductInfo_RemoteAccessable.h"

#include <cstdint>
#include <cstdlib>

using namespace KestromTest;

namespace {

std::unique_ptr<ZelProductInfo> digestProduct()
{
    for (const CatalogRow& row : catalogRows()) {
        auto product = row.create(0, ZelString(u"N"));
        if (auto* remote = dynamic_cast<ZelProductInfo_RemoteAccessable*>(product.get())) {
            remote->_remoteAccessableCaps._tag1 = true;
            return product;
        }
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const u8 mode = data[0];
    const std::size_t chunk = data[1] == 0 ? (std::size_t(1) << 20) : data[1];
    static const i32 releases[] = {0, 150, 490, 480};
    static const i32 results[] = {0, 3, 2, -1};
    UnitServerFacade facade(releases[mode & 3]);
    if ((mode & 4) != 0)
        facade.productInfo = digestProduct();
    facade.loginResult = results[(mode >> 3) & 3];
    facade.accept();
    FakeContext& context = *facade.context;
    const u8* next = data + 2;
    std::size_t left = size - 2;
    while (left > 0 && !context.disconnectAsked) {
        context.completeSends();
        const std::size_t used = context.feed(next, left, chunk);
        if (used == 0)
            break;
        next += used;
        left -= used;
    }
    context.completeSends();
    if (context.largestCapacity > 2 * size + 20480)
        std::abort();
    if (context.disconnectAsked)
        context.finishClose();
    return 0;
}
