#pragma once
// What a client session connects to and as whom: host and port, user and password (or its
// digest), the identity the caller expects of the device, the hello options, the relay record
// and the name given to the direct address. A value: copies copy every field. Holds a password:
// it has no text form and is never logged.
#include "DeviceModel/VersionInfo.h"
#include "Quarn/Ostrel/ZelSkivProxyConnectionInfo.h"

namespace Tavo {

class ConnectInfo {
public:
    ConnectInfo() = default;
    ConnectInfo(const ZelString& host, i32 port, const ZelString& user, const ZelString& password,
        const VersionInfo& versionInfo, u8 passwordIsHashed, u8 option2, u8 alternateHello, u8 skipHello,
        i32 contextArg);
    ConnectInfo(const ConnectInfo&) = default;
    ConnectInfo& operator=(const ConnectInfo&) = default;
    ~ConnectInfo();

    const ZelString& host() const { return _host; }
    void setHost(const ZelString& host) { _host = host; }
    // A TCP port, used as u16.
    i32 port() const { return _port; }
    void setPort(i32 port) { _port = port; }
    const ZelString& user() const { return _user; }
    void setUser(const ZelString& user) { _user = user; }
    const ZelString& password() const { return _password; }
    void setPassword(const ZelString& password) { _password = password; }
    const VersionInfo& versionInfo() const { return _versionInfo; }
    // Copies type, model, version text and code.
    void setVersionInfo(const VersionInfo& info);
    // The password is already the 64-character digest: the session does not hash it again.
    u8 passwordIsHashed() const { return _passwordIsHashed; }
    void setPasswordIsHashed(u8 value) { _passwordIsHashed = value; }
    // Carried; the framework does not read it.
    u8 option2() const { return _option2; }
    void setOption2(u8 value) { _option2 = value; }
    // Send the 26-byte alternate hello.
    u8 alternateHello() const { return _alternateHello; }
    void setAlternateHello(u8 value) { _alternateHello = value; }
    // Send no hello: wait for the peer.
    u8 skipHello() const { return _skipHello; }
    void setSkipHello(u8 value) { _skipHello = value; }
    // Handed to the dispatcher when the connection is registered.
    i32 contextArg() const { return _contextArg; }
    void setContextArg(i32 value) { _contextArg = value; }
    // When its relay address is set, the session connects through the relay.
    const ZelSkivProxyConnectionInfo& relay() const { return _relay; }
    ZelSkivProxyConnectionInfo& relay() { return _relay; }
    // The name given to the address of a direct connection.
    const ZelString& addressText() const { return _addressText; }
    void setAddressText(const ZelString& text) { _addressText = text; }

private:
    ZelString _host;
    i32 _port = 0;
    ZelString _user;
    ZelString _password;
    VersionInfo _versionInfo;
    u8 _passwordIsHashed = 0;
    u8 _option2 = 0;
    u8 _alternateHello = 0;
    u8 _skipHello = 0;
    i32 _contextArg = 0;
    ZelSkivProxyConnectionInfo _relay;
    ZelString _addressText;
};

} // namespace Tavo
