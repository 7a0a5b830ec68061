// Arbitrary sequences of replies stored in one session's repository: resets, parts of each
// multi-part assembly, log replies of any log-format kind, record reads, 137 replies, setup
// records and log info. Each step (64 at most) is an opcode byte, a length byte pair and that
// many bytes.
// Assemblies have a small cap here; past it a reply must be refused, never stored. Any input must
// end without a crash, a hang or a large allocation (a single allocation above kAllocationLimit
// aborts), and a record may be read only inside the last reply.
#include "AllocationLimit.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/Marlix_AdminClientRepository.h"
#include "ZelFoundation/ZelException.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>

namespace {

// A reset takes a 1 MiB area and the cap keeps growth to a step past it; the fuzzer's own tables
// take about 20 MiB in one piece.
constexpr std::size_t kAllocationLimit = 64u << 20;
constexpr std::uint64_t kCap = 64u << 10;

} // namespace

std::size_t fuzzAllocationLimit()
{
    return kAllocationLimit;
}

using namespace Tavo;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void checkCaps(const Marlix_AdminClientRepository& r)
{
    for (const PartAssembly* a :
        {&r.systemLogParts(), &r.eventLogParts(), &r.registryParts(), &r.debugLogParts(), &r.parts141()})
        check(static_cast<std::uint64_t>(a->received()) <= kCap, "assembly past its cap");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Marlix_AdminClientRepository repository(kCap);
    // The lengths of the last stored replies, to check the readers against.
    std::uint64_t systemLength = 0;
    std::uint64_t eventLength = 0;
    std::size_t at = 0;
    // Every reset zeroes a 1 MiB area: a bounded number of steps keeps the runs quick.
    for (int step = 0; step < 64 && at + 3 <= size; ++step) {
        const std::uint8_t op = data[at];
        std::size_t length = data[at + 1] | (data[at + 2] << 8);
        at += 3;
        if (length > size - at)
            length = size - at;
        const std::span<const u8> bytes(data + at, length);
        at += length;
        try {
            switch (op % 14) {
            case 0:
                repository.resetSystemLog();
                break;
            case 1:
                repository.resetEventLog();
                break;
            case 2:
                repository.appendSystemLogPart(bytes);
                break;
            case 3:
                repository.appendEventLogPart(bytes);
                break;
            case 4:
                repository.appendRegistryPart(bytes);
                break;
            case 5:
                repository.appendDebugLogPart(bytes);
                break;
            case 6:
                repository.appendPart141(bytes);
                break;
            case 7:
            case 8: {
                // The kind is one more chosen byte: -1 and the kinds 0 to 23 all occur.
                const i32 kind = static_cast<i32>(op / 14) % 25 - 1;
                const bool system = op % 14 == 7;
                const LogReplyHeader header
                    = system ? repository.storeSystemLog(bytes, kind) : repository.storeEventLog(bytes, kind);
                (system ? systemLength : eventLength) = bytes.size();
                check(header.count
                        <= storedLogRecords(bytes.size(), system ? LogReply::System : LogReply::Event),
                    "count past the records present");
                break;
            }
            case 9:
            case 10: {
                const u32 index = length;
                if (op % 14 == 9) {
                    SystemLogRecord record;
                    const bool read = repository.systemLogRecord(index, record);
                    check(
                        read == (index < storedLogRecords(systemLength, LogReply::System)), "system record");
                } else {
                    EventLogRecord record;
                    const bool read = repository.eventLogRecord(index, record);
                    check(read == (index < storedLogRecords(eventLength, LogReply::Event)), "event record");
                }
                break;
            }
            case 11:
                repository.setReply137(bytes);
                break;
            case 12:
                repository.setSetupInfo(bytes);
                check(std::char_traits<char>::length(repository.setupVersion()) <= 20, "setup version");
                check(std::char_traits<char>::length(repository.setupText()) <= 33, "setup text");
                break;
            default:
                repository.setLogInfo(bytes);
                break;
            }
        } catch (const ZelException&) {
        }
        checkCaps(repository);
    }
    return 0;
}
