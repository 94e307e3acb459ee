/*
 * Stores version entries in the global map ComponentSetting::md5Dic, with the FileVo objects
 * carved out of shared 64 KB blocks. enter() builds the key and hands a BlockAllocator to
 * allocate_shared, which puts object and control block together in one piece of a block. The
 * allocator copy in that control block shares ownership of Blocks, so map entries stay valid after
 * the filler is destroyed.
 */
#include "loader/VersionMapFiller.h"

#include "ui/ComponentSetting.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace loader {

// Bump allocation from 64 KB blocks; nothing is given back before all of it is.
class VersionMapFiller::Blocks {
public:
    void* take(size_t size, size_t align) {
        // Rounds the offset up to the alignment, a power of two: used_ 20 with align 8 gives (20 +
        // 7) & ~7 = 24.
        size_t at = (used_ + align - 1) & ~(align - 1);
        if (blocks_.empty() || at + size > kBlockSize) {
            // An object above 64 KB gets a block of its own size; used_ then exceeds kBlockSize,
            // so the next call opens a new block.
            blocks_.push_back(std::make_unique<std::byte[]>(std::max(kBlockSize, size)));
            at = 0;
        }
        used_ = at + size;
        return blocks_.back().get() + at;
    }

private:
    static constexpr size_t kBlockSize = size_t{64} << 10;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    size_t used_ = 0;
};

namespace {

// Every shared entry keeps its blocks alive through the copy of this in its control block.
template <typename T> struct BlockAllocator {
    using value_type = T;
    std::shared_ptr<VersionMapFiller::Blocks> blocks;

    explicit BlockAllocator(std::shared_ptr<VersionMapFiller::Blocks> b) : blocks(std::move(b)) {}
    template <typename U> BlockAllocator(const BlockAllocator<U>& o) : blocks(o.blocks) {}
    T* allocate(size_t n) { return static_cast<T*>(blocks->take(n * sizeof(T), alignof(T))); }
    // Does nothing, since a released object's bytes lie among live ones; they come back with the
    // whole of Blocks.
    void deallocate(T*, size_t) noexcept {}
    template <typename U> bool operator==(const BlockAllocator<U>& o) const { return blocks == o.blocks; }
};

} // namespace

VersionMapFiller::VersionMapFiller(bool underResourceRoot)
    : blocks_(std::make_shared<Blocks>()),
      root_(underResourceRoot ? ui::ComponentSetting::RESOURCE_PATH : std::string()) {}

VersionMapFiller::~VersionMapFiller() = default;

void VersionMapFiller::reserve(size_t more) {
    auto& map = ui::ComponentSetting::md5Dic;
    map.reserve(map.size() + more);
}

void VersionMapFiller::enter(const VersionEntry& e) {
    // The key as ComponentSetting::versionKey builds it, in one allocation.
    std::string key;
    key.resize(root_.size() + e.name.size());
    char* out = key.data();
    out = std::copy(root_.begin(), root_.end(), out);
    for (char c : e.name)
        *out++ = c == '\\' ? '/' : c;
    auto vo = std::allocate_shared<ui::FileVo>(BlockAllocator<ui::FileVo>(blocks_), std::string(e.md5), e.size);
    ui::ComponentSetting::md5Dic.insert_or_assign(std::move(key), std::move(vo));
}

} // namespace loader
