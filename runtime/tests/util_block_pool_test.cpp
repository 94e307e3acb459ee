#include "runtime/util/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

struct alignas(64) Wide {
    explicit Wide(int v, int& alive) : value(v), alive(alive) { ++alive; }
    ~Wide() { --alive; }
    int value;
    int& alive;
    std::string text = std::string(40, 'x'); // owns heap memory of its own
};

} // namespace

// Many objects live at once, some are dropped and made again across several slabs: each
// gets its own aligned block, keeps its value, and weak references outlive the object.
TEST(BlockPool, SharedObjectsGetDistinctAlignedBlocksThroughReuse) {
    int alive = 0;
    std::vector<std::shared_ptr<Wide>> live;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 300; ++i)
            live.push_back(std::allocate_shared<Wide>(rt::PoolAllocator<Wide>(), round * 1000 + i, alive));
        std::weak_ptr<Wide> watch = live.front();
        for (size_t i = 0; i < live.size(); i += 2)
            live[i].reset();
        EXPECT_TRUE(watch.expired());
        std::erase(live, nullptr);
    }
    EXPECT_EQ(alive, int(live.size()));
    std::set<const Wide*> blocks;
    for (auto& w : live) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w.get()) % 64, 0u);
        EXPECT_TRUE(blocks.insert(w.get()).second);
        EXPECT_EQ(w->text.size(), 40u);
    }
    std::set<int> values;
    for (auto& w : live)
        values.insert(w->value);
    EXPECT_EQ(values.size(), live.size());
    live.clear();
    EXPECT_EQ(alive, 0);
}
