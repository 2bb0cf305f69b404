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

// A released copy of the same kind of dictionary takes the new values in its own room; keys of another
// type, order or number make a full copy. Either way the copy reads as the source, lookups included.
TEST(DictionaryPool, AReleasedCopyWithTheSameKeysTakesTheNewValues) {
    struct Case {
        const char* name;
        Dictionary next;
    };
    const StringName str("str"), dex("dex");
    const Dictionary nested{{"k", 1}};
    const Case cases[] = {
        {"same keys, new values", Dictionary{{str, 12.5}, {dex, int64_t{7}}, {"tag", nested}}},
        {"same keys, another order", Dictionary{{dex, 3.0}, {str, 4.0}, {"tag", 1}}},
        {"a key of another type", Dictionary{{"str", 1.0}, {dex, 2.0}, {"tag", 3}}},
        {"one key fewer", Dictionary{{str, 1.0}, {dex, 2.0}}},
        {"one key more", Dictionary{{str, 1.0}, {dex, 2.0}, {"tag", 3}, {"more", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DictionaryPool pool(1);
        { const Dictionary first = pool.copy_of(Dictionary{{str, 1.0}, {dex, int64_t{2}}, {"tag", "x"}}); }
        const Dictionary copy = pool.copy_of(c.next);
        ASSERT_TRUE(pooled(copy));
        EXPECT_EQ(pool.size(), 1u);
        EXPECT_EQ(copy.keys(), c.next.keys());
        EXPECT_EQ(copy.values(), c.next.values());
        for (const Variant& key : c.next.keys()) {
            ASSERT_TRUE(copy.has(key)) << key.as_string();
            EXPECT_EQ(copy.get(key), c.next.get(key)) << key.as_string();
        }
        EXPECT_EQ(copy.get(str), c.next.get(str));
        EXPECT_FALSE(copy.is_same(c.next));
    }
    // Shallow: a nested container is shared, as duplicate() would share it.
    DictionaryPool pool(1);
    { const Dictionary first = pool.copy_of(Dictionary{{"tag", 0}}); }
    const Dictionary copy = pool.copy_of(Dictionary{{"tag", nested}});
    EXPECT_TRUE(copy.get("tag").as_dictionary().is_same(nested));
}
