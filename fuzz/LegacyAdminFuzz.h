#pragma once
// The common part of the legacy admin analyzer fuzz targets: the fuzzer chooses the type (byte 0
// picks one some family handles; past that list, bytes 1-2 give any type) and the payload (the
// rest). The packet's buffer holds exactly header and payload, so a read past the payload is an
// overflow the sanitizer sees. The facade reads every block it is handed. Any input must end in
// receive calls or a ZelException, never a crash, a hang or a large allocation (a single
// allocation above kAllocationLimit aborts).
#include "AllocationLimit.h"
#include "DeviceClient/AdminClientPacketAnalyzer.h"
#include "DeviceClient/AdminPacketReceiver.h"
#include "DeviceModel/ZelEvent.h"
#include "DeviceModel/ZelProductInfo.h"
#include "Quarn/Ostrel/ClientFacade.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelException.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kAllocationLimit = 64u << 20;

} // namespace

std::size_t fuzzAllocationLimit()
{
    return kAllocationLimit;
}

namespace LegacyAdminFuzz {

using namespace Tavo;

inline const u16 kTypes[] = {101, 102, 103, 113, 116, 124, 125, 126, 127, 149, 151, 152, 153, 267, 315, 317,
    1205, 130, 136, 137, 138, 141, 144, 147, 244, 245, 246, 251, 259, 269, 291, 281, 210, 1204, 200, 2, 25,
    27, 63, 220, 230, 240, 3004, 3006, 3010, 3011, 3012, 3014, 29, 112};

inline volatile u32 sink = 0;

inline void touch(const u8* data, u32 length)
{
    if (data == nullptr && length != 0)
        std::abort();
    for (u32 i = 0; i < length; ++i)
        sink = sink + data[i];
}

// The peer data the status conversion goes by is the target's choice.
class TouchingFacade : public ClientFacade, public AdminPacketReceiver {
public:
    TouchingFacade(std::shared_ptr<const ZelProductInfo> product, VersionInfo version)
        : ClientFacade(1, nullptr, 30000)
        , _product(std::move(product))
        , _version(version)
    {
    }
    ~TouchingFacade() override { close(); }
    void onSessionConnected(i32, i32) override { }
    void onSessionClosed(i32, i32, i32) override { }

    std::shared_ptr<const ZelProductInfo> statusProductInfo(CommonFacade&, i32) override { return _product; }
    VersionInfo statusVersionInfo(CommonFacade&, i32) override { return _version; }
    void onReceive102(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveLogInfo(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveEventLog(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveSystemLog(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveDebugLog(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveSystemLogPart(i32, const u8* d, u32 n, u32) override { touch(d, n); }
    void onReceiveEventLogPart(i32, const u8* d, u32 n, u32) override { touch(d, n); }
    void onReceive137(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceive141(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveFilePart(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveRegistryData(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveLegacyStatus(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveDebugLogPart(i32, const u8* d, u32 n) override { touch(d, n); }
    void onReceiveRegistryPart(i32, const u8* d, u32 n) override { touch(d, n); }

private:
    std::shared_ptr<const ZelProductInfo> _product;
    VersionInfo _version;
};

inline VersionInfo version(i32 type, i32 model)
{
    VersionInfo v;
    v._type = type;
    v._model = model;
    return v;
}

inline int run(AdminClientPacketAnalyzer& analyzer, std::shared_ptr<const ZelProductInfo> product,
    const VersionInfo& announced, const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    u16 type;
    std::size_t skip;
    if (data[0] < std::size(kTypes)) {
        type = kTypes[data[0]];
        skip = 1;
    } else {
        if (size < 3)
            return 0;
        type = static_cast<u16>(data[1] | (data[2] << 8));
        skip = 3;
    }
    const u32 payload = static_cast<u32>(size - skip);
    Packet packet(true, 8 + payload);
    packet.begin(type, Packet::PTYPE_NEW);
    if (payload != 0)
        packet.writeBytes(data + skip, payload);
    packet.finish(false);

    TouchingFacade facade(std::move(product), announced);
    try {
        analyzer.analyze(1000, packet, facade);
    } catch (const ZelException&) {
    }
    return 0;
}

} // namespace LegacyAdminFuzz
