#pragma once

#include <cstddef>

/** Counts the heap allocations and lock calls made on the current thread while an instance
    lives. The test binary is linked with --wrap for the C allocation and locking functions and
    replaces the global operator new and delete (see tests/CMakeLists.txt); outside a scope every
    replacement only forwards, so the rest of the suite runs as usual. Scopes may nest.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations on this thread since this scope began. */
    std::size_t getCount() const noexcept;

    /** Lock and wait calls on this thread since this scope began. */
    std::size_t getLockCount() const noexcept;

    /** False in builds that cannot count (sanitizers bring their own allocator). */
    static bool isAvailable() noexcept;

private:
    bool wasCounting;
    std::size_t startAllocations, startLocks;
};
