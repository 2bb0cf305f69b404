#include <gtest/gtest.h>

#include "engine/core/dictionary_pool.h"
#include "engine/core/variant.h"

using namespace engine;

namespace {
// Handed out from the pool's own storage: the pool keeps a second handle.
bool pooled(const Dictionary& d) {
    return d.reference_count() == 2;
}
} // namespace

TEST(DictionaryPool, ACopyThatIsStillHeldIsNeverRewritten) {
    DictionaryPool pool(1);
    Dictionary first = pool.copy_of(Dictionary{{"a", 1}, {"b", 2}});
    ASSERT_TRUE(pooled(first));
    Array holder{pool.copy_of(Dictionary{{"c", 3}})}; // the only slot is taken: a plain new one
    const Dictionary second = pool.copy_of(Dictionary{{"d", 4}});
    EXPECT_FALSE(second.is_same(first));
    EXPECT_EQ(first, (Dictionary{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(holder[0].as_dictionary(), (Dictionary{{"c", 3}}));
    EXPECT_EQ(second, (Dictionary{{"d", 4}}));
}

TEST(DictionaryPool, AReleasedCopyIsReusedWithOnlyTheNewEntries) {
    DictionaryPool pool(2);
    {
        Dictionary big;
        for (int i = 0; i < 30; ++i)
            big.set(i, i);
        const Dictionary a = pool.copy_of(big);
        Variant held_in_a_variant = pool.copy_of(Dictionary{{"x", 1}});
        EXPECT_EQ(pool.size(), 2u);
        EXPECT_EQ(a.size(), 30);
    }
    const Dictionary inner{{"k", 1}};
    const Dictionary c = pool.copy_of(Dictionary{{"b", 2}, {"inner", inner}}, true);
    const Dictionary d = pool.copy_of(Dictionary{{"y", 5}});
    EXPECT_EQ(pool.size(), 2u); // both slots came back
    EXPECT_TRUE(pooled(c));
    EXPECT_TRUE(pooled(d));
    EXPECT_EQ(c.keys(), (Array{"b", "inner"}));
    EXPECT_FALSE(c.has(0));
    EXPECT_FALSE(c.get("inner").as_dictionary().is_same(inner)); // deep copies nest new containers
    EXPECT_EQ(d.keys(), (Array{"y"}));
    EXPECT_FALSE(d.has("x"));
    const Dictionary empty = pool.blank();
    EXPECT_TRUE(empty.is_empty());
    EXPECT_FALSE(empty.is_same(c));
    EXPECT_FALSE(empty.is_same(d));
}
