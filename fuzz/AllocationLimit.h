#pragma once
// Included by one source of a fuzz target: replaces the global allocation functions so that a
// single allocation above fuzzAllocationLimit() aborts the run. Such an allocation means a size
// taken from the input before its bytes were checked. The target defines fuzzAllocationLimit().
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

std::size_t fuzzAllocationLimit();

namespace fuzz_allocation {

inline void* allocate(std::size_t size)
{
    if (size > fuzzAllocationLimit()) {
        std::fprintf(stderr, "allocation of %zu bytes\n", size);
        std::abort();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

inline void* allocateOrNull(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace fuzz_allocation

void* operator new(std::size_t size)
{
    return fuzz_allocation::allocate(size);
}
void* operator new[](std::size_t size)
{
    return fuzz_allocation::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return fuzz_allocation::allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return fuzz_allocation::allocateOrNull(size);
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
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
