/*
 * Holds one site description. set overwrites each value it is passed and copies the version
 * information member by member, only when one is given.
 */
#include "DeviceClient/RemoteSiteInfo.h"

namespace Tavo {

RemoteSiteInfo::~RemoteSiteInfo() = default;

void RemoteSiteInfo::set(const ZelString& name, const ZelString& host, const ZelString& user,
    const ZelString& password, u32 adminPort, u32 watchPort, u8 optionByte1, const ZelString& nameServiceHost,
    u32 nameServicePort, u8 optionByte2, u8 optionByte3, u32 alternatePort, i16 optionWord,
    const VersionInfo* versionInfo, u8 connectOption)
{
    _name = name;
    _host = host;
    _hostCopy = host;
    _user = user;
    _password = password;
    _adminPort = adminPort;
    _watchPort = watchPort;
    _optionByte1 = optionByte1;
    _nameServiceHost = nameServiceHost;
    _nameServicePort = nameServicePort;
    _optionByte2 = optionByte2;
    _optionByte3 = optionByte3;
    _alternatePort = alternatePort;
    _optionWord = optionWord;
    // Only _type, _model, _version and _oem are taken from versionInfo into the stored
    // VersionInfo.
    if (versionInfo != nullptr) {
        _versionInfo._type = versionInfo->_type;
        _versionInfo._model = versionInfo->_model;
        _versionInfo._version = versionInfo->_version;
        _versionInfo._oem = versionInfo->_oem;
    }
    _connectOption = connectOption;
}

} // namespace Tavo
