/*
 * Pins down how Array behaves as a shared, Variant-holding list. Copies are handles to one
 * storage, while duplicate makes a new one, nested containers included only when deep. Bad indexes
 * and empty arrays give nil or false instead of failing hard, and the tests check both the result
 * and what is left in the array.
 */
#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "engine/core/variant.h"

using namespace engine;

TEST(Array, CopiesShareStorageAndDuplicateDoesNot) {
    Array inner{1, 2};
    Array a{inner, "x"};
    Array alias = a;
    alias.push_back(3);
    EXPECT_EQ(a.size(), 3);
    EXPECT_TRUE(alias.is_same(a));

    Variant holder = a; // a Variant holds the same storage too
    holder.get_if<Array>()->push_back(4);
    EXPECT_EQ(a.size(), 4);

    Array shallow = a.duplicate(false);
    Array deep = a.duplicate(true);
    shallow.push_back(5);
    EXPECT_EQ(a.size(), 4);
    inner.push_back(99); // nested array: shared by the shallow copy, not by the deep one
    EXPECT_EQ(shallow[0].as_array().size(), 3);
    EXPECT_EQ(deep[0].as_array().size(), 2);
    EXPECT_FALSE(deep[0].as_array().is_same(inner));
}

TEST(Array, EditingOperations) {
    Array a{1, 2, 3, 2};
    EXPECT_TRUE(a.erase(2)); // first occurrence only
    EXPECT_EQ(a, (Array{1, 3, 2}));
    EXPECT_FALSE(a.erase(42));
    EXPECT_TRUE(a.insert(0, "first"));
    EXPECT_TRUE(a.insert(a.size(), "last"));
    EXPECT_EQ(a, (Array{"first", 1, 3, 2, "last"}));
    EXPECT_TRUE(a.remove_at(1));
    // The array is now {"first", 3, 2, "last"}, so the value 2 happens to sit at index 2.
    EXPECT_EQ(a.find(2), 2);
    EXPECT_EQ(a.find(2.0), 2); // value equality across int and float
    EXPECT_EQ(a.find("missing"), -1);
    EXPECT_TRUE(a.has("last"));
    EXPECT_EQ(a.front(), Variant("first"));
    EXPECT_EQ(a.back(), Variant("last"));
    EXPECT_EQ(a.pop_back(), Variant("last"));
    EXPECT_EQ(a.size(), 3);
    a.resize(5);
    EXPECT_TRUE(a[4].is_nil());
    a.append_array(a); // appending itself doubles it once
    EXPECT_EQ(a.size(), 10);
    a.clear();
    EXPECT_TRUE(a.pop_back().is_nil());
    EXPECT_TRUE(a.front().is_nil());
}

TEST(Array, OutOfRangeAccessReportsAndNeverCrashes) {
    // Has to exist before the bad accesses below, so that their errors are counted.
    LogCapture log;
    Array a{1};
    EXPECT_TRUE(a[5].is_nil());
    a[-1] = 7; // lost, not written anywhere
    EXPECT_EQ(a, (Array{1}));
    EXPECT_TRUE(a[3].is_nil()); // the scratch value does not keep the lost write
    EXPECT_FALSE(a.insert(3, 0));
    EXPECT_FALSE(a.remove_at(1));
    EXPECT_FALSE(a.set(1, 0));
    EXPECT_TRUE(a.get(1).is_nil());
    // Seven out-of-range operations above add up to five errors, so not each of them adds one.
    EXPECT_EQ(log.error_count(), 5u);
}

TEST(Array, SortAndSlice) {
    Array a{3, 1.5, -2, "b", "a", 2};
    // Ints and floats are ordered together by value, and strings come after the numbers.
    a.sort();
    EXPECT_EQ(a, (Array{-2, 1.5, 2, 3, "a", "b"}));
    Array n{5, 3, 9};
    n.sort_custom([](const Variant& x, const Variant& y) { return x.as_int() > y.as_int(); });
    EXPECT_EQ(n, (Array{9, 5, 3}));
    Array s{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(s.slice(1, 4), (Array{1, 2, 3}));
    // A negative start counts from the end: -2 in six elements is index 4.
    EXPECT_EQ(s.slice(-2), (Array{4, 5}));
    EXPECT_EQ(s.slice(0, 6, 2), (Array{0, 2, 4}));
    EXPECT_EQ(s.slice(5, 0, -2), (Array{5, 3, 1}));
    EXPECT_EQ(s.slice(10, 20), Array());
    EXPECT_EQ(s.slice(0, 3, 0), Array());
}
