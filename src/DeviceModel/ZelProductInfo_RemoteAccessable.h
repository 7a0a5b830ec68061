/*
 * Declares the base for network-reachable products, which takes its product type from the
 * subclass, unlike the fixed-type components. It holds the remote-access and character-set records
 * that its caps overrides write and read.
 */
#pragma once
#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelProductInfoCaps/CharacterSetCaps.h"
#include "DeviceModel/ZelProductInfoCaps/RemoteAccessableCaps.h"

namespace Tavo {

// A product reached over the network.
class ZelProductInfo_RemoteAccessable : public ZelProductInfo {
public:
    // Each subclass supplies the type, for example 2, 3 or 4 for servers, decoders and keyboards.
    ZelProductInfo_RemoteAccessable(u32 type, u32 vendor, u32 model, u32 oem, const ZelString& name);
    ZelProductInfo_RemoteAccessable(const ZelProductInfo_RemoteAccessable&) = default;
    ~ZelProductInfo_RemoteAccessable() override;

    ZelProductInfoCaps::RemoteAccessableCaps _remoteAccessableCaps; // key 40
    ZelProductInfoCaps::CharacterSetCaps _characterSetCaps; // key 41

protected:
    void writeCaps(ZelArchive& archive) const override;
    void writeCaps(ZelStream& stream) const override;
    void readCaps(ZelArchive& archive) override;
    void readCaps(ZelStream& stream) override;
};

} // namespace Tavo
