/*
 * Answers milliseconds from the monotonic clock, or from a test source while one is set; the
 * source is atomic, so setTickSource may run alongside readers.
 */
#include "ZelFoundation/ZelTickCount.h"

#include <atomic>
#include <ctime>

namespace Tavo {

namespace {
std::atomic<ZelTickSource> tickSource {nullptr};
} // namespace

u32 tickCount()
{
    if (ZelTickSource source = tickSource.load(std::memory_order_acquire))
        return source();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const u64 ms = static_cast<u64>(now.tv_sec) * 1000u + static_cast<u64>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits of the millisecond count.
    return static_cast<u32>(ms);
}

void setTickSource(ZelTickSource source)
{
    tickSource.store(source, std::memory_order_release);
}

} // namespace Tavo
