#pragma once
// What a server tells about itself in its hello reply: six opaque identifier bytes, the security
// mode it requires and a short name of at most 9 UTF-16 units.
// Archive: key 1 u8 array (6), key 2 INT32, key 3 u16 array (9 written, at most 9 read).
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class ServerNetworkInfo : public ZelObject {
public:
    static constexpr u32 SERVER_ID_BYTES = 6;
    static constexpr u32 SHORT_NAME_UNITS = 9;

    ServerNetworkInfo();
    ServerNetworkInfo(const ServerNetworkInfo&) = default;
    ServerNetworkInfo& operator=(const ServerNetworkInfo&) = default;
    ~ServerNetworkInfo() override;

    void clear();

    const u8* serverId() const { return _serverId; }
    void setServerId(const u8 (&id)[SERVER_ID_BYTES]);
    i32 securityMode() const { return _securityMode; }
    void setSecurityMode(i32 mode) { _securityMode = mode; }
    // Up to the first zero unit.
    ZelString shortName() const;
    // Keeps the first 9 units.
    void setShortName(const ZelString& name);

    using ZelObject::readFrom;
    using ZelObject::writeTo;
    void writeTo(ZelArchive& archive) const override;
    // Key 1 is read into the 6 bytes (a longer array is cut); key 3 only when present.
    void readFrom(ZelArchive& archive) override;

private:
    u8 _serverId[SERVER_ID_BYTES];
    i32 _securityMode;
    // One more unit than the name can hold, so it always ends in zero.
    u16 _shortName[SHORT_NAME_UNITS + 1];
};

} // namespace Tavo
