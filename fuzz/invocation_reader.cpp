// Arbitrary bytes read as an invocation, in its stream form and in its archive form; every
// invocation that reads is printed, copied and written back.
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelInvocation.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Tavo;

namespace {

void exercise(ZelInvocation& invocation)
{
    (void)invocation.toString();
    ZelInvocation copy(invocation);
    ZelMemoryStream plain(64, true);
    copy.writeTo(static_cast<ZelStream&>(plain));
    ZelMemoryStream keyed(64, true);
    ZelArchive archive;
    archive.attach(keyed, true);
    copy.writeTo(archive);
    try {
        // The item may exist with another type or size: an orderly refusal.
        copy.arguments().writeInt32(1, 1);
    } catch (const ZelException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<u8> bytes(data, data + size);
    const u32 length = static_cast<u32>(size);

    ZelInvocation invocation;
    try {
        ZelMemoryStream in(bytes.data(), length, length);
        invocation.readFrom(static_cast<ZelStream&>(in));
        exercise(invocation);
    } catch (const ZelException&) {
        exercise(invocation);
    }

    try {
        ZelMemoryStream in(bytes.data(), length, length);
        ZelArchive archive;
        archive.attach(in, false);
        invocation.readFrom(archive);
        exercise(invocation);
    } catch (const ZelException&) {
        exercise(invocation);
    }
    return 0;
}
