#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

/** A lock-free single-producer / single-consumer queue of fixed capacity: a ring of 18 blocks
    of 512 slots, all allocated up front. The producer (the render thread) never allocates,
    locks or waits; when the ring is full the newest element is dropped.

    Each block keeps one slot free to tell full from empty, so the ring holds at most
    18 × 511 elements. The producer never enters the block the consumer is reading, which is
    what keeps the order intact across blocks.
*/
template <typename ElementType>
class SpscQueue
{
    static_assert (std::is_trivially_copyable_v<ElementType> && std::is_trivially_destructible_v<ElementType>,
                   "the queue copies elements bytewise and never destroys them");

public:
    static constexpr size_t numBlocks = 18;
    static constexpr size_t slotsPerBlock = 512;

    SpscQueue()
    {
        Block* first = nullptr;
        Block* previous = nullptr;

        try
        {
            for (size_t i = 0; i < numBlocks; ++i)
            {
                auto* block = makeBlock();

                if (first == nullptr)
                    first = block;
                else
                    previous->next = block;

                previous = block;
            }
        }
        catch (...)
        {
            for (auto* block = first; block != nullptr;)
            {
                auto* next = block->next;
                freeBlock (block);
                block = next;
            }

            throw;
        }

        previous->next = first;
        readBlock.store (first, std::memory_order_relaxed);
        writeBlock.store (first, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_seq_cst);
    }

    ~SpscQueue()
    {
        std::atomic_thread_fence (std::memory_order_seq_cst);

        auto* start = readBlock.load (std::memory_order_relaxed);
        auto* block = start;

        do
        {
            auto* next = block->next;
            freeBlock (block);
            block = next;
        } while (block != start);
    }

    size_t getBlockCapacity() const noexcept { return blockCapacity; }

    /** Producer only. Returns false, and drops the element, when the ring is full. */
    bool tryEnqueue (const ElementType& element) noexcept
    {
        auto* block = writeBlock.load (std::memory_order_relaxed);
        const auto tail = block->tailIndex.load (std::memory_order_relaxed);
        const auto nextTail = (tail + 1) & block->indexMask;

        if (nextTail != block->cachedHeadIndex
            || nextTail != (block->cachedHeadIndex = block->headIndex.load (std::memory_order_acquire)))
        {
            block->slots[tail] = element;
            block->tailIndex.store (nextTail, std::memory_order_release);
            return true;
        }

        auto* nextBlock = block->next;

        if (nextBlock == readBlock.load (std::memory_order_acquire))
            return false;

        // Not the consumer's block and behind the producer in the ring, so it is empty.
        nextBlock->cachedHeadIndex = nextBlock->headIndex.load (std::memory_order_acquire);
        const auto nextBlockTail = nextBlock->tailIndex.load (std::memory_order_relaxed);
        nextBlock->slots[nextBlockTail] = element;
        nextBlock->tailIndex.store ((nextBlockTail + 1) & nextBlock->indexMask, std::memory_order_release);
        writeBlock.store (nextBlock, std::memory_order_release);
        return true;
    }

    /** Consumer only. Returns false, and leaves `out` alone, when the queue is empty. */
    bool tryDequeue (ElementType& out) noexcept
    {
        auto* block = readBlock.load (std::memory_order_relaxed);

        if (takeFrom (*block, out))
            return true;

        if (block == writeBlock.load (std::memory_order_acquire))
            return false;

        // The producer has moved on, so everything it wrote into this block is visible now.
        block = readBlock.load (std::memory_order_relaxed);
        block->cachedTailIndex = block->tailIndex.load (std::memory_order_acquire);

        if (block->headIndex.load (std::memory_order_relaxed) != block->cachedTailIndex)
            return takeFrom (*block, out);

        auto* nextBlock = block->next;
        const auto head = nextBlock->headIndex.load (std::memory_order_relaxed);
        nextBlock->cachedTailIndex = nextBlock->tailIndex.load (std::memory_order_acquire);
        readBlock.store (nextBlock, std::memory_order_release);

        out = nextBlock->slots[head];
        nextBlock->headIndex.store ((head + 1) & nextBlock->indexMask, std::memory_order_release);
        return true;
    }

private:
    struct Block
    {
        // Consumer side.
        std::atomic<size_t> headIndex { 0 };
        size_t cachedTailIndex = 0;

        // Producer side, on a cache line of its own.
        alignas (64) std::atomic<size_t> tailIndex { 0 };
        size_t cachedHeadIndex = 0;

        alignas (64) Block* next = nullptr;
        ElementType* slots = nullptr;
        size_t indexMask = slotsPerBlock - 1;
        void* allocation = nullptr;
    };

    static Block* makeBlock()
    {
        const auto bytes = sizeof (Block) + alignof (Block) - 1
                         + sizeof (ElementType) * slotsPerBlock + alignof (ElementType) - 1;

        auto* allocation = std::malloc (bytes);

        if (allocation == nullptr)
            throw std::bad_alloc();

        auto* block = new (alignUp (allocation, alignof (Block))) Block();
        auto* slotMemory = alignUp (reinterpret_cast<char*> (block) + sizeof (Block), alignof (ElementType));

        // One object at a time: array placement-new may want unspecified extra space.
        auto* slots = static_cast<ElementType*> (slotMemory);

        for (size_t i = 0; i < slotsPerBlock; ++i)
            new (slots + i) ElementType();

        block->slots = slots;
        block->allocation = allocation;
        return block;
    }

    static void freeBlock (Block* block) noexcept
    {
        auto* allocation = block->allocation;
        block->~Block();
        std::free (allocation);
    }

    static void* alignUp (void* pointer, size_t alignment) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t> (pointer);
        return reinterpret_cast<void*> ((address + alignment - 1) & ~(std::uintptr_t) (alignment - 1));
    }

    static bool takeFrom (Block& block, ElementType& out) noexcept
    {
        const auto head = block.headIndex.load (std::memory_order_relaxed);

        if (head == block.cachedTailIndex
            && head == (block.cachedTailIndex = block.tailIndex.load (std::memory_order_acquire)))
            return false;

        out = block.slots[head];
        block.headIndex.store ((head + 1) & block.indexMask, std::memory_order_release);
        return true;
    }

    alignas (64) std::atomic<Block*> readBlock { nullptr };
    alignas (64) std::atomic<Block*> writeBlock { nullptr };
    size_t blockCapacity = slotsPerBlock;
};
