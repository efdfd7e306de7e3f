/*
 * Counts heap allocations and lock calls per thread by sending the C allocation functions, the
 * pthread locking functions and the global operator new and delete through hooks that bump
 * thread-local counters while counting is on. There are two routes. With QELM_WRAPPED_ALLOCATION,
 * the linker-wrapped __wrap_ functions forward to __real_. With QELM_INTERPOSED_ALLOCATION, the
 * binary defines malloc and its kin itself and forwards to the C library's __libc_ entry points. A
 * scope saves the counters and the flag on construction, reports differences from them and
 * restores the flag on destruction.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 // Checked first, so a sanitizer build counts nothing even when a counting route is also defined.
 #define QELM_COUNTING_AVAILABLE 0
#elif defined(QELM_WRAPPED_ALLOCATION) || defined(QELM_INTERPOSED_ALLOCATION)
 #define QELM_COUNTING_AVAILABLE 1
#else
 #define QELM_COUNTING_AVAILABLE 0
#endif

namespace
{
// Being thread-local, work done on other threads never reaches this thread's counts. The counters
// only grow, across all scopes, and each scope subtracts the values it started from.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t lockCalls = 0;

// When QELM_COUNTING_AVAILABLE is 0 no hook is compiled, so these would go unused.
[[maybe_unused]] void noteAllocation() noexcept { if (counting) ++allocations; }
[[maybe_unused]] void noteLock() noexcept { if (counting) ++lockCalls; }
} // namespace

// The fences keep the compiler from moving inlined allocations across the switch.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : wasCounting (counting), startAllocations (allocations), startLocks (lockCalls)
{
    std::atomic_signal_fence (std::memory_order_seq_cst);
    counting = true;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    std::atomic_signal_fence (std::memory_order_seq_cst);
    // Restores instead of clearing, so the end of an inner scope leaves an outer scope still
    // counting; the outer count then includes the inner scope's allocations.
    counting = wasCounting;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    std::atomic_signal_fence (std::memory_order_seq_cst);
    // For example, a scope started at 5 with the counter now at 8 reports 3.
    return allocations - startAllocations;
}

std::size_t ScopedAllocationCounter::getLockCount() const noexcept
{
    std::atomic_signal_fence (std::memory_order_seq_cst);
    return lockCalls - startLocks;
}

bool ScopedAllocationCounter::isAvailable() noexcept
{
    return QELM_COUNTING_AVAILABLE != 0;
}

#if QELM_COUNTING_AVAILABLE && defined(QELM_WRAPPED_ALLOCATION)
extern "C"
{
void* __real_malloc (size_t);
void* __real_calloc (size_t, size_t);
void* __real_realloc (void*, size_t);
int __real_posix_memalign (void**, size_t, size_t);
void* __real_aligned_alloc (size_t, size_t);
int __real_pthread_mutex_lock (pthread_mutex_t*);
int __real_pthread_mutex_trylock (pthread_mutex_t*);
int __real_pthread_rwlock_rdlock (pthread_rwlock_t*);
int __real_pthread_rwlock_wrlock (pthread_rwlock_t*);
int __real_pthread_cond_wait (pthread_cond_t*, pthread_mutex_t*);
int __real_pthread_cond_timedwait (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);

// Counts one allocation per call whatever the arguments, including a realloc that shrinks; free is
// not wrapped, so releases never count.
void* __wrap_malloc (size_t size) { noteAllocation(); return __real_malloc (size); }
void* __wrap_calloc (size_t count, size_t size) { noteAllocation(); return __real_calloc (count, size); }
void* __wrap_realloc (void* p, size_t size) { noteAllocation(); return __real_realloc (p, size); }
int __wrap_posix_memalign (void** p, size_t alignment, size_t size) { noteAllocation(); return __real_posix_memalign (p, alignment, size); }
void* __wrap_aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __real_aligned_alloc (alignment, size); }
// Trylocks and condition waits count as lock calls as well; unlocks are not wrapped and never
// count.
int __wrap_pthread_mutex_lock (pthread_mutex_t* m) { noteLock(); return __real_pthread_mutex_lock (m); }
int __wrap_pthread_mutex_trylock (pthread_mutex_t* m) { noteLock(); return __real_pthread_mutex_trylock (m); }
int __wrap_pthread_rwlock_rdlock (pthread_rwlock_t* l) { noteLock(); return __real_pthread_rwlock_rdlock (l); }
int __wrap_pthread_rwlock_wrlock (pthread_rwlock_t* l) { noteLock(); return __real_pthread_rwlock_wrlock (l); }
int __wrap_pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { noteLock(); return __real_pthread_cond_wait (c, m); }
int __wrap_pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t) { noteLock(); return __real_pthread_cond_timedwait (c, m, t); }
}
#endif

#if QELM_COUNTING_AVAILABLE && defined(QELM_INTERPOSED_ALLOCATION)
// Linking with --wrap reaches only the calls of the test binary itself. A plug-in that a host
// test opens is a shared library of its own; its allocations reach these functions because the
// binary defines and exports them, which puts them ahead of the C library's for every library
// loaded later. They forward to the C library's own allocator.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size) noexcept { noteAllocation(); return __libc_malloc (size); }
void* calloc (size_t count, size_t size) noexcept { noteAllocation(); return __libc_calloc (count, size); }
void* realloc (void* p, size_t size) noexcept { noteAllocation(); return __libc_realloc (p, size); }
void* memalign (size_t alignment, size_t size) noexcept { noteAllocation(); return __libc_memalign (alignment, size); }
// Served by the same __libc_memalign as memalign.
void* aligned_alloc (size_t alignment, size_t size) noexcept { noteAllocation(); return __libc_memalign (alignment, size); }

int posix_memalign (void** p, size_t alignment, size_t size) noexcept
{
    noteAllocation();

    // Counted even when refused, because noteAllocation runs first; an alignment of 24, for
    // instance, is not a power of two and gets EINVAL.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    *p = __libc_memalign (alignment, size);
    return *p != nullptr ? 0 : ENOMEM;
}
}
#endif

#if QELM_COUNTING_AVAILABLE
// The C++ allocation functions of the shared runtime do not pass through the wrapped malloc,
// so they are replaced here; they count through it.
void* operator new (std::size_t size)
{
    // A zero size becomes 1 so that new still returns a distinct non-null pointer. The call goes
    // through the counting malloc, so each new counts once.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    void* p = nullptr;

    // The alignment is raised to at least sizeof (void*), because the check above refuses anything
    // smaller; for example, 4 on a 64-bit build becomes 8.
    if (posix_memalign (&p, std::max ((std::size_t) alignment, sizeof (void*)), size == 0 ? 1 : size) == 0)
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

// Every new here takes its memory from malloc or posix_memalign, which free releases, so each
// delete ignores its size and alignment arguments.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif
