/*
 * Reads the machine's non-loopback IPv4 addresses, or lets an installed provider answer instead; a
 * mutex guards the single provider slot, which setAdapterListProvider replaces and
 * listAdapterAddresses copies.
 */
#include "ZelFoundation/ZelAdapterList.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <mutex>

namespace Tavo {

namespace {

std::mutex& providerLock()
{
    // Allocated and never freed, so the lock stays valid even for callers that run during static
    // destruction.
    static std::mutex* const lock = new std::mutex; // never destroyed
    return *lock;
}

ZelAdapterListProvider& installedProvider()
{
    static ZelAdapterListProvider* const provider = new ZelAdapterListProvider; // never destroyed
    return *provider;
}

} // namespace

bool readAdapterAddresses(std::vector<std::string>& addresses)
{
    addresses.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Entries with no address and every family other than AF_INET, such as IPv6, are skipped.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // An address that inet_ntop cannot format is dropped instead of failing the whole list.
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            addresses.emplace_back(text);
    }
    freeifaddrs(list);
    return true;
}

void setAdapterListProvider(ZelAdapterListProvider provider)
{
    std::lock_guard guard(providerLock());
    installedProvider() = std::move(provider);
}

bool listAdapterAddresses(std::vector<std::string>& addresses)
{
    ZelAdapterListProvider provider;
    {
        std::lock_guard guard(providerLock());
        // The provider is copied under the lock and called outside it, so a provider may call
        // setAdapterListProvider itself without deadlock, and a replacement does not disturb a
        // call already in progress.
        provider = installedProvider();
    }
    // An empty function means no provider is installed.
    if (!provider)
        return readAdapterAddresses(addresses);
    addresses.clear();
    return provider(addresses);
}

} // namespace Tavo
