#pragma once
// How the application describes a site to connect to: the host and ports the admin client uses,
// the login, and the identity the device is expected to announce.
#include "DeviceModel/VersionInfo.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

// Not thread-safe: a plain value, copied whole.
class RemoteSiteInfo {
public:
    RemoteSiteInfo() = default;
    RemoteSiteInfo(const RemoteSiteInfo&) = default;
    RemoteSiteInfo& operator=(const RemoteSiteInfo&) = default;
    virtual ~RemoteSiteInfo();

    // The host goes into both host fields; the two port flags are left as they are. A null
    // versionInfo keeps the stored one.
    void set(const ZelString& name, const ZelString& host, const ZelString& user, const ZelString& password,
        u32 adminPort, u32 watchPort, u8 optionByte1, const ZelString& nameServiceHost, u32 nameServicePort,
        u8 optionByte2, u8 optionByte3, u32 alternatePort, i16 optionWord, const VersionInfo* versionInfo,
        u8 connectOption);

    ZelString _name;
    ZelString _host;
    ZelString _hostCopy;
    ZelString _user;
    ZelString _password;
    u32 _adminPort = 0;
    u32 _watchPort = 0;
    u8 _optionByte1 = 0;
    ZelString _nameServiceHost;
    u32 _nameServicePort = 0;
    u32 _alternatePort = 0;
    u8 _optionByte2 = 0;
    u8 _optionByte3 = 0;
    // Non-zero: connect uses _watchPort.
    u8 _useWatchPort = 0;
    // Non-zero (and _useWatchPort zero): connect uses _alternatePort.
    u8 _useAlternatePort = 0;
    i16 _optionWord = 0;
    VersionInfo _versionInfo;
    u8 _connectOption = 0;
};

} // namespace Tavo
