#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/variant.h"

using namespace engine;

namespace {
Array keys_of(const Dictionary& d) {
    return d.keys();
}
} // namespace

TEST(Dictionary, InsertionOrderOverwriteAndErase) {
    Dictionary d;
    d["c"] = 1;
    d["a"] = 2;
    d["b"] = 3;
    EXPECT_EQ(keys_of(d), (Array{"c", "a", "b"}));
    d["c"] = 10; // overwrite keeps the first position
    d.set("a", 20);
    EXPECT_EQ(keys_of(d), (Array{"c", "a", "b"}));
    EXPECT_EQ(d.values(), (Array{10, 20, 3}));
    EXPECT_TRUE(d.erase("a")); // erase keeps the others' order
    EXPECT_FALSE(d.erase("a"));
    EXPECT_EQ(keys_of(d), (Array{"c", "b"}));
    d["a"] = 30; // re-added keys go to the end
    EXPECT_EQ(keys_of(d), (Array{"c", "b", "a"}));
    // Iteration follows the same order.
    Array walked;
    for (auto [key, value] : d)
        walked.push_back(key);
    EXPECT_EQ(walked, (Array{"c", "b", "a"}));
    EXPECT_EQ(d.key_at(2), Variant("a"));
    EXPECT_EQ(d.value_at(0), Variant(10));
}

TEST(Dictionary, OrderSurvivesManyErasuresAndGrowth) {
    Dictionary d;
    for (int i = 0; i < 1000; ++i)
        d[i] = i * 2;
    for (int i = 0; i < 1000; i += 2)
        d.erase(i);
    for (int i = 1000; i < 1100; ++i)
        d[i] = i;
    ASSERT_EQ(d.size(), 600);
    Array keys = d.keys();
    int64_t previous = -1;
    for (const Variant& k : keys) {
        EXPECT_GT(k.as_int(), previous);
        previous = k.as_int();
    }
    for (int i = 1; i < 1000; i += 2)
        ASSERT_EQ(d.get(i), Variant(i * 2)) << i;
    for (int i = 0; i < 1000; i += 2)
        ASSERT_FALSE(d.has(i)) << i;
}

TEST(Dictionary, ValuesStayPutWhileTheDictionaryGrows) {
    // Callers hold a reference from operator[] while adding more keys; the entries must not move,
    // with or without a reserved size, across many segment boundaries.
    for (const int64_t reserved : {0, 1, 3, 5, 64}) {
        Dictionary d;
        d.reserve(reserved);
        std::vector<const Variant*> held;
        for (int i = 0; i < 700; ++i) {
            Variant& v = d[i];
            v = i * 3;
            held.push_back(&v);
        }
        for (int i = 0; i < 700; ++i) {
            ASSERT_EQ(held[size_t(i)], d.getptr(Variant(i))) << "reserved " << reserved << " key " << i;
            ASSERT_EQ(*held[size_t(i)], Variant(i * 3));
        }
        EXPECT_EQ(d.key_at(699), Variant(699));
    }
}

