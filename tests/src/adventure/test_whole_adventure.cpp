// Whole adventures played by autoplay from the party screen: nine steps, a loop, nine more and the final
// boss (each battle shortened to one wave), the same run for the same seed, and the command line's
// --adventure printing the same lines twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "adventure_cli.h"
#include "common/binary_test_support.h"
#include "common/io_test_support.h"
#include "engine/core/string_name.h"
#include "engine/io/json.h"
#include "game_services.h"
#include "services/adventure_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;

AdventureSession::Options short_battles(uint64_t seed) {
    AdventureSession::Options o;
    o.seed = seed;
    o.wave_limit = 1;
    o.party_level = 60.0;
    return o;
}

TEST(WholeAdventure, NineStepsALoopNineMoreAndTheFinalBossFromThePartyScreen) {
    TempUserDir dir;
    AdventureSession::Options options = short_battles(5);
    options.loop_once = true;
    AdventureSession session(options);
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    // The heroes cannot fall: every battle of the route is won.
    session.game_manager()->dev().hero_invuln = true;
    // Watch the save on the way: every step shown is on disk before its battle.
    int64_t saves_checked = 0;
    session.on_step = [&](const std::string&) {
        FileManager* files = session.services().file_manager();
        if (!session.game_manager()->run().final_battle && files->has_adventure_data()) ++saves_checked;
    };
    session.run();
    ASSERT_EQ(session.outcome(), "won") << session.summary_json();
    const auto& steps = session.steps();
    ASSERT_EQ(steps.size(), 20u) << "nine steps, the loop, nine steps and the boss";
    for (int64_t i = 0; i < 9; ++i) {
        EXPECT_EQ(steps[static_cast<size_t>(i)].record.get(StringName("step")).as_int(), i);
        EXPECT_TRUE(steps[static_cast<size_t>(i)].record.get(StringName("success")).as_bool());
        EXPECT_EQ(steps[static_cast<size_t>(10 + i)].record.get(StringName("step")).as_int(), i)
            << "after the loop";
    }
    EXPECT_TRUE(steps[9].record.get(StringName("loop")).as_bool());
    const Dictionary last = steps.back().record;
    EXPECT_TRUE(last.get(StringName("final_battle")).as_bool());
    EXPECT_TRUE(last.get(StringName("success")).as_bool());
    // Each option battle raised the route's difficulty by one and the loop by one more.
    EXPECT_EQ(steps[8]
                  .record.get(StringName("after"))
                  .as_dictionary()
                  .get(StringName("adventure_difficulty"))
                  .as_int(),
              11);
    EXPECT_EQ(steps[18]
                  .record.get(StringName("after"))
                  .as_dictionary()
                  .get(StringName("adventure_difficulty"))
                  .as_int(),
              11 + 1 + 9);
    // +0.08 before each battle, x1.25 at the loop.
    double mod = 1.0;
    for (int i = 0; i < 9; ++i)
        mod += 0.08;
    mod *= 1.25;
    for (int i = 0; i < 9; ++i)
        mod += 0.08;
    EXPECT_NEAR(steps[18]
                    .record.get(StringName("after"))
                    .as_dictionary()
                    .get(StringName("difficulty_mod"))
                    .as_float(),
                mod, 0.002);
    EXPECT_EQ(last.get(StringName("difficulty")).as_int(), 21 + 5) << "the boss of the second circuit";
    // The run is over: its save is gone and the main menu no longer offers Load.
    EXPECT_FALSE(session.services().file_manager()->has_adventure_data());
    EXPECT_GE(saves_checked, 9);
    const auto summary = engine::JSON::parse(session.summary_json());
    ASSERT_TRUE(summary && summary->is_dictionary());
    int64_t waves = 0;
    for (const auto& step : steps)
        waves += step.record.get(StringName("wave_reached"), int64_t{0}).as_int();
    EXPECT_EQ(waves - last.get(StringName("wave_reached")).as_int(), 18) << "one wave per option battle";
    EXPECT_EQ(summary->as_dictionary()
                  .get(StringName("totals"))
                  .as_dictionary()
                  .get(StringName("waves_cleared"))
                  .as_int(),
              waves);
}

TEST(WholeAdventure, OneSeedPlaysTheSameRouteAndAnotherSeedAnother) {
    auto lines = [](uint64_t seed) {
        TempUserDir dir;
        AdventureSession::Options o = short_battles(seed);
        o.max_seconds = 600.0;
        AdventureSession s(o);
        std::string error;
        EXPECT_TRUE(s.start(error)) << error;
        s.run();
        std::string out;
        for (const std::string& l : s.step_lines())
            out += l + "\n";
        return out + s.summary_json();
    };
    const std::string a = lines(12);
    EXPECT_EQ(a, lines(12));
    EXPECT_NE(a, lines(13));
}

class AdventureCommand : public rowguard_test::GameBinaryTest {
protected:
    AdventureCommand() : GameBinaryTest("rowguard_adventure_", "user") {}
};

TEST_F(AdventureCommand, TheCommandLinePrintsALinePerStepAndTheSameRunTwice) {
    const std::string args = "--adventure --seed 3 --autoplay --headless --seconds 240";
    const rowguard_test::ProcessResult first = run(args);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, run(args).out);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = first.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(first.out.substr(start, end - start));
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto step = engine::JSON::parse(lines[i]);
        ASSERT_TRUE(step && step->is_dictionary()) << lines[i];
        EXPECT_EQ(step->as_dictionary().get(StringName("step")).as_int(), static_cast<int64_t>(i));
        EXPECT_TRUE(step->as_dictionary().has(StringName("after")));
    }
    const auto summary = engine::JSON::parse(lines.back());
    ASSERT_TRUE(summary && summary->is_dictionary());
    EXPECT_TRUE(summary->as_dictionary().has(StringName("outcome")));
    EXPECT_TRUE(std::filesystem::is_empty(user_dir())) << "the run plays in a folder of its own";
    // Without autoplay the command refuses, with a reason.
    const rowguard_test::ProcessResult refused = run("--adventure --headless");
    EXPECT_EQ(refused.code, AdventureSession::EXIT_BAD_INPUT);
    EXPECT_NE(refused.err.find("--autoplay"), std::string::npos);
}

} // namespace
} // namespace game
