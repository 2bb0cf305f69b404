/*
 * Checks that encode_var and decode_var return a value exactly as it was, and that the decoder
 * refuses damaged input without crashing. every_kind builds the sample, round_trip encodes and
 * decodes it, and same compares the two more strictly than the == of Variant. The later tests edit
 * encoded bytes by hand, relying on a header of 8 bytes followed by tagged values, and the last
 * one goes through files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/core/log_capture.h"
#include "engine/core/ref_counted.h"
#include "engine/io/var_serializer.h"
#include "tests/common/io_test_support.h"

using namespace engine;

namespace {

// Exact equality: same kinds everywhere (INT vs FLOAT, STRING vs STRING_NAME), same dictionary order,
// floats compared bit for bit.
bool same(const Variant& a, const Variant& b) {
    // Has to come first: the get_if results below are dereferenced unchecked, which is valid only
    // when both sides hold the same kind.
    if (a.get_type() != b.get_type()) return false;
    switch (a.get_type()) {
        case Variant::FLOAT: {
            const double x = *a.get_if<double>(), y = *b.get_if<double>();
            // With ==, a NaN would differ from itself and -0.0 would equal 0.0; comparing the
            // bytes gets both right.
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case Variant::ARRAY: {
            const Array& x = *a.get_if<Array>();
            const Array& y = *b.get_if<Array>();
            if (x.size() != y.size()) return false;
            for (int64_t i = 0; i < x.size(); ++i)
                if (!same(x[i], y[i])) return false;
            return true;
        }
        case Variant::DICTIONARY: {
            const Dictionary& x = *a.get_if<Dictionary>();
            const Dictionary& y = *b.get_if<Dictionary>();
            if (x.size() != y.size()) return false;
            // Comparing entry by entry at the same index makes a changed key order count as a
            // difference.
            for (int64_t i = 0; i < x.size(); ++i)
                if (!same(x.key_at(i), y.key_at(i)) || !same(x.value_at(i), y.value_at(i))) return false;
            return true;
        }
        default:
            return a == b;
    }
}

Variant round_trip(const Variant& v) {
    const PackedByteArray bytes = encode_var(v);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void. If
    // decoding fails, the caller gets nil instead of reading an empty optional.
    EXPECT_FALSE(bytes.empty());
    std::optional<Variant> back = decode_var(bytes);
    EXPECT_TRUE(back.has_value());
    return back.value_or(Variant());
}

// A large value holding every kind.
Variant every_kind(int copies) {
    Dictionary root;
    root["version"] = 3;
    root["float_whole"] = 3.0;
    root["nan"] = NAN;
    root["neg_zero"] = -0.0;
    root["inf"] = -INFINITY;
    root["big"] = INT64_MIN;
    root["name"] = StringName("warrior");
    // The length is given because the text holds a zero byte that would otherwise end it: 6 bytes
    // up to the space, then 3 for one UTF-8 character, 9 in all.
    root["text"] = std::string("h\0llo \xE2\x88\x9E", 9);
    root["bool"] = true;
    root["off"] = false;
    root["nil"] = Variant();
    root["v2"] = Vector2(1.5f, -2.25f);
    root["v2i"] = Vector2i(-7, 2147483647);
    root["rect"] = Rect2(1, 2, 3, 4);
    root["color"] = Color(0.1f, 0.2f, 0.3f, 0.4f);
    root["bytes"] = PackedByteArray{0, 255, 7};
    root["i32"] = PackedInt32Array{-1, 2, INT32_MAX};
    root["i64"] = PackedInt64Array{INT64_MAX, 0};
    root["f32"] = PackedFloat32Array{0.5f, -1.0f};
    root["f64"] = PackedFloat64Array{0.1, 1e300};
    root["strings"] = PackedStringArray{"a", "", "ccc"};
    root["points"] = PackedVector2Array{Vector2(1, 2), Vector2(3, 4)};
    Dictionary keys;
    // Integer 1 and float 1.0 have to stay two separate keys, so a decoder that mixed up the kinds
    // would lose an entry.
    keys[Variant(1)] = "int key";
    keys[Variant(1.0)] = "float key";
    keys[Variant(Vector2i(3, 4))] = "cell key";
    keys[Variant("z")] = "string key first";
    keys[Variant("a")] = "string key second";
    root["keys"] = keys;
    Array list;
    for (int i = 0; i < copies; ++i) {
        Dictionary hero;
        hero["hero_name"] = "Hero " + std::to_string(i);
        hero["level"] = i;
        hero["hp"] = i * 1.5;
        hero["stats"] = Array{1, 2.0, "three", Array{Dictionary{{"deep", Vector2i(i, -i)}}}};
        list.push_back(hero);
    }
    root["party_array"] = list;
    root["empty_array"] = Array();
    root["empty_dict"] = Dictionary();
    return root;
}

} // namespace

TEST(VarSerializer, RoundTripsEveryKindExactly) {
    const Variant original = every_kind(3);
    const Variant back = round_trip(original);
    EXPECT_TRUE(same(original, back));
    const Dictionary d = back.as_dictionary();
    EXPECT_TRUE(d.get("version").is_int());
    EXPECT_TRUE(d.get("float_whole").is_float());
    EXPECT_TRUE(d.get("name").is_string_name());
    EXPECT_EQ(d.get("text").as_string().size(), 9u);
    const Dictionary keys = d.get("keys").as_dictionary();
    ASSERT_EQ(keys.size(), 5);
    EXPECT_TRUE(keys.key_at(0).is_int());
    EXPECT_TRUE(keys.key_at(1).is_float());
    EXPECT_EQ(keys.key_at(2).get_type(), Variant::VECTOR2I);
    EXPECT_EQ(keys.key_at(3).as_string(), "z"); // insertion order, not sorted
}

TEST(VarSerializer, ScalarsRoundTrip) {
    // Includes 1e-310, which is below the smallest normal double and loses its value if such
    // numbers are flushed to zero.
    const Variant values[] = {Variant(),          Variant(0),       Variant(-1),
                              Variant(INT64_MAX), Variant(0.0),     Variant(1e-310),
                              Variant(""),        Variant(Color()), Variant(Array())};
    for (const Variant& v : values) {
        EXPECT_TRUE(same(v, round_trip(v))) << v.stringify();
    }
}

TEST(VarSerializer, ObjectsAreNotStored) {
    Ref<RefCounted> object(new RefCounted());
    Dictionary d;
    d["image"] = Variant(object);
    d[Variant(object)] = "object key";
    d["kept"] = 1;
    const Dictionary back = round_trip(d).as_dictionary();
    // Three entries go in and two come out: an object as a value is replaced by nil under its key,
    // but an object as a key takes its whole entry with it.
    ASSERT_EQ(back.size(), 2);
    EXPECT_TRUE(back.get("image").is_nil());
    EXPECT_EQ(back.get("kept"), Variant(1));
}

TEST(VarSerializer, SelfReferenceIsRefusedNotOverflowed) {
    Array a;
    a.push_back(1);
    a.push_back(a); // holds itself
    // Capture starts before the encode so that its error is counted; the empty result is how the
    // caller learns of the refusal.
    LogCapture log;
    EXPECT_TRUE(encode_var(a).empty());
    EXPECT_EQ(log.error_count(), 1u);
    a.clear(); // break the cycle so it can be freed
}

TEST(VarSerializer, RejectsBadHeadersAndTrailingBytes) {
    PackedByteArray good = encode_var(Variant(5));
    // The 8 header bytes, then one tag byte and the 8 bytes of a 64-bit integer, 17 in all.
    ASSERT_EQ(good.size(), 8 + 9);
    EXPECT_TRUE(decode_var(good).has_value());
    EXPECT_FALSE(decode_var(PackedByteArray()).has_value());
    EXPECT_FALSE(decode_var(nullptr, 0).has_value());
    PackedByteArray trailing = good.duplicate();
    // A complete value followed by one spare byte is refused, so a decode has to use up its input.
    trailing.push_back(0);
    EXPECT_FALSE(decode_var(trailing).has_value());
    for (int i = 0; i < 8; ++i) {
        PackedByteArray bad = good.duplicate();
        // Flips a single bit, and each round starts from the intact encoding, so every header byte
        // is shown to matter on its own.
        bad[i] ^= 0x40;
        EXPECT_FALSE(decode_var(bad).has_value()) << "header byte " << i;
    }
}

TEST(VarSerializer, HugeCountsAndDeepNestingAreRejected) {
    auto header = [] {
        // Taking the header from a real encoding keeps these inputs past the header check, so the
        // refusals come from the bodies.
        PackedByteArray b = encode_var(Variant());
        b.resize(8);
        return b;
    };
    // An array claiming 4 billion elements with 3 bytes behind it.
    for (uint8_t tag : {11, 12, 13, 14, 15, 16, 17, 18, 19, 5, 6}) {
        PackedByteArray b = header();
        for (uint8_t byte : {tag, uint8_t(0xff), uint8_t(0xff), uint8_t(0xff), uint8_t(0xff), uint8_t(0),
                             uint8_t(0), uint8_t(0)})
            b.push_back(byte);
        EXPECT_FALSE(decode_var(b).has_value()) << int(tag);
    }
    // 1000 nested arrays of one element each.
    PackedByteArray deep = header();
    // Each level takes 5 bytes: the array tag, then a count of 1 in four bytes, low byte first.
    for (int i = 0; i < 1000; ++i)
        for (uint8_t byte : {uint8_t(11), uint8_t(1), uint8_t(0), uint8_t(0), uint8_t(0)})
            deep.push_back(byte);
    // The nil in the innermost array completes the value, which leaves the depth as the only
    // reason to refuse it.
    deep.push_back(0);
    EXPECT_FALSE(decode_var(deep).has_value());
    // Repeated dictionary keys are not a valid encoding.
    PackedByteArray dup = header();
    // The dictionary tag, a count of 2 in four bytes, then four nil tags that make two entries
    // with the same key.
    for (uint8_t byte : {12, 2, 0, 0, 0, 0, 0, 0, 0})
        dup.push_back(byte); // { nil: nil, nil: nil }
    EXPECT_FALSE(decode_var(dup).has_value());
}

TEST(VarSerializer, MutatedEncodingsNeverCrash) {
    const PackedByteArray good = encode_var(every_kind(20));
    ASSERT_GT(good.size(), 2000);
    // The fixed seed gives the same mutations on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    int valid = 0;
    // Every truncation point.
    for (int64_t n = 0; n < good.size(); ++n) {
        // No shorter prefix may decode, not even one that ends exactly between two values, because
        // the counts before it promise more.
        EXPECT_FALSE(decode_var(good.data(), size_t(n)).has_value()) << n;
    }
    // Random byte flips.
    for (int round = 0; round < 3000; ++round) {
        PackedByteArray bad = good.duplicate();
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f)
            bad[int64_t(rng() % uint32_t(bad.size()))] = uint8_t(rng());
        // Some changes only alter a stored value or write back the same byte, so a successful
        // decode is allowed and merely counted. The test is passed by getting through all rounds.
        if (decode_var(bad).has_value()) ++valid;
    }
    // Random buffers behind a valid header.
    for (int round = 0; round < 3000; ++round) {
        PackedByteArray junk = good.duplicate();
        // Keeps the 8 header bytes and 0 to 63 more. Since the encoding is longer than 2000 bytes,
        // this only ever shortens it.
        junk.resize(8 + int64_t(rng() % 64));
        // Bytes from 0 to 23 cover the tags used in the tests above, so the junk gets further into
        // the decoder than evenly spread bytes would.
        for (int64_t i = 8; i < junk.size(); ++i)
            junk[i] = uint8_t(rng() % 24);
        if (decode_var(junk).has_value()) ++valid;
    }
    SUCCEED() << valid << " mutations still decoded to a valid value";
}

TEST(VarSerializer, FileHelpers) {
    TempUserDir tmp;
    const Variant v = every_kind(2);
    ASSERT_EQ(store_var_file("user://profile.save", v), OK);
    // Starts as a failure so that OK has to be written by the load. Each code expected later
    // differs from the one before it, so a value left unchanged would be noticed.
    Error err = FAILED;
    std::optional<Variant> back = load_var_file("user://profile.save", &err);
    EXPECT_EQ(err, OK);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(same(v, *back));
    EXPECT_FALSE(load_var_file("user://missing.save", &err).has_value());
    EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
    // These 10 bytes are more than a header's 8, so the refusal comes from what they hold and not
    // from a short file.
    tmp.write("junk.save", "not a save");
    EXPECT_FALSE(load_var_file("user://junk.save", &err).has_value());
    EXPECT_EQ(err, ERR_FILE_CORRUPT);
}
