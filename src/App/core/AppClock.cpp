/*
 * Reads the wall clock as time_t seconds and a monotonic tick in milliseconds.
 */
#include "App/core/AppClock.h"
#include <chrono>

namespace Tavo::Kestrom {

AppClock::~AppClock() = default;

std::time_t AppClock::now() const
{
    return std::time(nullptr);
}

u64 AppClock::tickMs() const
{
    using namespace std::chrono;
    // steady_clock never goes backwards, so differences of two ticks measure elapsed time even
    // when the wall clock is changed.
    return static_cast<u64>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace Tavo::Kestrom
