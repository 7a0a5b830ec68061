/*
 * Holds an IPv4 endpoint as dotted text plus a port, filled from a name, a sockaddr_in, an archive
 * or this machine's identity. A name that does not parse as dotted text goes through
 * resolveHostName, which calls the lookup held in gHostLookup; the system lookup keeps only IPv4
 * results, as text. This machine's host name and address are read once under a mutex into a
 * process-wide cache, which localAddress copies out and setLocal reuses. toSockaddr turns the text
 * back into a connectable address.
 */
#include "Quarn/SocketAddress.h"

#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelSystemUtils.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tavo {

namespace {

int systemHostLookup(const char* name, std::vector<std::string>& ipv4Texts)
{
    // The list is cleared first, so a failed lookup hands back no results from an earlier call.
    ipv4Texts.clear();
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(name, nullptr, &hints, &list);
    if (rc != 0)
        return rc;
    for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        // The hints name no family, so IPv6 entries may come back; they are skipped here.
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            ipv4Texts.emplace_back(text);
    }
    freeaddrinfo(list);
    return 0;
}

// Atomic, so setHostLookup can swap the resolver while another thread is resolving.
std::atomic<HostLookup> gHostLookup {&systemHostLookup};

std::mutex gLocalAddressMutex;
bool gLocalAddressKnown = false;
SocketAddress* gLocalAddress = nullptr; // never freed: a process-wide cache

// Dotted text as the socket library's address parser takes it (shorthand forms included).
bool parseDotted(const std::string& text, in_addr& out)
{
    return inet_aton(text.c_str(), &out) != 0;
}

} // namespace

HostLookup setHostLookup(HostLookup lookup)
{
    return gHostLookup.exchange(lookup != nullptr ? lookup : &systemHostLookup);
}

bool resolveHostName(const char* name, char* out, std::size_t capacity)
{
    SocketApiWrapper::initialize();
    HostLookup lookup = gHostLookup.load();
    std::vector<std::string> results;
    int rc = lookup(name, results);
    // There is only one retry; a second EAI_AGAIN counts as a failure.
    if (rc == EAI_AGAIN)
        rc = lookup(name, results);
    if (rc != 0)
        return false;
    if (capacity > 16)
        capacity = 16;
    for (const std::string& text : results)
        std::strncpy(out, text.c_str(), capacity);
    return true;
}

SocketAddress::SocketAddress(const ZelString& name, u16 port)
{
    resolve(name, port);
}

SocketAddress::~SocketAddress() = default;

void SocketAddress::resolve(const ZelString& name, u16 port)
{
    const std::string narrow = name.toSystemUtf8();
    in_addr parsed {};
    if (parseDotted(narrow, parsed)) {
        _addressText = name;
    } else {
        char buffer[16] = {};
        // The return value is not checked: buffer starts zeroed, so a failed lookup or one with no
        // IPv4 result yields an empty string below.
        resolveHostName(narrow.c_str(), buffer, sizeof buffer);
        // The copy may fill all 16 bytes without a terminating zero.
        _addressText = ZelString(std::string(buffer, strnlen(buffer, sizeof buffer)));
    }
    _port = port;
    _unset = false;
}

void SocketAddress::setFromSockaddr(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    _addressText = ZelString(text);
    _port = ntohs(address.sin_port);
    _hostName = ZelString("Unknown");
    _unset = false;
}

SocketAddress SocketAddress::localAddress()
{
    std::lock_guard<std::mutex> guard(gLocalAddressMutex);
    // Only the first successful call fills the cache. A failure to read the host name throws
    // before the flag is set, so the next call tries again.
    if (!gLocalAddressKnown) {
        char name[50] = {};
        if (gethostname(name, sizeof name - 1) != 0) {
            int nativeError = errno;
            SocketApiWrapper::setLastError(socketErrorFromErrno(nativeError));
            throw SocketException::fromErrno(nativeError, "SocketAddress::localAddress");
        }
        if (gLocalAddress == nullptr)
            gLocalAddress = new SocketAddress();
        gLocalAddress->_hostName = ZelString(name);
        ZelString address;
        // When selectedLocalAddress reports false, the address text keeps its earlier value, which
        // is empty on the first fill.
        if (selectedLocalAddress(address))
            gLocalAddress->_addressText = address;
        gLocalAddress->_unset = false;
        gLocalAddressKnown = true;
    }
    // The result is returned by value, so each caller gets a copy made while the lock is held.
    return *gLocalAddress;
}

void SocketAddress::setLocal(u16 port)
{
    SocketAddress local = localAddress();
    _hostName = local._hostName;
    _addressText = local._addressText;
    _port = port;
    _unset = false;
}

void SocketAddress::clear()
{
    _hostName.clear();
    _addressText.clear();
    _givenName.clear();
    _port = 0;
    _unset = true;
}

bool SocketAddress::toSockaddr(sockaddr_in& out) const
{
    std::memset(&out, 0, sizeof out);
    in_addr parsed {};
    if (!parseDotted(_addressText.toUtf8(), parsed) || parsed.s_addr == htonl(INADDR_ANY))
        return false;
    out.sin_family = AF_INET;
    out.sin_addr = parsed;
    out.sin_port = htons(_port);
    return true;
}

SocketAddress* SocketAddress::copy() const
{
    return new SocketAddress(*this);
}

void SocketAddress::writeTo(ZelArchive& archive) const
{
    archive.writeObject(1, _addressText);
    archive.writeUInt16(2, _port);
}

void SocketAddress::readFrom(ZelArchive& archive)
{
    // Only an address item that was actually read marks the address as set; the port alone does
    // not.
    if (archive.readObject(1, _addressText))
        _unset = false;
    archive.readUInt16(2, _port);
}

ZelString SocketAddress::toString() const
{
    return ZelString::formatted(u"address : %@, port : %d", _addressText, _port);
}

} // namespace Tavo
