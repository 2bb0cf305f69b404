#include "engine/core/spare_nodes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// Keys come and go as in a battle: entries taken out are put back under new keys, values are
// assigned over old ones, and what a taken entry held is let go at once.
template <class Map> void keys_come_and_go() {
    Map map;
    engine::SpareNodes<Map> spare(4);
    auto held = std::make_shared<int>(7);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        for (int k = 0; k < 6; ++k)
            spare.put(map, round * 10 + k, held);
        spare.put(map, round * 10, held); // assigning an existing key makes no second entry
        ASSERT_EQ(map.size(), 6u);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(map.at(round * 10 + k), held);
        EXPECT_EQ(held.use_count(), 7);
        EXPECT_TRUE(spare.take(map, round * 10 + 2));
        EXPECT_FALSE(spare.take(map, round * 10 + 2)) << "already gone";
        for (auto it = map.begin(); it != map.end();)
            it = spare.take(map, it);
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(held.use_count(), 1) << "a kept entry still holds its value";
        EXPECT_EQ(spare.kept(), 4u) << "the cap holds";
    }
}

TEST(SpareNodes, KeysComeAndGoInOrderedAndHashedMaps) {
    keys_come_and_go<std::map<int, std::shared_ptr<int>>>();
    keys_come_and_go<std::unordered_map<int, std::shared_ptr<int>>>();
}

} // namespace
