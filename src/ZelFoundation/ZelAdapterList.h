#pragma once
// Stands in for the platform's adapter list: the dotted IPv4 address of every network adapter,
// in the order the system reports them.
#include <functional>
#include <string>
#include <vector>

namespace Tavo {

// Fills addresses (cleared first) and answers false when the list cannot be read.
using ZelAdapterListProvider = std::function<bool(std::vector<std::string>& addresses)>;

// The machine's own list: every IPv4 address of every interface except loopback ones, which the
// adapter list never held.
bool readAdapterAddresses(std::vector<std::string>& addresses);

// The provider the system utilities ask; tests install their own, an empty one restores the
// machine's list.
void setAdapterListProvider(ZelAdapterListProvider provider);
bool listAdapterAddresses(std::vector<std::string>& addresses);

} // namespace Tavo
