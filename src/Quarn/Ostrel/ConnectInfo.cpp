/*
 * Builds a connection description from its arguments; the relay record and address text keep their
 * defaults and are set later through their accessors.
 */
#include "Quarn/Ostrel/ConnectInfo.h"

namespace Tavo {

ConnectInfo::ConnectInfo(const ZelString& host, i32 port, const ZelString& user, const ZelString& password,
    const VersionInfo& versionInfo, u8 passwordIsHashed, u8 option2, u8 alternateHello, u8 skipHello,
    i32 contextArg)
    : _host(host)
    , _port(port)
    , _user(user)
    , _password(password)
    , _versionInfo(versionInfo)
    , _passwordIsHashed(passwordIsHashed)
    , _option2(option2)
    , _alternateHello(alternateHello)
    , _skipHello(skipHello)
    , _contextArg(contextArg)
{
}

ConnectInfo::~ConnectInfo() = default;

// Replaces the whole version record by assignment.
void ConnectInfo::setVersionInfo(const VersionInfo& info)
{
    _versionInfo = info;
}

} // namespace Tavo
