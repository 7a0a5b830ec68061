// The client session's receive machine in every state: the peer's bytes arrive in chunks of a
// size the input chooses, through a fake context, with small test analyzers. Input: a mode byte
// (bit 0 no analyzer, 1 skip hello, 2 alternate hello, 3 relay, 4 finish a secure handshake
// that the peer asks for, 5 fail it), a chunk byte (0: whole), then the peer's bytes.
#include "../tests/support/OstrelUnitFacades.h"

#include <cstdint>
#include <cstdlib>

using namespace KestromTest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const u8 mode = data[0];
    const std::size_t chunk = data[1] == 0 ? (std::size_t(1) << 20) : data[1];
    UnitClientFacade facade;
    facade.offerAnalyzer = (mode & 1) == 0;
    ConnectInfo info(u"127.0.0.1", 1, u"admin", u"abc", VersionInfo(6, 22000, u"0100", 0), 0, 0, 0, 0, 0);
    info.setSkipHello((mode & 2) != 0 ? 1 : 0);
    info.setAlternateHello((mode & 4) != 0 ? 1 : 0);
    if ((mode & 8) != 0)
        info.relay().relayAddress().resolve(u"127.0.0.2", 9);
    facade.start(info);
    facade.session()->connectCompleted();
    FakeContext& context = *facade.context;
    const u8* next = data + 2;
    std::size_t left = size - 2;
    bool handshakeAnswered = false;
    while (left > 0 && !context.disconnectAsked) {
        context.completeSends();
        if (context.handshake2Asked && !handshakeAnswered) {
            handshakeAnswered = true;
            if ((mode & 32) != 0)
                facade.session()->handshake2Failed();
            else if ((mode & 16) != 0)
                facade.session()->handshake2Completed();
            continue;
        }
        const std::size_t used = context.feed(next, left, chunk);
        if (used == 0)
            break;
        next += used;
        left -= used;
    }
    // Room for a body grows only with the bytes that arrived.
    if (context.largestCapacity > 2 * size + 20480)
        std::abort();
    if (context.disconnectAsked)
        context.finishClose();
    if (!facade.session()->isReleased() && context.disconnectAsked)
        std::abort();
    return 0;
}
