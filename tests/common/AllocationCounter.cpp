#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocationCount;

    // malloc (0) may return null, which operator new must not.
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateOrThrow (std::size_t size)
{
    for (;;)
    {
        if (auto* p = allocate (size))
            return p;

        auto handler = std::get_new_handler();

        if (handler == nullptr)
            throw std::bad_alloc();

        handler();
    }
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocationCount;

    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* p = std::aligned_alloc (align, rounded))
        return p;

    throw std::bad_alloc();
}

void* allocateOrNull (std::size_t size) noexcept
{
    try
    {
        return allocateOrThrow (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

//==============================================================================
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : wasCounting (counting),
      startCount (allocationCount)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    counting = wasCounting;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocationCount - startCount;
}

//==============================================================================
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
