#include <gtest/gtest.h>

#include "ChainTestHost.h"

#include <cstdlib>
#include <new>
#include <pthread.h>

// Counts heap allocations and lock calls made on this thread while `counting` is set. The test
// binary is linked with --wrap for the C allocation and locking functions (see the test
// CMakeLists); with the flag clear every wrapper just forwards, so other tests see no change.

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define QELM_COUNTING_AVAILABLE 0
#elif defined(QELM_WRAPPED_ALLOCATION)
 #define QELM_COUNTING_AVAILABLE 1
#else
 #define QELM_COUNTING_AVAILABLE 0
#endif

using namespace ChainTest;

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;
thread_local int lockCalls = 0;

struct [[maybe_unused]] ScopedCounting
{
    // The fences keep the compiler from moving inlined allocations across the switch.
    ScopedCounting()
    {
        allocations = lockCalls = 0;
        std::atomic_signal_fence (std::memory_order_seq_cst);
        counting = true;
        std::atomic_signal_fence (std::memory_order_seq_cst);
    }

    ~ScopedCounting()
    {
        std::atomic_signal_fence (std::memory_order_seq_cst);
        counting = false;
        std::atomic_signal_fence (std::memory_order_seq_cst);
    }
};

[[maybe_unused]] void noteAllocation() noexcept { if (counting) ++allocations; }
[[maybe_unused]] void noteLock() noexcept { if (counting) ++lockCalls; }
} // namespace

#if QELM_COUNTING_AVAILABLE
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

void* __wrap_malloc (size_t size) { noteAllocation(); return __real_malloc (size); }
void* __wrap_calloc (size_t count, size_t size) { noteAllocation(); return __real_calloc (count, size); }
void* __wrap_realloc (void* p, size_t size) { noteAllocation(); return __real_realloc (p, size); }
int __wrap_posix_memalign (void** p, size_t alignment, size_t size) { noteAllocation(); return __real_posix_memalign (p, alignment, size); }
void* __wrap_aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __real_aligned_alloc (alignment, size); }
int __wrap_pthread_mutex_lock (pthread_mutex_t* m) { noteLock(); return __real_pthread_mutex_lock (m); }
int __wrap_pthread_mutex_trylock (pthread_mutex_t* m) { noteLock(); return __real_pthread_mutex_trylock (m); }
int __wrap_pthread_rwlock_rdlock (pthread_rwlock_t* l) { noteLock(); return __real_pthread_rwlock_rdlock (l); }
int __wrap_pthread_rwlock_wrlock (pthread_rwlock_t* l) { noteLock(); return __real_pthread_rwlock_wrlock (l); }
int __wrap_pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { noteLock(); return __real_pthread_cond_wait (c, m); }
int __wrap_pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t) { noteLock(); return __real_pthread_cond_timedwait (c, m, t); }
}

// The C++ allocation functions of the shared runtime do not pass through the wrapped malloc,
// so they are replaced here; they count through it.
void* operator new (std::size_t size)
{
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

    if (posix_memalign (&p, std::max ((std::size_t) alignment, sizeof (void*)), size == 0 ? 1 : size) == 0)
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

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

//==============================================================================
TEST (RealtimeSafety, CountersSeeAllocationsAndLocks)
{
#if ! QELM_COUNTING_AVAILABLE
    GTEST_SKIP() << "allocation counting needs the wrapped, unsanitised test build";
#else
    juce::CriticalSection lock;
    std::vector<float> grown;
    std::unique_ptr<int> owned;
    // Called through a volatile pointer so that the compiler cannot move the call out of the scope.
    void* (*volatile allocate) (size_t) = std::malloc;
    void* raw = nullptr;
    int seenAllocations = 0, seenLocks = 0;

    {
        ScopedCounting scope;
        owned = std::make_unique<int> (3);
        grown.resize (1000);
        raw = allocate (100);
        const juce::ScopedLock held (lock);
        std::atomic_signal_fence (std::memory_order_seq_cst);
        seenAllocations = allocations;
        seenLocks = lockCalls;
    }

    EXPECT_EQ (seenAllocations, 3);
    EXPECT_EQ (seenLocks, 1);
    std::free (raw);

    // Off again: nothing counts.
    grown.resize (100000);
    EXPECT_EQ (allocations, seenAllocations);
#endif
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
#if ! QELM_COUNTING_AVAILABLE
    GTEST_SKIP() << "allocation counting needs the wrapped, unsanitised test build";
#else
    for (const auto rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const auto channels : { 1, 2 })
        {
            Host host (rate, channels, 4096);
            host.set ("noiseMidAmt", 0.8f);
            host.set ("noiseSideAmt", 0.6f);
            host.set ("stereoize", 0.5f);
            host.set ("width", 0.8f);
            host.set ("widthAutoGain", 1.0f);
            host.set ("bassMono", 1.0f);

            auto input = makeNoise (channels, 8192, 0.5f);
            juce::MidiBuffer midi;
            int block = 0;

            // Long enough to fill the meter queues, so that the refusing path runs too.
            for (const auto size : { 0, 1, 7, 64, 512, 4096, 8192, 8192 })
            {
                juce::AudioBuffer<float> buffer (input.getArrayOfWritePointers(), channels, size);

                // A cut change on some blocks retunes the noise filters inside the call.
                host.set ("noiseMidLowCut", (float) (block++ % 3) * 0.1f);
                host.set ("bypassAll", size == 7 ? 1.0f : 0.0f);

                ScopedCounting scope;
                host.processor.processBlock (buffer, midi);
                ASSERT_EQ (allocations, 0) << rate << " Hz, " << channels << " channels, " << size << " samples";
                ASSERT_EQ (lockCalls, 0) << rate << " Hz, " << channels << " channels, " << size << " samples";
            }
        }
    }
#endif
}