TEST(Dictionary, InsertNewAndForEach) {
    Dictionary d;
    d.reserve(3);
    Variant* a = d.insert_new(Variant("a"));
    ASSERT_NE(a, nullptr);
    *a = 1;
    EXPECT_EQ(d.insert_new(Variant("a")), nullptr);             // present: refused, value kept
    EXPECT_EQ(d.insert_new(Variant(StringName("a"))), nullptr); // same text is the same key
    EXPECT_NE(d.insert_new(Variant(1.0)), nullptr);
    EXPECT_NE(d.insert_new(Variant(1)), nullptr); // 1 and 1.0 are two keys
    d["z"] = 26;
    d.erase(Variant(1.0));
    EXPECT_EQ(d.get("a"), Variant(1));

    Array walked;
    d.for_each([&](const Variant& key, const Variant& value) {
        walked.push_back(key);
        walked.push_back(value);
    });
    EXPECT_EQ(walked, (Array{"a", 1, 1, Variant(), "z", 26})); // in order, erased entries left out
    Dictionary empty;
    int calls = 0;
    empty.for_each([&](const Variant&, const Variant&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(Dictionary, KeyIdentityRules) {
    Dictionary d;
    d[1] = "int";
    d[1.0] = "float"; // a different key
    EXPECT_EQ(d.size(), 2);
    EXPECT_EQ(d.get(1), Variant("int"));
    EXPECT_EQ(d.get(1.0), Variant("float"));

    // String and StringName with the same text are one key; the first spelling is kept.
    d["hp"] = 5;
    EXPECT_EQ(d.get(StringName("hp")), Variant(5));
    d[StringName("hp")] = 6;
    EXPECT_EQ(d.size(), 3);
    EXPECT_TRUE(d.key_at(2).is_string());
    EXPECT_EQ(d.get("hp"), Variant(6));
    EXPECT_TRUE(d.has(StringName("hp")));
    EXPECT_EQ(d.getptr(StringName("hp"))->as_int(), 6);
    EXPECT_EQ(d.getptr(StringName("absent")), nullptr);

    // Float keys: -0.0 is 0.0, every NaN is one key.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    d[0.0] = "zero";
    d[-0.0] = "negative zero";
    d[nan] = "a";
    d[-nan] = "b";
    EXPECT_EQ(d.size(), 5);
    EXPECT_EQ(d.get(0.0), Variant("negative zero"));
    EXPECT_EQ(d.get(nan), Variant("b"));

    // Vector2i and container keys compare by value.
    d[Vector2i(2, 3)] = "cell";
    EXPECT_EQ(d.get(Vector2i(2, 3)), Variant("cell"));
    d[Array{1, "x"}] = "list";
    EXPECT_EQ(d.get(Array{1, "x"}), Variant("list"));
    EXPECT_TRUE(d.get(Array{1.0, "x"}).is_nil()); // 1.0 is not the key 1
}

TEST(Dictionary, GetDefaultsAndInsertingIndex) {
    Dictionary d;
    EXPECT_EQ(d.get("missing", 7), Variant(7));
    EXPECT_TRUE(d.get("missing").is_nil());
    EXPECT_EQ(d.size(), 0); // get never inserts
    Variant& slot = d["new"];
    EXPECT_TRUE(slot.is_nil());
    EXPECT_EQ(d.size(), 1);
    // References stay valid while other entries are added.
    d["a"] = 1;
    Variant& a = d["a"];
    for (int i = 0; i < 100; ++i)
        d[i] = i;
    a = 2;
    EXPECT_EQ(d.get("a"), Variant(2));
    d["copy"] = d["a"];
    EXPECT_EQ(d.get("copy"), Variant(2));
}

TEST(Dictionary, SharingAndDuplicate) {
    Dictionary inner{{"x", 1}};
    Dictionary d{{"inner", inner}, {"n", 1}};
    Dictionary alias = d;
    alias["n"] = 2;
    EXPECT_EQ(d.get("n"), Variant(2));
    Dictionary shallow = d.duplicate();
    Dictionary deep = d.duplicate(true);
    shallow["n"] = 3;
    EXPECT_EQ(d.get("n"), Variant(2));
    inner["x"] = 100;
    EXPECT_EQ(shallow.get("inner").as_dictionary().get("x"), Variant(100));
    EXPECT_EQ(deep.get("inner").as_dictionary().get("x"), Variant(1));
    EXPECT_EQ(deep.keys(), (Array{"inner", "n"}));
}

TEST(Dictionary, MergeKeepsPositionsAndRespectsOverwrite) {
    Dictionary a{{"x", 1}, {"y", 2}};
    Dictionary b{{"z", 3}, {"x", 10}};
    Dictionary keep = a.duplicate();
    keep.merge(b);
    EXPECT_EQ(keep.keys(), (Array{"x", "y", "z"}));
    EXPECT_EQ(keep.get("x"), Variant(1));
    Dictionary over = a.duplicate();
    over.merge(b, true);
    EXPECT_EQ(over.keys(), (Array{"x", "y", "z"}));
    EXPECT_EQ(over.get("x"), Variant(10));
    over.merge(over, true); // merging into itself is harmless
    EXPECT_EQ(over.size(), 3);
}

TEST(Dictionary, DeepEqualityAndHash) {
    Dictionary a{{"k", Array{1, 2}}, {"n", 1}};
    Dictionary b{{"n", 1.0}, {"k", Array{1, 2}}}; // other order, 1.0 for 1
    EXPECT_EQ(a, b);                              // order does not matter; values compare like ==
    Dictionary c{{"n", 1}, {"k", Array{1, 2}}};
    EXPECT_EQ(a.hash(), c.hash()); // hash ignores the order
    EXPECT_NE(a.hash(), b.hash()); // but 1 and 1.0 hash apart
    c["k"].get_if<Array>()->push_back(3);
    EXPECT_NE(a, c);
    EXPECT_NE(a, Dictionary());
}

TEST(Dictionary, ErasingEverythingDuringAWalkStops) {
    Dictionary d{{"a", 1}, {"b", 2}, {"c", 3}};
    int visited = 0;
    for (auto [key, value] : d) {
        (void)key;
        (void)value;
        ++visited;
        d.clear();
    }
    EXPECT_EQ(visited, 1);
}

TEST(Dictionary, FindKeyAndHasAll) {
    Dictionary d{{"a", 1}, {"b", 2}};
    EXPECT_EQ(d.find_key(2), Variant("b"));
    EXPECT_TRUE(d.find_key(3).is_nil());
    EXPECT_TRUE(d.has_all(Array{"a", "b"}));
    EXPECT_FALSE(d.has_all(Array{"a", "c"}));
}

TEST(Dictionary, AssignRefillsInPlaceWithNothingLeftOfTheOldEntries) {
    Dictionary d{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}};
    d.erase("c"); // a dead entry and a tombstone in the storage that is kept
    Dictionary alias = d;
    d.assign(Dictionary{{"x", 10}, {"b", 20}});
    EXPECT_EQ(keys_of(d), (Array{"x", "b"}));
    EXPECT_EQ(d.values(), (Array{10, 20}));
    for (const char* gone : {"a", "c", "d", "e"})
        EXPECT_FALSE(d.has(gone)) << gone;
    EXPECT_EQ(d.get("b"), Variant(20));
    EXPECT_TRUE(alias.is_same(d)); // the storage is rewritten, not replaced
    EXPECT_EQ(alias.size(), 2);
    // The refilled dictionary grows, erases and finds as a new one would.
    for (int i = 0; i < 40; ++i)
        d.set(i, i * 2);
    EXPECT_TRUE(d.erase("x"));
    EXPECT_EQ(d.size(), 41);
    EXPECT_EQ(d.get(39), Variant(78));
    EXPECT_EQ(d.key_at(0), Variant("b"));
    d.assign(Dictionary());
    EXPECT_TRUE(d.is_empty());
    EXPECT_FALSE(d.has(0));
}

// A shallow copy of a source with erased entries and keys of every kind: the entries come in the
// source's order, each found by its key as in the source, and the copy grows and erases as its own.
TEST(Dictionary, ShallowAssignKeepsOrderAndLookupsOfMixedKeys) {
    Dictionary source{{"a", 1}, {StringName("b"), 2}, {3, "three"}, {"gone", 0}, {2.5, 4}, {"c", 5}};
    source.erase("gone");
    source.set(StringName("late"), 6);
    Dictionary copy{{"old", 9}};
    copy.assign(source);
    EXPECT_EQ(keys_of(copy), keys_of(source));
    EXPECT_EQ(copy.values(), source.values());
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copy.get(StringName("a")), Variant(1));
    EXPECT_EQ(copy.get("b"), Variant(2));
    ASSERT_NE(copy.find_text("late"), nullptr);
    EXPECT_EQ(*copy.find_text("late"), Variant(6));
    EXPECT_EQ(copy.get(3), Variant("three"));
    EXPECT_EQ(copy.get(2.5), Variant(4));
    EXPECT_FALSE(copy.has("gone"));
    EXPECT_FALSE(copy.has("old"));
    copy.set("b", 20); // the same key again, not a second entry
    EXPECT_EQ(copy.size(), source.size());
    for (int i = 0; i < 40; ++i)
        copy.set("k" + std::to_string(i), i);
    EXPECT_TRUE(copy.erase(StringName("a")));
    EXPECT_EQ(copy.get("k39"), Variant(39));
    EXPECT_EQ(copy.get("c"), Variant(5));
    EXPECT_EQ(source.get("b"), Variant(2)); // the source is untouched
}

// Setting by name meets an entry stored under the same plain text, and the other way round: one entry
// each, in its first place, holding the last value.
TEST(Dictionary, SetByNameAndByTextMeetOnOneEntry) {
    Dictionary d;
    d.set(std::string("hp"), 1);
    d.set(StringName("mp"), 2);
    d.set(StringName("hp"), 10);
    d.set(std::string("mp"), 20);
    d.set(StringName("sp"), 30);
    EXPECT_EQ(d.size(), 3);
    EXPECT_EQ(keys_of(d), (Array{"hp", "mp", "sp"}));
    EXPECT_EQ(d.values(), (Array{10, 20, 30}));
    EXPECT_EQ(d.get(StringName("hp")), Variant(10));
    ASSERT_NE(d.find_text("sp"), nullptr);
    EXPECT_EQ(*d.find_text("sp"), Variant(30));
    d.set(StringName(), 40); // the empty name is a key like any other
    EXPECT_EQ(d.get(std::string()), Variant(40));
}

TEST(Dictionary, AssignCopiesNestedContainersOnlyWhenDeep) {
    Dictionary inner{{"k", 1}};
    const Dictionary source{{"inner", inner}, {"n", 2}};
    Dictionary shallow, deep;
    shallow.assign(source);
    deep.assign(source, true);
    inner.set("k", 99);
    EXPECT_EQ(shallow.get("inner").as_dictionary().get("k"), Variant(99));
    EXPECT_EQ(deep.get("inner").as_dictionary().get("k"), Variant(1));
    // Taking the entries of a dictionary held inside it.
    Dictionary outer{{"inner", Dictionary{{"z", 3}}}, {"other", 4}};
    outer.assign(outer.get("inner").as_dictionary());
    EXPECT_EQ(keys_of(outer), (Array{"z"}));
    EXPECT_EQ(outer.get("z"), Variant(3));
}

// A deep assign over a dictionary of the same shape may refill the nested containers it alone holds
// (a profile saved again and again); one that someone else shares is replaced, never written
// through, the copy stays deep, and another shape is copied as it stands.
TEST(Dictionary, DeepAssignNeverWritesThroughASharedNestedContainer) {
    const auto profile = [](int kills, int coins) {
        // A text too long for the string's own room, and nested lists of it.
        const std::string title(40, static_cast<char>('a' + kills % 26));
        return Dictionary{{"events", Dictionary{{"kills", kills}}},
                          {"coins", Array{coins, Array{coins}}},
                          {"titles", Array{title, title + "!"}}};
    };
    Dictionary slot;
    slot.assign(profile(1, 2), true);
    const Dictionary shared_events = slot.get("events").as_dictionary();
    const Array shared_coins = slot.get("coins").as_array();
    slot.assign(profile(5, 7), true);
    EXPECT_EQ(slot, profile(5, 7));
    EXPECT_EQ(shared_events, (Dictionary{{"kills", 1}})) << "a shared container was written through";
    EXPECT_EQ(shared_coins, (Array{2, Array{2}}));
    // Refilled again (now alone with its containers), the copy is still deep.
    Dictionary source = profile(8, 9);
    slot.assign(source, true);
    slot.assign(profile(3, 4), true);
    slot.assign(source, true);
    source.get("events").as_dictionary().set("kills", 0);
    source.get("coins").as_array()[1].as_array()[0] = 0;
    EXPECT_EQ(slot, profile(8, 9));
    // Keys in another order, another length: copied as a new dictionary would be.
    const Dictionary reordered{{"coins", Array{3}}, {"events", Dictionary{{"kills", 4}, {"dead", 1}}}};
    slot.assign(reordered, true);
    EXPECT_EQ(keys_of(slot), (Array{"coins", "events"}));
    EXPECT_EQ(slot, reordered);
    EXPECT_FALSE(slot.get("events").as_dictionary().is_same(reordered.get("events").as_dictionary()));
}

// A key's text finds its entry whether the key is a string or a name, and nothing else matches.
TEST(Dictionary, FindTextMeetsStringAndNameKeysAlike) {
    const Dictionary d{{"plain", 1}, {StringName("named"), 2}, {"", 3}, {7, 4}};
    struct Case {
        const char* text;
        const Variant* expected;
    };
    const Variant one(1), two(2), three(3);
    const Case cases[] = {{"plain", &one},
                          {"named", &two},
                          {"", &three},
                          {"7", nullptr},
                          {"Plain", nullptr},
                          {"plai", nullptr},
                          {"a long name nobody stored here", nullptr}};
    for (const Case& c : cases) {
        const Variant* found = d.find_text(c.text);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr) << c.text;
        } else {
            ASSERT_NE(found, nullptr) << c.text;
            EXPECT_EQ(*found, *c.expected) << c.text;
        }
    }
}

