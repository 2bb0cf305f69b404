// `rowguard --battle`: the built game binary run as a child process, headless.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/binary_test_support.h"
#include "engine/io/json.h"

namespace {

namespace fs = std::filesystem;

using rowguard_test::ProcessResult;

class BattleCommandTest : public rowguard_test::GameBinaryTest {
protected:
    BattleCommandTest() : GameBinaryTest("rowguard_battle_test_", "user") {}
};

TEST_F(BattleCommandTest, BadMapsModesSpeedsDifficultiesAndPartiesExitWithCodeTwo) {
    const std::string bad_json = write("bad.json", "[{\"hero_class\": ").string();
    const std::string not_list = write("dict.json", "{\"hero_class\": \"knight\"}").string();
    const std::string unknown =
        write("unknown.json", "[{\"hero_class\": \"knight\"}, {\"hero_class\": \"dragon\"}]").string();
    const std::string empty = write("empty.json", "[]").string();
    const std::string bad_level =
        write("level.json", "[{\"hero_class\": \"knight\", \"level\": -3}]").string();
    const std::string bad_type =
        write("type.json", "[{\"hero_class\": \"knight\", \"max_health\": \"lots\"}]").string();
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--battle 6", "unknown map '6'"},
        {"--battle 12", "unknown map '12'"},
        {"--battle forest", "unknown map 'forest'"},
        {"--battle 1 --mode arena", "unknown mode 'arena'"},
        {"--battle 1 --speed 0", "bad speed index '0'"},
        {"--battle 1 --speed 6", "bad speed index '6'"},
        {"--battle 1 --party " + (tmp_ / "missing.json").string(), "cannot read the party file"},
        {"--battle 1 --party " + bad_json, "is not valid JSON"},
        {"--battle 1 --party " + not_list, "does not hold a list of hero dictionaries"},
        {"--battle 1 --party " + unknown, "party entry 2: unknown hero class 'dragon'"},
        {"--battle 1 --party " + empty, "the party is empty"},
        {"--battle 1 --party " + bad_level, "party entry 1: \"level\" must be a number from 1 to 1000"},
        {"--battle 1 --party " + bad_type, "party entry 1: \"max_health\" has the wrong type"},
        {"--battle 1 --difficulty 0", "bad difficulty step '0' for --difficulty (1 to 5)"},
        {"--battle 1 --difficulty 6", "bad difficulty step '6' for --difficulty (1 to 5)"},
        {"--battle 1 --mode endless --difficulty 11", "bad difficulty step '11' for --difficulty (1 to 10)"},
        {"--battle 1 --difficulty hard", "bad difficulty step 'hard'"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run(c.args + " --headless");
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(BattleCommandTest, AHeadlessBattlePrintsItsSummaryAsJson) {
    const std::string party = write("party.json", "[{\"hero_class\": \"knight\", \"level\": 3},"
                                                  " {\"hero_class\": \"wizard\", \"hero_name\": \"Ada\"}]")
                                  .string();
    const ProcessResult r =
        run("--battle 2 --mode endless --seed 7 --speed 5 --party " + party + " --headless");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::optional<engine::Variant> parsed = engine::JSON::parse(r.out);
    ASSERT_TRUE(parsed && parsed->is_dictionary()) << r.out;
    const engine::Dictionary summary = parsed->as_dictionary();
    EXPECT_EQ(summary.size(), 19) << r.out; // the 17 summary keys, the outcome and the game time
    EXPECT_GT(summary.get("game_seconds", 0.0).as_float(), 0.0);
    EXPECT_EQ(summary.get("outcome", "").as_string(), "game_over");
    EXPECT_EQ(summary.get("map_name", "").as_string(), "Endless");
    EXPECT_EQ(summary.get("heroes_lost", 0).as_int(), 2);
    EXPECT_GT(summary.get("wave_reached", 0).as_int(), 0);
    // One progress line on stderr.
    EXPECT_NE(r.err.find("battle over (game_over) at wave"), std::string::npos) << r.err;
}

TEST_F(BattleCommandTest, OneSeedPrintsTheSameSummaryAtEveryDrawingRate) {
    const ProcessResult a = run("--battle 1 --seed 4 --speed 5 --headless");
    ASSERT_EQ(a.code, 0) << a.err;
    for (const char* fps : {"30", "60", "144"}) {
        const ProcessResult b =
            run(std::string("--battle 1 --seed 4 --speed 5 --headless --fixed-fps ") + fps);
        EXPECT_EQ(b.out, a.out) << fps;
    }
    const ProcessResult other = run("--battle 1 --seed 5 --speed 5 --headless");
    EXPECT_NE(other.out, a.out);
}

} // namespace
