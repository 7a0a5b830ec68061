#pragma once
// Waiting on conditions between threads in tests: a predicate, or another thread being asleep
// in the kernel (blocked in a call), each with an upper bound instead of a fixed sleep.
#include <chrono>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>

namespace Tavo::test {

// True once predicate holds, false when bound passed first.
template <class Predicate> bool waitUntil(Predicate predicate, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The kernel's state letter of thread tid of this process ('R' running, 'S' asleep, ...), or 0.
inline char threadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "tid (name) S ...": the name may hold spaces and parentheses, so look from the last ')'.
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// How often thread tid of this process has given up the processor by itself (slept or waited),
// or -1 once it has ended.
inline long voluntarySwitches(pid_t tid)
{
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key))
            return std::stol(line.substr(key.size()));
    return -1;
}

// True once thread tid sleeps in the kernel (as in a blocked call), false after bound.
inline bool waitUntilAsleep(pid_t tid, std::chrono::milliseconds bound)
{
    return waitUntil([&] { return threadState(tid) == 'S'; }, bound);
}

} // namespace Tavo::test
