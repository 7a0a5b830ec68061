#pragma once
// Replaces the global allocation operators to record what a test's reads allocate: the largest
// single request and the running total. Include it in one source file of a test program only.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace KestromTest {

inline std::atomic<std::size_t> largestAllocation {0};
inline std::atomic<std::size_t> totalAllocation {0};

inline void* probedAllocate(std::size_t size)
{
    totalAllocation += size;
    std::size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) { }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace KestromTest

void* operator new(std::size_t size)
{
    return KestromTest::probedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return KestromTest::probedAllocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
