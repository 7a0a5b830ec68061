// Arbitrary bytes read as the configuration set a recorder sends (item 1 of an archive): once
// into a set without a peer product and once into a set whose peer calls for both capability
// trees. Any input must end in a set or a ZelException, never a crash, a hang or a large
// allocation (a single allocation above kAllocationLimit aborts); whatever was read must copy and
// write back.
#include "AllocationLimit.h"
#include "DeviceConfig/ConfigurationSet.h"
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Reads are bounded by the bytes received (at most kMaxInput here): no single allocation comes
// near this.
constexpr std::size_t kAllocationLimit = 256u << 20;
constexpr std::size_t kMaxInput = 1u << 20;
// Writing packs every motion grid to its full width x height, which a peer chooses; larger grids
// are not written back here.
constexpr std::uint64_t kMaxWrittenCells = 1u << 22;

} // namespace

std::size_t fuzzAllocationLimit()
{
    return kAllocationLimit;
}

using namespace Tavo;

namespace {

// A product whose model codes hold both capability triggers (210000 then 50000).
class CapabilityProduct : public ZelProductInfo {
public:
    CapabilityProduct()
        : ZelProductInfo(1, 1, 50000, 0, ZelString(u"fuzz"))
    {
        appendModelCode(210000);
    }
};

bool writable(const ConfigurationSet& set)
{
    for (const auto& entry : set.event.motion.items) {
        if (!entry.grid.empty() && std::uint64_t(entry.gridWidth) * entry.gridHeight > kMaxWrittenCells)
            return false;
    }
    return true;
}

void readSet(ZelArchive& archive, std::shared_ptr<const ZelProductInfo> peer)
{
    auto set = std::make_unique<ConfigurationSet>(std::move(peer));
    try {
        if (!archive.readObject(1, *set))
            return;
    } catch (ZelException&) {
        return; // a partly read set is dropped
    }
    ConfigurationSet copy;
    copy = *set;
    set.reset();
    if (!writable(copy))
        return;
    ZelMemoryStream out(4096, true);
    ZelArchive writer;
    writer.attach(out, true);
    writer.writeObject(1, copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ZelMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()),
        static_cast<u32>(bytes.size()));
    ZelArchive archive;
    try {
        archive.attach(stream, false);
    } catch (ZelException&) {
        return 0;
    }
    readSet(archive, nullptr);
    readSet(archive, std::make_shared<CapabilityProduct>());
    return 0;
}
