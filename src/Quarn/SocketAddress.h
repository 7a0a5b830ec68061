#pragma once
// An IPv4 address: dotted text and port, with the host name it came from where known.
#include "ZelFoundation/ZelString.h"

#include <netinet/in.h>
#include <string>
#include <vector>

namespace Tavo {

class SocketAddress : public ZelObject {
public:
    SocketAddress() = default;
    // As resolve.
    SocketAddress(const ZelString& name, u16 port);
    SocketAddress(const SocketAddress&) = default;
    SocketAddress& operator=(const SocketAddress&) = default;
    ~SocketAddress() override;

    // Dotted text is kept as it is; anything else is looked up (resolveHostName), and a failed
    // lookup leaves the address text empty. The host name is not touched.
    void resolve(const ZelString& name, u16 port);
    // The peer of a socket: host name "Unknown".
    void setFromSockaddr(const sockaddr_in& address);
    // This machine's host name and address, port as given.
    void setLocal(u16 port);
    void clear();

    // This machine's host name and first adapter address, computed once per process. Throws
    // SocketException "SocketAddress::localAddress" when the host name cannot be read.
    static SocketAddress localAddress();

    // The address to connect to. False for text that is not a dotted address and for 0.0.0.0,
    // which would reach this machine on this platform instead of failing as it should.
    bool toSockaddr(sockaddr_in& out) const;

    const ZelString& hostName() const { return _hostName; }
    const ZelString& addressText() const { return _addressText; }
    u16 port() const { return _port; }
    bool isUnset() const { return _unset; }
    const ZelString& givenName() const { return _givenName; }
    void setGivenName(const ZelString& name) { _givenName = name; }

    SocketAddress* copy() const override;
    using ZelObject::readFrom;
    using ZelObject::writeTo;
    // Item 1: the address text as a nested object; item 2: the port as UINT16.
    void writeTo(ZelArchive& archive) const override;
    void readFrom(ZelArchive& archive) override;
    // "address : <text>, port : <port>"
    ZelString toString() const override;

private:
    ZelString _hostName;
    ZelString _addressText;
    u16 _port = 0;
    bool _unset = true;
    ZelString _givenName;
};

// Looks name up and copies the dotted text of every IPv4 result into out (capacity bytes, at
// most 16, truncated as strncpy does), so the last one stays. A lookup that says "try again" is
// repeated once. False when the lookup failed; true, out unchanged, when it found no IPv4
// address.
bool resolveHostName(const char* name, char* out, std::size_t capacity);

// The resolver behind resolveHostName: fills ipv4Texts in the resolver's order and answers 0, or
// a getaddrinfo error code (EAI_AGAIN asks for a retry).
using HostLookup = int (*)(const char* name, std::vector<std::string>& ipv4Texts);
// Tests install a fake; null restores the system's resolver. Returns the previous one.
HostLookup setHostLookup(HostLookup lookup);

} // namespace Tavo
