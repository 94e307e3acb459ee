#pragma once
// Fixed-size blocks for objects that are made and dropped in large numbers. A freed block
// stays in the pool for the next object instead of going back to the system allocator, so
// a list that fills and drains again reuses warm memory rather than faulting in fresh
// pages every time. The pool keeps its peak: it never gives slabs back.
//
// Event thread only. Under AddressSanitizer every block comes from operator new, so the
// sanitizer still sees each object's own life.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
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
        return ::operator new(kBlock, std::align_val_t(kAlign));
#else
        while (cursor_ < slabs_.size() && slabs_[cursor_]->freeCount == 0)
            ++cursor_;
        if (cursor_ == slabs_.size()) addSlab();
        Slab* s = slabs_[cursor_];
        std::size_t w = s->firstWord;
        while (s->bits[w] == 0)
            ++w;
        s->firstWord = w;
        const std::size_t i = w * 64 + std::size_t(std::countr_zero(s->bits[w]));
        s->bits[w] &= s->bits[w] - 1;
        --s->freeCount;
        return blockAt(s, i);
#endif
    }

    void give(void* p) noexcept {
#ifdef VORNA_BLOCK_POOL_BYPASS
        ::operator delete(p, std::align_val_t(kAlign));
#else
        auto* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabBytes - 1));
        const std::size_t i = std::size_t(static_cast<std::byte*>(p) - blockAt(s, 0)) / kBlock;
        s->bits[i / 64] |= std::uint64_t(1) << (i % 64);
        ++s->freeCount;
        s->firstWord = std::min(s->firstWord, i / 64);
        cursor_ = std::min(cursor_, s->index);
#endif
    }

private:
    // Blocks live in aligned slabs, each with a bitmap of its free blocks, and are handed
    // out lowest first: a drained list refills in address order, so making many requests
    // in a row writes memory in sequence, and taking a block reads only the bitmap.
    static constexpr std::size_t kAlign = std::max(Align, alignof(std::max_align_t));
    static constexpr std::size_t kBlock = (Size + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kSlabBytes = 64 * 1024;
    static_assert(kBlock * 8 <= kSlabBytes, "blocks this large belong on the ordinary heap");
    static constexpr std::size_t kWords = kSlabBytes / kBlock / 64 + 1;
    struct Slab {
        std::size_t index;     // in slabs_
        std::size_t freeCount;
        std::size_t firstWord; // no free block lies in a word before it
        std::uint64_t bits[kWords];
    };
    static constexpr std::size_t kHeader = (sizeof(Slab) + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kCount = (kSlabBytes - kHeader) / kBlock;

    static std::byte* blockAt(Slab* s, std::size_t i) {
        return reinterpret_cast<std::byte*>(s) + kHeader + i * kBlock;
    }

    void addSlab() {
        auto* s = new (::operator new(kSlabBytes, std::align_val_t(kSlabBytes))) Slab{};
        s->index = slabs_.size();
        s->freeCount = kCount;
        for (std::size_t i = 0; i < kCount; ++i)
            s->bits[i / 64] |= std::uint64_t(1) << (i % 64);
        slabs_.push_back(s);
    }

    std::vector<Slab*> slabs_;
    std::size_t cursor_ = 0; // no slab before it has a free block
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
