/*
 * Counts global allocations per thread: every replaced operator new form bumps a thread-local
 * tally before calling malloc, and an AllocCounter remembers the tally when made, so count() is
 * the difference.
 */
#include "AllocCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t t_allocations = 0;
}

AllocCounter::AllocCounter()
    : start(t_allocations)
{
}
AllocCounter::~AllocCounter() { }
std::size_t AllocCounter::count() const { return t_allocations - start; }

// Replacements of the global allocation functions for every test program: they
// count, then allocate as usual.
void* operator new(std::size_t size)
{
    ++t_allocations;
    // A zero-byte request still gets a distinct, non-null block, as operator new must give.
    if (size == 0)
        size = 1;
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// The array form forwards to the scalar one, so it is counted once.
void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
