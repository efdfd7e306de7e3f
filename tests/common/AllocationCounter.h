#pragma once

#include <cstddef>

/** Counts the global operator new calls made on the current thread while an instance lives.
    The test binary replaces operator new and delete with plain malloc and free; outside a
    scope the replacement only forwards, so the rest of the suite runs as usual.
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

private:
    bool wasCounting;
    std::size_t startCount;
};
