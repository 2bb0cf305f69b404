/*
 * Checks JSON::parse and JSON::stringify, alone and against each other. Parsing is tested for the
 * kind given to each number, the order of keys and the place reported for an error; writing is
 * tested for exact text, since that text decides which kinds survive being parsed again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log_capture.h"
#include "engine/io/json.h"

using namespace engine;

TEST(JSON, IntegerAndFloatModes) {
    // The spelling decides the kind, not the value: 1.0 and -5e2 are whole but become floats. The
    // last number is 2^64 - 1, too large for a signed 64-bit integer, so it becomes a float too.
    const std::string text = R"({"a": 1, "b": 1.0, "c": -5e2, "d": [2, 3.5], "big": 18446744073709551615})";
    const Dictionary ints = JSON::parse(text)->as_dictionary();
    EXPECT_TRUE(ints.get("a").is_int());
    EXPECT_TRUE(ints.get("b").is_float());
    EXPECT_TRUE(ints.get("c").is_float());
    EXPECT_TRUE(ints.get("d").as_array()[0].is_int());
    EXPECT_TRUE(ints.get("big").is_float());
    const Dictionary floats = JSON::parse(text, JSON::Numbers::ALL_FLOAT)->as_dictionary();
    for (const char* k : {"a", "b", "c", "big"})
        EXPECT_TRUE(floats.get(k).is_float()) << k;
    // The mode must reach numbers inside nested arrays as well.
    EXPECT_TRUE(floats.get("d").as_array()[0].is_float());
    EXPECT_EQ(floats.get("a").as_float(), 1.0);
}

TEST(JSON, ObjectsKeepFileOrderAndKinds) {
    const Dictionary d =
        JSON::parse(R"({"z": null, "a": true, "m": "t\u00e9xt", "n": {"x": []}})")->as_dictionary();
    ASSERT_EQ(d.size(), 4);
    EXPECT_EQ(d.key_at(0).as_string(), "z");
    EXPECT_EQ(d.key_at(1).as_string(), "a");
    EXPECT_TRUE(d.get("z").is_nil());
    EXPECT_TRUE(d.get("a").is_bool());
    EXPECT_EQ(d.get("m").as_string(), "t\xC3\xA9xt");
    EXPECT_TRUE(d.get("n").as_dictionary().get("x").is_array());
    EXPECT_TRUE(JSON::parse("[1]")->is_array());
    EXPECT_TRUE(JSON::parse("7")->is_int());
}

TEST(JSON, ParseErrorsGiveLineAndColumn) {
    JSON::ParseError error;
    EXPECT_FALSE(
        JSON::parse("{\n  \"a\": 1,\n  \"b\": tru\n}", JSON::Numbers::KEEP_INTEGERS, &error).has_value());
    EXPECT_EQ(error.line, 3);
    EXPECT_GT(error.column, 1);
    EXPECT_NE(error.message.find("line 3"), std::string::npos) << error.message;
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "\"\xff\"", "01", "nan"}) {
        EXPECT_FALSE(JSON::parse(bad, JSON::Numbers::KEEP_INTEGERS, &error).has_value()) << bad;
        EXPECT_FALSE(error.message.empty());
    }
    // The brackets are never closed, so a refusal is certain; the point is that the parser returns
    // it instead of exhausting the stack.
    std::string deep(10000, '[');
    EXPECT_FALSE(JSON::parse(deep, JSON::Numbers::KEEP_INTEGERS, &error).has_value());
}

TEST(JSON, StringifyRoundTripsNumbersAndIndents) {
    Dictionary d;
    d["i"] = 2;
    d["f"] = 2.0;
    d["s"] = "q\"\n";
    d["list"] = Array{1, 0.5, Variant(), false};
    d[Variant(7)] = "int key";
    d["nan"] = NAN;
    d["v"] = Vector2i(1, 2);
    const std::string compact = JSON::stringify(d);
    // The raw string needs the x delimiter because the text itself holds a parenthesis followed by
    // a quote. The integer key and the vector are written as strings and NaN as null, so these do
    // not come back as their own kinds, while 2.0 keeps its ".0" and does.
    EXPECT_EQ(
        compact,
        R"x({"i":2,"f":2.0,"s":"q\"\n","list":[1,0.5,null,false],"7":"int key","nan":null,"v":"(1, 2)"})x");
    const Dictionary back = JSON::parse(compact)->as_dictionary();
    EXPECT_TRUE(back.get("i").is_int());
    EXPECT_TRUE(back.get("f").is_float());
    EXPECT_EQ(JSON::stringify(Array{1}, 2), "[\n  1\n]");
    EXPECT_EQ(JSON::stringify(Array{1}, 1, '\t'), "[\n\t1\n]");
    EXPECT_EQ(JSON::stringify(std::string("\xff")), "\"\xEF\xBF\xBD\""); // bad UTF-8 replaced, no throw
}

TEST(JSON, StringifyOfASelfHoldingValueFails) {
    Array a;
    a.push_back(a);
    LogCapture log;
    EXPECT_EQ(JSON::stringify(a), "");
    // One error for the whole value, not one for each level of the cycle.
    EXPECT_EQ(log.error_count(), 1u);
    // Emptying the array drops its reference to itself, without which its storage would never be
    // freed.
    a.clear();
}
