// Arbitrary packets handed to the client packet analyzer: the fuzzer chooses the type (byte 0
// picks one the analyzer handles; past that list, bytes 1-2 give any type) and the payload (the
// rest). The packet's buffer holds exactly header and payload, so a read past the payload is an
// overflow the sanitizer sees. Any input must end in receive calls or a ZelException, never a
// crash, a hang or a large allocation (a single allocation above kAllocationLimit aborts).
#include "AllocationLimit.h"
#include "DeviceClient/ClientPacketAnalyzer.h"
#include "DeviceConfig/ConfigurationModifyResult.h"
#include "DeviceConfig/ConfigurationSet.h"
#include "DeviceModel/ZelFrame.h"
#include "Quarn/Ostrel/ClientFacade.h"
#include "Quarn/Packet.h"
#include "ZelFoundation/ZelException.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Nothing the analyzer allocates may exceed the bytes that arrived by much.
constexpr std::size_t kAllocationLimit = 64u << 20;

} // namespace

std::size_t fuzzAllocationLimit()
{
    return kAllocationLimit;
}

using namespace Tavo;

namespace {

const u16 kTypes[] = {28, 129, 134, 253, 255, 257, 265, 293, 295, 296, 297, 299, 311, 313, 319, 321, 1204, 21,
    22, 111, 112, 120, 5200, 24, 2201, 116};

volatile u32 sink = 0;

void touch(const u8* data, u32 length)
{
    if (data == nullptr && length != 0)
        std::abort();
    for (u32 i = 0; i < length; ++i)
        sink = sink + data[i];
}

// Reads every block it is handed, so a block shorter than its length shows up.
class TouchingFacade : public ClientFacade {
public:
    TouchingFacade()
        : ClientFacade(1, nullptr, 30000)
    {
    }
    ~TouchingFacade() override { close(); }
    void onSessionConnected(i32, i32) override { }
    void onSessionClosed(i32, i32, i32) override { }
    void onResponseFileList(
        i32, const ZelString&, const std::vector<ZelString>&, u32 length, const u8* bytes) override
    {
        touch(bytes, length);
    }
    void onReceiveFile(
        i32, const ZelString&, u32 length, const u8* bytes, bool, u32 length2, const u8* bytes2) override
    {
        touch(bytes, length);
        touch(bytes2, length2);
    }
    void onFileError(i32, const ZelString&, i32, u32 length, const u8* bytes) override
    {
        touch(bytes, length);
    }
    void onReceiveFileAck(i32, const ZelString&, i32, u32 length, const u8* bytes) override
    {
        touch(bytes, length);
    }
    void onResponseDeleteFileResult(i32, const ZelString&, i32, u32 length, const u8* bytes) override
    {
        touch(bytes, length);
    }
    void onReceive253(i32, u32, u8, Packet* rest) override
    {
        if (rest == nullptr)
            return;
        while (rest->remains() != 0)
            sink = sink + rest->readUInt8();
    }
    void onReceiveFrame(i32, ZelFrame& frame) override
    {
        for (const u8 b : frame.bytes())
            sink = sink + b;
    }
    void onReceiveObject(i32, ZelObject* object) override
    {
        if (object == nullptr)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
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

    ClientPacketAnalyzer analyzer;
    TouchingFacade facade;
    try {
        analyzer.analyze(1000, packet, facade);
    } catch (const ZelException&) {
    }
    return 0;
}
