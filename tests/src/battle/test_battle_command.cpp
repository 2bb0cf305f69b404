// `rowguard --battle`: the built game binary run as a child process, headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/binary_test_support.h"
#include "engine/io/json.h"
#include "engine/io/var_serializer.h"
#include "engine/render/image.h"
#include "resources/keys/profile_keys.h"

namespace {

namespace fs = std::filesystem;

using rowguard_test::ProcessResult;

class BattleCommandTest : public rowguard_test::GameBinaryTest {
protected:
    BattleCommandTest() : GameBinaryTest("rowguard_battle_test_", "user") {}
    // Starts a long headless endless battle as a child process and stops it with the signal.
    void stop_an_endless_battle(int signal);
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
    // Files that are no party file at all: a folder, a pipe, a link to an endless device, a number too
    // large to read, a file past the size a party file may have.
    const std::string folder = (tmp_ / "folder").string();
    fs::create_directories(folder);
    const std::string pipe = (tmp_ / "pipe.json").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string endless = (tmp_ / "zero.json").string();
    fs::create_symlink("/dev/zero", endless);
    const std::string huge_number = write("number.json", "1" + std::string(399, '0')).string();
    const std::string too_big =
        write("big.json", "[" + std::string(5u << 20, ' ') + "{\"hero_class\": \"knight\"}]").string();
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--battle 6", "--battle takes a map: 1-5 or 7-11, not '6'"},
        {"--battle 12", "not '12'"},
        {"--battle forest", "not 'forest'"},
        {"--battle ''", "--battle takes a map: 1-5 or 7-11, not ''"},
        {"--battle 1 --mode arena", "--mode takes 'battle' or 'endless', not 'arena'"},
        {"--battle 1 --speed 0", "--speed takes a whole number from 1 to 5, not '0'"},
        {"--battle 1 --speed 6", "not '6'"},
        {"--battle 1 --party " + (tmp_ / "missing.json").string(), "cannot read the party file"},
        {"--battle 1 --party " + bad_json, "is not valid JSON (parse error at line 1"},
        {"--battle 1 --party " + not_list, "does not hold a list of hero dictionaries"},
        {"--battle 1 --party " + unknown, "party entry 2: unknown hero class 'dragon'"},
        {"--battle 1 --party " + empty, "the party is empty"},
        {"--battle 1 --party " + bad_level, "party entry 1: \"level\" must be a number from 1 to 1000"},
        {"--battle 1 --party " + bad_type, "party entry 1: \"max_health\" must be a number from 1 to"},
        {"--battle 1 --party " + folder, "is not a regular file"},
        {"--battle 1 --party " + pipe, "is not a regular file"},
        {"--battle 1 --party " + endless, "is not a regular file"},
        {"--battle 1 --party " + huge_number, "holds a number too large to read at line 1"},
        {"--battle 1 --party " + too_big, "is larger than 4 MiB"},
        {"--battle 1 --spells Comet,No_Such_Spell", "unknown spell 'No_Such_Spell'"},
        {"--battle 1 --difficulty 0", "--difficulty takes a whole number from 1 to 10, not '0'"},
        {"--battle 1 --difficulty 6", "--difficulty takes a whole number from 1 to 5, not '6'"},
        {"--battle 1 --mode endless --difficulty 11",
         "--difficulty takes a whole number from 1 to 10, not '11'"},
        {"--battle 1 --difficulty hard", "--difficulty takes a whole number from 1 to 10, not 'hard'"},
    };
    for (const Case& c : cases) {
        // A file the game would wait on shows as a run that never ends: the time limit ends it.
        const ProcessResult r = run(c.args + " --headless", 60);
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
    EXPECT_EQ(summary.size(), 21) << r.out; // the 17 summary keys, the outcome, the achievements, the
                                            // census and the game time
    EXPECT_GT(summary.get("game_seconds", 0.0).as_float(), 0.0);
    EXPECT_TRUE(summary.get("achievements", engine::Variant()).is_array()) << r.out;
    EXPECT_EQ(summary.get("outcome", "").as_string(), "game_over");
    EXPECT_EQ(summary.get("map_name", "").as_string(), "Endless");
    EXPECT_EQ(summary.get("heroes_lost", 0).as_int(), 2);
    EXPECT_GT(summary.get("wave_reached", 0).as_int(), 0);
    // One progress line on stderr.
    EXPECT_NE(r.err.find("battle over (game_over) at wave"), std::string::npos) << r.err;
}

// The demo battle on autoplay, played to its end: heroes are hired, spellbooks bought and their spells
// cast, the scratch profile's first feats and map 1's first quest unlocked, and its summary ends with
// the census of what reached the player, every effect of the battle itself seen, without a failed
// connection. The screens only a player opens (sheet, roster, statistics) are left out of it: the
// whole-game census tests count those.
TEST_F(BattleCommandTest, AnAutoplayBattlePrintsItsCensusWithoutAFailedConnection) {
    const ProcessResult r = run("--battle 1 --autoplay --headless --seed 1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("Failed connection"), std::string::npos) << r.err;
    const std::optional<engine::Variant> parsed = engine::JSON::parse(r.out);
    ASSERT_TRUE(parsed && parsed->is_dictionary()) << r.out;
    const engine::Variant census = parsed->as_dictionary().get("census", engine::Variant());
    ASSERT_TRUE(census.is_dictionary()) << r.out;
    const engine::Dictionary counts = census.as_dictionary();
    for (const char* key :
         {"status_icons", "poison_icons", "wave_captions", "potion_heals", "items_dropped", "items_collected",
          "spells_cast", "heroes_hired", "dice_hits", "achievements_unlocked"})
        EXPECT_GT(counts.get(key, 0).as_int(), 0) << key << " in " << r.out;
    for (const char* key : {"sheets_opened", "rosters_opened", "statistics_shown", "statistics_continued"})
        EXPECT_FALSE(counts.has(key)) << key;
    EXPECT_EQ(counts.get("failed_connections", -1).as_int(), 0);
    EXPECT_EQ(counts.size(), 11);
    const engine::Array unlocked = parsed->as_dictionary().get("achievements", engine::Array()).as_array();
    EXPECT_TRUE(unlocked.has("first_hunt")) << r.out;
    EXPECT_TRUE(unlocked.has("map_1_quest1")) << r.out;
    EXPECT_EQ(counts.get("achievements_unlocked", 0).as_int(), unlocked.size());
    EXPECT_EQ(counts.get("spells_cast", 0).as_int(), parsed->as_dictionary().get("spells_cast", 0).as_int())
        << "the census counts the casts the battle's statistics count";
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

// --frames and --screenshot mean with --battle what they mean without it: the battle stops after that
// many frames, and its last frame is written as a picture of the canvas.
TEST_F(BattleCommandTest, FramesAndScreenshotWorkWithABattle) {
    const fs::path shot = tmp_ / "battle.png";
    const ProcessResult r = run("--battle 1 --seed 2 --headless --frames 90 --screenshot " + shot.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::optional<engine::Variant> parsed = engine::JSON::parse(r.out);
    ASSERT_TRUE(parsed && parsed->is_dictionary()) << r.out;
    EXPECT_EQ(parsed->as_dictionary().get("outcome", "").as_string(), "frame_limit");
    EXPECT_NE(r.err.find("90 frames"), std::string::npos) << r.err;
    const engine::Image image = engine::Image::load_from_file(shot.string());
    EXPECT_EQ(image.get_width(), 480);
    EXPECT_EQ(image.get_height(), 270);
    // The battle was drawn: the picture is not one flat colour.
    ASSERT_FALSE(image.is_empty());
    bool varied = false;
    for (int x = 0; x < image.get_width() && !varied; x += 7)
        varied = image.get_pixel(x, 135) != image.get_pixel(0, 135);
    EXPECT_TRUE(varied);
    // No frame at all is a frame limit too.
    const ProcessResult none = run("--battle 1 --headless --frames 0");
    ASSERT_EQ(none.code, 0) << none.err;
    EXPECT_NE(none.out.find("\"outcome\": \"frame_limit\""), std::string::npos) << none.out;
}

// Without a scratch folder of its own the battle would play on the player's files: it does not run.
TEST_F(BattleCommandTest, WithoutAScratchFolderTheBattleDoesNotRunAndThePlayersFilesStay) {
    const std::string profile = "the player's own profile";
    write("user/profile.save", profile);
    const std::string not_a_folder = write("not_a_folder", "a file").string();
    const std::string missing = (tmp_ / "missing").string();
    struct Case {
        std::string tmpdir;
        std::string reason;
    } cases[] = {
        {not_a_folder, "Not a directory"},
        {missing, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run("--battle 1 --headless", 60, "TMPDIR=" + c.tmpdir);
        EXPECT_EQ(r.code, 1) << c.tmpdir << "\n" << r.err;
        EXPECT_NE(r.err.find("cannot make a scratch folder for the battle in '" + c.tmpdir + "' (" +
                             c.reason + ")"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(rowguard_test::read_file(user_dir() / "profile.save"), profile);
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(user_dir()), fs::directory_iterator()).size(),
                  1u)
            << "the battle wrote into the player's folder";
    }
}

// SIGTERM (or Ctrl-C's SIGINT) ends a headless endless battle at once: what was pending is written, its
// scratch folder is removed, the player's profile is left alone, and the process ends by that signal.
TEST_F(BattleCommandTest, SigtermOrSigintStopsAnEndlessBattleAndRemovesItsScratchFolder) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        stop_an_endless_battle(signal);
    }
}

void BattleCommandTest::stop_an_endless_battle(int signal) {
    engine::Dictionary profile;
    profile.set(game::keys::profile::VERSION, 1.115);
    profile.set(game::keys::profile::SKILL_POINTS, int64_t{777});
    ASSERT_EQ(engine::store_var_file((user_dir() / "profile.save").string(), profile), engine::OK);
    const std::string before = rowguard_test::read_file(user_dir() / "profile.save");
    // A party that holds out for long in endless mode.
    std::string party = "[";
    for (int i = 0; i < 50; ++i)
        party += std::string(i > 0 ? "," : "") + "{\"hero_class\": \"" + (i % 2 ? "cleric" : "knight") +
                 "\", \"level\": 1000}";
    const std::string party_file = write("party.json", party + "]").string();
    const fs::path scratch_parent = tmp_ / "tmp";
    fs::create_directories(scratch_parent);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TMPDIR", scratch_parent.c_str(), 1);
        setenv("ROWGUARD_USER_DIR", user_dir().c_str(), 1);
        const int out = open((tmp_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((tmp_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execl(binary_.c_str(), "rowguard", "--battle", "1", "--mode", "endless", "--headless", "--party",
              party_file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The battle is under way once its scratch folder is there and a moment has passed.
    const auto scratch_folders = [&] {
        return std::vector<fs::path>(fs::directory_iterator(scratch_parent), fs::directory_iterator());
    };
    int status = 0;
    bool ended_early = false;
    for (int i = 0; i < 3000 && scratch_folders().empty(); ++i) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended_early = true;
            break;
        }
        usleep(10 * 1000);
    }
    ASSERT_FALSE(ended_early) << rowguard_test::read_file(tmp_ / "err.txt");
    ASSERT_EQ(scratch_folders().size(), 1u);
    usleep(300 * 1000);
    ASSERT_EQ(kill(child, signal), 0);
    // An endless battle that ignored the signal would never end; the limit only has to be far above a
    // shutdown's time on a busy machine (or under the sanitizers, which slow every step of it).
    constexpr int LIMIT_MS = 15000;
    bool exited = false;
    for (int waited = 0; waited <= LIMIT_MS && !exited; waited += 5) {
        exited = waitpid(child, &status, WNOHANG) == child;
        if (!exited) usleep(5 * 1000);
    }
    if (!exited) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(exited) << "the battle went on past the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_TRUE(scratch_folders().empty()) << "the scratch folder was left behind";
    EXPECT_EQ(rowguard_test::read_file(user_dir() / "profile.save"), before);
    const std::string err = rowguard_test::read_file(tmp_ / "err.txt");
    EXPECT_NE(err.find("battle over (stopped)"), std::string::npos) << err;
    EXPECT_EQ(rowguard_test::read_file(tmp_ / "out.txt"), "") << "no summary of a battle cut short";
}

} // namespace
