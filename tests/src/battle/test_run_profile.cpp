// `--profile FILE`: a battle from the command line plays on a copy of a given profile (its skill tree,
// stat-ups and unlocks) in a folder of its own and never writes the file; a file that is no profile is
// refused with its reason. A run starts as the party screen starts one: the profile's skills, the map's
// base difficulty plus the difficulty step's, the starting coins and the supply.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "battle_cli.h"
#include "build_config.h"
#include "common/binary_test_support.h"
#include "common/io_test_support.h"
#include "common/reference_profile_support.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "engine/io/var_serializer.h"
#include "reference_profiles.h"
#include "resources/keys/profile_keys.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using rowguard_test::ProcessResult;

class ProfileCommandTest : public rowguard_test::GameBinaryTest {
protected:
    ProfileCommandTest() : GameBinaryTest("rowguard_profile_test_", "user") {}
    std::string profile(const char* recipe) {
        const std::string path = (tmp_ / (std::string(recipe) + ".save")).string();
        std::string error;
        EXPECT_TRUE(ReferenceProfiles::write(reference_recipe(recipe), path, error)) << error;
        return path;
    }
};

TEST_F(ProfileCommandTest, ABattlePlaysOnACopyOfTheProfileAndNeverWritesIt) {
    const std::string late = profile("late_game");
    const std::string before = rowguard_test::read_file(late);
    const auto stamp = fs::last_write_time(late);
    // Short battles: the late-game profile's skills and supply (autoplay hires up to it) show in the
    // summary, which a fresh profile does not reach.
    const std::string args = "--battle 1 --seed 3 --headless --autoplay --seconds 240";
    const ProcessResult fresh = run(args);
    const ProcessResult with = run(args + " --profile " + late);
    const ProcessResult again = run(args + " --profile " + late);
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    ASSERT_EQ(with.code, 0) << with.err;
    EXPECT_NE(with.out, fresh.out);
    EXPECT_EQ(again.out, with.out);
    EXPECT_EQ(rowguard_test::read_file(late), before);
    EXPECT_EQ(fs::last_write_time(late), stamp);
    // The player's own folder was neither read nor written.
    EXPECT_TRUE(fs::is_empty(user_dir()));
}

TEST_F(ProfileCommandTest, AFileThatIsNoProfileIsRefusedWithItsReason) {
    const std::string garbage = write("garbage.save", "not a profile at all").string();
    const std::string no_keys = (tmp_ / "no_keys.save").string();
    {
        const engine::PackedByteArray bytes =
            engine::encode_var(engine::Variant(engine::Dictionary{{"x", 1}}));
        std::ofstream(no_keys, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string big = (tmp_ / "big.save").string();
    {
        std::ofstream(big, std::ios::binary).put('x');
        fs::resize_file(big, (16u << 20) + 1);
    }
    const std::string fifo = (tmp_ / "fifo.save").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {(tmp_ / "missing.save").string(), "cannot read the profile"},
        {tmp_.string(), "is not a regular file"},
        {fifo, "is not a regular file"},
        {big, "is larger than 16 MiB"},
        {garbage, "is not a profile the game saved"},
        {no_keys, "is not a profile the game saved"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run("--battle 1 --headless --profile " + c.file);
        EXPECT_EQ(r.code, 2) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << "\nstderr: " << r.err;
        EXPECT_EQ(r.out, "") << c.file;
    }
}

// The whole game, in process: a run set up from a profile and the command line's map and step.
TEST(RunSetUp, TheProfileAndTheDifficultyStepShapeTheRunAsThePartyScreenDoes) {
    struct Case {
        const char* recipe;
        int64_t map;
        int64_t mode;
        int64_t step;
        double difficulty;
    };
    const Case cases[] = {
        {"new_player", 1, GameManager::BATTLE, 1, 1.0},
        {"ten_runs", 4, GameManager::BATTLE, 3, 4.5 + 4.0},
        {"late_game", 11, GameManager::BATTLE, 5, 10.0 + 10.0},
        {"late_game", 2, GameManager::ENDLESS, 10, 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        TempUserDir dir;
        const ProfileRecipe recipe = reference_recipe(c.recipe);
        std::string error;
        ASSERT_TRUE(ReferenceProfiles::write(
            recipe, engine::path::join(engine::path::user_dir(), std::string(FileManager::PROFILE_FILE)),
            error))
            << error;
        BattleSession::Options o;
        o.map = c.map;
        o.mode = c.mode;
        o.difficulty_step = c.step;
        BattleSession s(o);
        ASSERT_TRUE(s.start(error)) << error;
        const GameManager* gm = s.game_manager();
        EXPECT_DOUBLE_EQ(gm->run().difficulty_mod, c.difficulty);
        const int64_t fresh = gm->progress().active_skill_tags.get("skill_fresh_start", int64_t{0}).as_int();
        const int64_t max_party = gm->progress().skill_tags.get("max_party", int64_t{0}).as_int();
        EXPECT_EQ(gm->resources().coins, GameManager::START_COINS + fresh);
        EXPECT_EQ(gm->resources().supply_max, GameManager::RUN_BASE_SUPPLY + max_party);
        EXPECT_EQ(gm->resources().supply_current, gm->run().party_array.size()); // the default party's eight
        EXPECT_EQ(gm->progress().skill_points,
                  s.game_manager()->profile().get(keys::profile::SKILL_POINTS, int64_t{-1}).as_int());
        if (recipe.skill_points > 0) {
            EXPECT_GT(fresh, 0);
            EXPECT_GT(max_party, 0);
            EXPECT_FALSE(gm->progress().active_skill_tags.is_empty());
        } else {
            EXPECT_TRUE(gm->progress().active_skill_tags.is_empty());
        }
    }
    // A step beyond the mode's is refused.
    TempUserDir dir;
    BattleSession::Options o;
    o.difficulty_step = GameManager::BATTLE_STEPS + 1;
    BattleSession s(o);
    std::string error;
    EXPECT_FALSE(s.start(error));
    EXPECT_NE(error.find("unknown difficulty step 6 (1 to 5)"), std::string::npos) << error;
}

} // namespace
} // namespace game