// Lookups of keys that were never stored, in empty, emptied and crowded dictionaries: every kind of
// lookup finds nothing, and the stored keys around them are still found with their values (a crowded
// table makes probes pass over many other keys, and erased keys leave tombstones to pass over).
// The layout version moves with every entry added or removed (and with the entries moving), never
// with a value written or a lookup, and no two dictionaries share one.
TEST(Dictionary, LayoutVersionMovesWithEntriesComingAndGoing) {
    Dictionary d{{Variant("a"), Variant(int64_t{1})}, {Variant("b"), Variant(int64_t{2})}};
    const Variant a("a"), c("c");
    struct Step {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    const Step steps[] = {
        {"value set", [&] { d.set(a, Variant(int64_t{5})); }, false},
        {"value written by index", [&] { d[a] = Variant(int64_t{6}); }, false},
        {"value written by pointer", [&] { *d.getptr(a) = Variant(int64_t{7}); }, false},
        {"lookups", [&] { (void)d.has(c), (void)d.get(a), (void)d.find_text("b"); }, false},
        {"an insert refused", [&] { (void)d.insert_new(Variant(a)); }, false},
        {"an absent key erased", [&] { d.erase(c); }, false},
        {"key added by set", [&] { d.set(c, Variant(int64_t{1})); }, true},
        {"key added by index", [&] { d[Variant("e")] = Variant(int64_t{1}); }, true},
        {"key added by insert_new", [&] { (void)d.insert_new(Variant("f")); }, true},
        {"key erased", [&] { d.erase(c); }, true},
        {"entries moved together", [&] { (void)d.key_at(0); }, true},
        {"compact already", [&] { (void)d.key_at(0); }, false},
        {"assigned",
         [&] {
             d.assign(Dictionary{{a, Variant(int64_t{1})}});
         },
         true},
        {"emptied keeping storage", [&] { d.clear_keeping_storage(); }, true},
        {"cleared", [&] { d.clear(); }, true},
    };
    for (const Step& step : steps) {
        const uint64_t before = d.layout_version();
        step.change();
        EXPECT_EQ(d.layout_version() != before, step.moves) << step.what;
    }
    const Dictionary copy = d;
    EXPECT_EQ(copy.layout_version(), d.layout_version()); // one storage, one version
    EXPECT_NE(Dictionary().layout_version(), Dictionary().layout_version());
    EXPECT_NE(d.duplicate().layout_version(), d.layout_version());
}

TEST(Dictionary, LookupsOfKeysNeverSeen) {
    const StringName never("a name no dictionary ever held");
    const auto expect_absent = [&](const Dictionary& d, const StringName& name) {
        EXPECT_FALSE(d.has(name)) << name.str();
        EXPECT_FALSE(d.has(Variant(name))) << name.str();
        EXPECT_EQ(d.getptr(name), nullptr) << name.str();
        EXPECT_EQ(d.getptr(Variant(name.str())), nullptr) << name.str();
        EXPECT_EQ(d.find_text(name.str()), nullptr) << name.str();
        EXPECT_TRUE(d.get(name).is_nil()) << name.str();
    };
    Dictionary empty;
    expect_absent(empty, never);
    Dictionary d;
    for (int i = 0; i < 1500; ++i)
        d[StringName("key_" + std::to_string(i))] = i;
    for (int i = 0; i < 1500; ++i)
        d[int64_t{i}] = -i;
    for (int i = 0; i < 1500; i += 3) {
        const Variant* v = d.getptr(StringName("key_" + std::to_string(i)));
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(*v, Variant(i));
        EXPECT_EQ(d.get(int64_t{i}), Variant(-i));
        expect_absent(d, StringName("absent_" + std::to_string(i)));
    }
    expect_absent(d, never);
    EXPECT_FALSE(d.has(int64_t{1500}));
    EXPECT_FALSE(d.has(1.0)); // the float 1.0 is not the int 1
    // Erase every other name: the others are found past the tombstones, the erased ones are gone.
    for (int i = 0; i < 1500; i += 2)
        ASSERT_TRUE(d.erase(StringName("key_" + std::to_string(i))));
    for (int i = 0; i < 1500; ++i) {
        const StringName name("key_" + std::to_string(i));
        if (i % 2 == 0) {
            expect_absent(d, name);
        } else {
            ASSERT_NE(d.find_text(name.str()), nullptr) << i;
            EXPECT_EQ(*d.find_text(name.str()), Variant(i));
        }
    }
    // Emptied key by key, then filled again: nothing of the old keys is found.
    Dictionary small{{StringName("hp"), 3}, {StringName("mp"), 4}};
    small.erase(StringName("hp"));
    small.erase(StringName("mp"));
    expect_absent(small, StringName("hp"));
    expect_absent(small, StringName("mp"));
    small[StringName("mp")] = 5;
    expect_absent(small, StringName("hp"));
    EXPECT_EQ(small.get(StringName("mp")), Variant(5));
    small.clear_keeping_storage();
    expect_absent(small, StringName("mp"));
}
