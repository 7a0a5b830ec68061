#pragma once
// A relay peer's NAT type and port-mapping method.
// Archive: key 1 UINT32 version, key 2 UINT8 NAT type, key 3 UINT8 port mapping.
// Stream: u32 version, u8 NAT type, u8 port mapping.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ZelNatInfo : public ZelObject {
public:
    ZelNatInfo() = default;
    ZelNatInfo(const ZelNatInfo&) = default;
    ZelNatInfo& operator=(const ZelNatInfo&) = default;
    ~ZelNatInfo() override;

    u32 version() const { return _version; }
    void setVersion(u32 version) { _version = version; }
    u8 natType() const { return _natType; }
    void setNatType(u8 type) { _natType = type; }
    u8 portMapping() const { return _portMapping; }
    void setPortMapping(u8 mapping) { _portMapping = mapping; }

    // Empty text for a value without a name.
    static ZelString natTypeName(u8 natType);
    static ZelString portMappingName(u8 portMapping);
    // "Type: <NAT type name>, Port mapping: <port-mapping name>"
    ZelString description() const;

    void writeStream(ZelStream& stream) const;
    void readStream(ZelStream& stream);

    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    void writeTo(ZelStream& stream) const override { writeStream(stream); }
    void readFrom(ZelStream& stream) override { readStream(stream); }
    ZelString toString() const override { return description(); }

private:
    u32 _version = 256;
    u8 _natType = 0;
    u8 _portMapping = 0;
};

} // namespace Tavo
