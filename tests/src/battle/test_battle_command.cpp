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

#include "engine/io/json.h"

namespace {

namespace fs = std::filesystem;

struct ProcessResult {
    int code = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BattleCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ROWGUARD_TEST_BINARY_DIR");
        const fs::path folder =
            dir != nullptr && *dir != 0 ? fs::path(dir) : fs::read_symlink("/proc/self/exe").parent_path();
        binary_ = folder / "rowguard";
        ASSERT_TRUE(fs::exists(binary_)) << "no game binary at " << binary_;
        tmp_ = fs::temp_directory_path() / ("rowguard_battle_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(tmp_ / "user");
    }
    void TearDown() override {
        std::error_code ec;
        if (!tmp_.empty()) fs::remove_all(tmp_, ec);
    }
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path p = tmp_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Arguments are plain words chosen by the tests.
    ProcessResult run(const std::string& args) {
        const fs::path out = tmp_ / "out.txt", err = tmp_ / "err.txt";
        const std::string command = "ROWGUARD_USER_DIR='" + (tmp_ / "user").string() + "' '" + binary_.string() +
                                    "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        ProcessResult r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read_file(out);
        r.err = read_file(err);
        return r;
    }

    fs::path binary_;
    fs::path tmp_;
};

TEST_F(BattleCommandTest, BadMapsModesSpeedsAndPartiesExitWithCodeTwo) {
    const std::string bad_json = write("bad.json", "[{\"hero_class\": ").string();
    const std::string not_list = write("dict.json", "{\"hero_class\": \"knight\"}").string();
    const std::string unknown = write("unknown.json", "[{\"hero_class\": \"knight\"}, {\"hero_class\": \"dragon\"}]").string();
    const std::string empty = write("empty.json", "[]").string();
    const std::string bad_level = write("level.json", "[{\"hero_class\": \"knight\", \"level\": -3}]").string();
    const std::string bad_type = write("type.json", "[{\"hero_class\": \"knight\", \"max_health\": \"lots\"}]").string();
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
    const ProcessResult r = run("--battle 2 --mode endless --seed 7 --speed 5 --party " + party + " --headless");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::optional<engine::Variant> parsed = engine::JSON::parse(r.out);
    ASSERT_TRUE(parsed && parsed->is_dictionary()) << r.out;
    const engine::Dictionary summary = parsed->as_dictionary();
    EXPECT_EQ(summary.size(), 18) << r.out; // the 17 summary keys and the outcome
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
        const ProcessResult b = run(std::string("--battle 1 --seed 4 --speed 5 --headless --fixed-fps ") + fps);
        EXPECT_EQ(b.out, a.out) << fps;
    }
    const ProcessResult other = run("--battle 1 --seed 5 --speed 5 --headless");
    EXPECT_NE(other.out, a.out);
}

} // namespace
