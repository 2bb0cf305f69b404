#include <gtest/gtest.h>

#include "engine/random/hash_variant.h"

using namespace engine;

// Pinned values: the hash seeds the random streams, so it must be the same in every run and on every
// machine. Changing any of these numbers changes every seeded run.
TEST(HashVariant, PinnedValues) {
    EXPECT_EQ(hash_variant(Variant(1)), 11784184622731919961ULL);
    EXPECT_EQ(hash_variant(Variant(1.0)), 13076509550583549977ULL);
    EXPECT_EQ(hash_variant(Variant(Array{int64_t(20261231), "shop"})), 10234672604774233452ULL);
    EXPECT_EQ(hash_variant(Variant(Array{int64_t(42), "hero_name", "knight", false, int64_t(3)})),
              3678867355705027738ULL);
    EXPECT_EQ(hash_variant(Variant("combat")), 13294669270295803360ULL);
    EXPECT_EQ(hash_variant(Variant()), 6238072747940578789ULL);
    Dictionary d;
    d["a"] = 1;
    d[Vector2i(1, 2)] = Color(1, 0, 0);
    EXPECT_EQ(hash_variant(Variant(d)), 15036959666168995165ULL);
    EXPECT_EQ(hash_variant(Variant(Vector2(0.5f, -2))), 11265817608113384373ULL);
}

TEST(HashVariant, DefinedOverTheValue) {
    // Equal values hash alike, however they were built.
    Array a{int64_t(7), "shop"};
    Array b;
    b.push_back(7);
    b.push_back(std::string("shop"));
    EXPECT_EQ(hash_variant(a), hash_variant(b));
    EXPECT_EQ(hash_variant(Variant("shop")), hash_variant(Variant(StringName("shop"))));
    // Lists that differ in any element, or in order, hash apart.
    const Variant lists[] = {Array{7, "shop"},   Array{8, "shop"},    Array{7, "loot"}, Array{"shop", 7},
                             Array{7.0, "shop"}, Array{7, "shop", 0}, Array{7},         Array{}};
    for (size_t i = 0; i < std::size(lists); ++i)
        for (size_t j = i + 1; j < std::size(lists); ++j)
            EXPECT_NE(hash_variant(lists[i]), hash_variant(lists[j])) << i << " " << j;
    EXPECT_EQ(hash_variant(Variant(0.0)), hash_variant(Variant(-0.0)));
    // Nested containers are hashed element-wise.
    EXPECT_NE(hash_variant(Array{Array{1, 2}}), hash_variant(Array{Array{2, 1}}));
}
