/*
 * Pins down how a value that can hold a number, text, vector, colour or container reports its
 * kind, compares, converts and prints. There are two kinds of sameness: == compares an int and a
 * float by value, while key_equals and hash, which concern dictionary keys, keep them apart. The
 * conversions tested here give a result for any input shown, clamping numbers that are too large
 * and using zero or an empty container where nothing fits. Arrays share their storage when copied,
 * which is how one can come to contain itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/format.h"
#include "engine/core/variant.h"

using namespace engine;

TEST(Variant, KindsOfConstructedValues) {
    struct Case {
        Variant value;
        Variant::Type type;
        const char* name;
    };
    // The C++ width is not kept: uint8_t, int and int64_t all become INT, and float and double
    // both become FLOAT. Text literals need care in the constructors, since a pointer converts to
    // bool by a standard conversion, which overload resolution prefers to building a string. A
    // null Object pointer counts as NIL.
    const Case cases[] = {
        {Variant(), Variant::NIL, "Nil"},
        {Variant(true), Variant::BOOL, "bool"},
        {Variant(1), Variant::INT, "int"},
        {Variant(int64_t(1) << 40), Variant::INT, "int"},
        {Variant(uint8_t(7)), Variant::INT, "int"},
        {Variant(1.0), Variant::FLOAT, "float"},
        {Variant(1.5f), Variant::FLOAT, "float"},
        {Variant("text"), Variant::STRING, "String"},
        {Variant(std::string("text")), Variant::STRING, "String"},
        {Variant(StringName("name")), Variant::STRING_NAME, "StringName"},
        {Variant(Vector2(1, 2)), Variant::VECTOR2, "Vector2"},
        {Variant(Vector2i(1, 2)), Variant::VECTOR2I, "Vector2i"},
        {Variant(Rect2(0, 0, 1, 1)), Variant::RECT2, "Rect2"},
        {Variant(Color(1, 0, 0)), Variant::COLOR, "Color"},
        {Variant(Array()), Variant::ARRAY, "Array"},
        {Variant(Dictionary()), Variant::DICTIONARY, "Dictionary"},
        {Variant(PackedByteArray()), Variant::PACKED_BYTE_ARRAY, "PackedByteArray"},
        {Variant(PackedInt32Array()), Variant::PACKED_INT32_ARRAY, "PackedInt32Array"},
        {Variant(PackedInt64Array()), Variant::PACKED_INT64_ARRAY, "PackedInt64Array"},
        {Variant(PackedFloat32Array()), Variant::PACKED_FLOAT32_ARRAY, "PackedFloat32Array"},
        {Variant(PackedFloat64Array()), Variant::PACKED_FLOAT64_ARRAY, "PackedFloat64Array"},
        {Variant(PackedStringArray()), Variant::PACKED_STRING_ARRAY, "PackedStringArray"},
        {Variant(PackedVector2Array()), Variant::PACKED_VECTOR2_ARRAY, "PackedVector2Array"},
        {Variant(static_cast<Object*>(nullptr)), Variant::NIL, "Nil"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.get_type(), c.type) << c.name;
        EXPECT_STREQ(c.value.type_name(), c.name);
    }
}

TEST(Variant, IntAndFloatStayDistinctKinds) {
    Variant i = 1, f = 1.0;
    EXPECT_TRUE(i.is_int());
    EXPECT_FALSE(i.is_float());
    EXPECT_TRUE(f.is_float());
    EXPECT_FALSE(f.is_int());
    EXPECT_TRUE(i.is_num() && f.is_num());
    EXPECT_FALSE(Variant(true).is_num());
    // Equality compares the values across the two kinds, like the scripting languages...
    EXPECT_EQ(i, f);
    // The int may not be compared by cutting the float down to 1.
    EXPECT_NE(Variant(1), Variant(1.5));
    // ...but key identity keeps them apart.
    EXPECT_FALSE(i.key_equals(f));
    // Keys would still work if these two hashes collided; the test asks for more, that 1 and 1.0
    // hash differently.
    EXPECT_NE(i.hash(), f.hash());
    // A bool is never a number.
    EXPECT_NE(Variant(true), Variant(1));
    // Copies keep the kind.
    Variant copy = f;
    EXPECT_TRUE(copy.is_float());
}

TEST(Variant, LargeIntegersCompareExactlyWithFloats) {
    const int64_t big = (int64_t(1) << 53) + 1; // not representable as a double
    // As a double, big would round from 9007199254740993 to 9007199254740992 and the two sides
    // would look equal, so the comparison cannot simply convert the int.
    EXPECT_NE(Variant(big), Variant(double(int64_t(1) << 53)));
    EXPECT_EQ(Variant(int64_t(1) << 53), Variant(double(int64_t(1) << 53)));
    EXPECT_TRUE(Variant(double(int64_t(1) << 53)) < Variant(big));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(Variant(nan), Variant(nan));
    // A key has to equal itself, or an entry stored under NaN could not be found again, even
    // though == follows the floating-point rule that NaN equals nothing.
    EXPECT_TRUE(Variant(nan).key_equals(Variant(nan)));
}

TEST(Variant, SafeConversions) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Variant(2.9).as_int(), 2);
    EXPECT_EQ(Variant(-2.9).as_int(), -2);
    // Casting an out-of-range double to int64_t is undefined in C++, so infinities and huge values
    // have to be clamped before the cast, and NaN needs its own answer, 0.
    EXPECT_EQ(Variant(inf).as_int(), INT64_MAX);
    EXPECT_EQ(Variant(-inf).as_int(), INT64_MIN);
    EXPECT_EQ(Variant(1e300).as_int(), INT64_MAX);
    EXPECT_EQ(Variant(nan).as_int(), 0);
    EXPECT_EQ(Variant("42").as_int(), 42);
    EXPECT_EQ(Variant("99999999999999999999").as_int(), INT64_MAX);
    EXPECT_EQ(Variant(true).as_int(), 1);
    EXPECT_EQ(Variant(Array()).as_int(), 0);
    EXPECT_DOUBLE_EQ(Variant(3).as_float(), 3.0);
    EXPECT_DOUBLE_EQ(Variant("2.5").as_float(), 2.5);
    EXPECT_DOUBLE_EQ(Variant(Vector2()).as_float(), 0.0);
    EXPECT_FALSE(Variant().as_bool());
    EXPECT_FALSE(Variant(0).as_bool());
    // Truth is tested on the float itself; going through as_int would turn 0.1 into 0 and give
    // false.
    EXPECT_TRUE(Variant(0.1).as_bool());
    EXPECT_FALSE(Variant("").as_bool());
    EXPECT_TRUE(Variant(Array{1}).as_bool());
    EXPECT_EQ(Variant(Vector2i(3, -4)).as_vector2(), Vector2(3, -4));
    // Each component is cut toward zero, so -4.7 gives -4 where rounding down would give -5.
    EXPECT_EQ(Variant(Vector2(3.7f, -4.7f)).as_vector2i(), Vector2i(3, -4));
    EXPECT_EQ(Variant("#ff0000").as_color(), Color(1, 0, 0, 1));
    EXPECT_EQ(Variant(5).as_string_name(), StringName("5"));
    EXPECT_EQ(Variant("abc").as_string_name(), StringName("abc"));
    // Containers of the wrong kind come back as fresh empty ones.
    EXPECT_TRUE(Variant(5).as_array().is_empty());
    EXPECT_TRUE(Variant(5).as_dictionary().is_empty());
    EXPECT_EQ(Variant(PackedInt32Array{1, 2}).as_array(), (Array{1, 2}));
    // An element with no numeric reading becomes 0.0 rather than being dropped, so positions and
    // length stay the same.
    EXPECT_EQ(Variant(Array{1, 2.5, "x"}).as_packed_float64_array(), (PackedFloat64Array{1.0, 2.5, 0.0}));
    // The element is clamped to 32 bits: keeping just the low 32 bits of 2^40 would give 0.
    EXPECT_EQ(Variant(Array{int64_t(1) << 40}).as_packed_int32_array()[0], INT32_MAX);
}

TEST(Variant, Stringify) {
    EXPECT_EQ(Variant().as_string(), "<null>");
    EXPECT_EQ(Variant(5).as_string(), "5");
    EXPECT_EQ(Variant(1.0).as_string(), "1.0");
    EXPECT_EQ(Variant(0.1).as_string(), "0.1");
    EXPECT_EQ(Variant(-2.5).as_string(), "-2.5");
    EXPECT_EQ(Variant(true).as_string(), "true");
    EXPECT_EQ(Variant("plain").as_string(), "plain");
    // Inside a vector a whole component prints as 1, while a lone float prints as 1.0.
    EXPECT_EQ(Variant(Vector2(1, 2.5f)).as_string(), "(1, 2.5)");
    EXPECT_EQ(Variant(Vector2i(1, -2)).as_string(), "(1, -2)");
    // Text is quoted inside a container but not on its own, so "1" and 1 can be told apart in a
    // printed array.
    EXPECT_EQ(Variant(Array{1, "a", 2.0}).as_string(), "[1, \"a\", 2.0]");
    Dictionary d;
    d["k"] = 1;
    d[2] = Array();
    EXPECT_EQ(Variant(d).as_string(), "{ \"k\": 1, 2: [] }");
    EXPECT_EQ(Variant(Dictionary()).as_string(), "{}");
    EXPECT_EQ(fmt::format("{} {}", Variant(3), StringName("n")), "3 n");
}

TEST(Variant, SelfContainingArrayDoesNotRecurseForever) {
    Array a;
    a.push_back(1);
    a.push_back(a); // a now contains itself
    // The exact text is left open; what matters is that printing ends and yields something.
    EXPECT_FALSE(Variant(a).as_string().empty());
    EXPECT_EQ(a.hash(), a.hash());
    // An array has to equal itself even when comparing element by element would never reach an
    // end.
    EXPECT_EQ(a, a);
    Array copy = a.duplicate(true);
    EXPECT_EQ(copy.size(), 2);
    Array b;
    b.push_back(1);
    b.push_back(b);
    EXPECT_NE(a, b); // two distinct self-containing arrays: the depth limit answers "not equal"
    // Break the cycles so the storage is released.
    a.clear();
    b.clear();
    copy.clear();
}

// A name's key hash, worked out when it is interned, is the hash its text has as a key of either text
// kind, so a name finds an entry stored under a plain text and the other way round; the empty name too.
TEST(Variant, NameKeyHashIsTheTextKeyHash) {
    for (const char* text :
         {"", "fire", "crit_dam_up", "a name long enough to leave the string's own room"}) {
        const StringName name(text);
        EXPECT_EQ(name.key_hash(), Variant(name).hash()) << text;
        EXPECT_EQ(name.key_hash(), Variant(std::string(text)).hash()) << text;
        // Equal hashes are not enough for these lookups: key equality must also treat a name and a
        // plain text as the same key, unlike an int and a float.
        Dictionary by_text;
        by_text.set(std::string(text), 1);
        ASSERT_NE(by_text.getptr(name), nullptr) << text;
        Dictionary by_name;
        by_name.set(name, 2);
        ASSERT_NE(by_name.find_text(text), nullptr) << text;
        EXPECT_EQ(by_name.get(std::string(text)), Variant(2)) << text;
    }
}
