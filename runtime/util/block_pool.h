#pragma once
// Fixed-size blocks for objects that are made and dropped in large numbers. A freed block
// waits on a free list for the next object instead of going back to the system allocator,
// so a list that fills and drains again reuses warm memory rather than faulting in fresh
// pages every time. The pool keeps its peak: it never gives slabs back.
//
// Event thread only. Under AddressSanitizer every block comes from operator new, so the
// sanitizer still sees each object's own life.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VORNA_BLOCK_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNA_BLOCK_POOL_BYPASS 1
#endif
#endif

namespace rt {

template <std::size_t Size, std::size_t Align>
class BlockPool {
public:
    static BlockPool& instance() {
        // Never destroyed: statics torn down after it may still free blocks into it.
        static BlockPool* pool = new BlockPool;
        return *pool;
    }

    void* take() {
#ifdef VORNA_BLOCK_POOL_BYPASS
        return ::operator new(sizeof(Block), std::align_val_t(alignof(Block)));
#else
        if (!free_) grow();
        Block* b = free_;
        free_ = b->next;
        return b;
#endif
    }

    void give(void* p) noexcept {
#ifdef VORNA_BLOCK_POOL_BYPASS
        ::operator delete(p, std::align_val_t(alignof(Block)));
#else
        auto* b = static_cast<Block*>(p);
        b->next = free_;
        free_ = b;
#endif
    }

private:
    union Block {
        Block* next;
        alignas(Align) std::byte bytes[Size];
    };

    void grow() {
        // Slabs double up to a cap: a short list costs little, a long one few slabs.
        const std::size_t count = std::clamp<std::size_t>(total_, 32, 4096);
        slabs_.push_back(std::make_unique_for_overwrite<Block[]>(count));
        Block* slab = slabs_.back().get();
        for (std::size_t i = count; i-- > 0;) {
            slab[i].next = free_;
            free_ = &slab[i];
        }
        total_ += count;
    }

    Block* free_ = nullptr;
    std::size_t total_ = 0;
    std::vector<std::unique_ptr<Block[]>> slabs_;
};

// Single objects from the pool of their size; arrays from the ordinary heap. For
// std::allocate_shared, which asks for one block holding the object and its counts.
template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1) return static_cast<T*>(BlockPool<sizeof(T), alignof(T)>::instance().take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1) return BlockPool<sizeof(T), alignof(T)>::instance().give(p);
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

} // namespace rt
