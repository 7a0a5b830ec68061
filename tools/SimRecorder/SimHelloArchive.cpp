/*
 * Builds the archive a simulated hello reply carries: item 1 is a fixed network record written key
 * by key, and item 2 is the catalog's product info for the identity's model code. simProductInfo
 * finds that product and overrides two capability tags with the identity's flags. helloArchive
 * writes the requested items into a growable memory stream and copies out the bytes written.
 */
#include "SimRecorder/SimHelloArchive.h"

#include "DeviceModel/Catalog/ProductInfoFactory.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <stdexcept>

namespace Tavo::Sim {

namespace {

// The server's network record, written key by key: 6 id bytes, the security mode (0: no secure
// channel), a 9-unit short name.
class SimNetworkInfo : public ZelObject {
public:
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override
    {
        const u8 id[6] = {0x53, 0x49, 0x4D, 0x00, 0x00, 0x01};
        archive.writeUInt8Array(1, id, 6);
        archive.writeInt32(2, 0);
        const u16 shortName[9] = {u'S', u'I', u'M', 0, 0, 0, 0, 0, 0};
        archive.writeUInt16Array(3, shortName, 9);
    }
};

} // namespace

std::unique_ptr<ZelProductInfo_VideoServer> simProductInfo(const SimIdentity& identity)
{
    for (const CatalogRow& row : catalogRows()) {
        // The first catalog row of type 2 with the identity's model code wins.
        if (row.type != 2 || row.code != identity.productModelCode)
            continue;
        std::unique_ptr<ZelProductInfo> product = row.create(0, ZelString("SIM RECORDER"));
        auto* videoServer = dynamic_cast<ZelProductInfo_VideoServer*>(product.get());
        // The cast failed, so product still owns the object and deletes it on this return.
        if (videoServer == nullptr)
            return nullptr;
        // Ownership passes to result only after the cast has succeeded, so nothing is freed twice.
        product.release();
        std::unique_ptr<ZelProductInfo_VideoServer> result(videoServer);
        result->_remoteAdminCaps._tag3 = identity.logAccess;
        result->_remoteAccessableCaps._tag1 = identity.hashedLogin;
        return result;
    }
    return nullptr;
}

Bytes helloArchive(const SimIdentity& identity)
{
    // Returns empty without opening an archive, so no archive framing goes out without items.
    if (!identity.sendNetworkInfo && !identity.sendProductInfo)
        return {};
    ZelMemoryStream stream(4096, true);
    ZelArchive archive;
    archive.attach(stream, true);
    if (identity.sendNetworkInfo)
        archive.writeObject(1, SimNetworkInfo());
    if (identity.sendProductInfo) {
        auto product = simProductInfo(identity);
        if (!product)
            throw std::runtime_error("no type-2 video server in the catalog under model code "
                + std::to_string(identity.productModelCode));
        archive.writeObject(2, *product);
    }
    // Copies only the size() bytes written, not the stream's 4096-byte starting capacity.
    return Bytes(stream.buffer(), stream.buffer() + stream.size());
}

} // namespace Tavo::Sim
