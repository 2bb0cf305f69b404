// Golden digests of seeded battles. Each battle of the table below is played headless through the
// composition root, as `rowguard --battle ... --headless` plays it, and what it did is compared with the
// file of the same name under tests/src/battle/golden/: the digest of every wave as it began (the
// combat clock, the units on the field, kills, coins, skill points, difficulty, health, statuses,
// damage, healing, experience and where each random stream stands) and the headless summary, key by
// key. A failure names the battle, the first wave that changed and each field that changed in it.
//
// A change that alters the gameplay on purpose regenerates the files, and names that change in its
// commit:
//     ROWGUARD_REGENERATE_GOLDEN=1 ctest --test-dir build-release -R GoldenBattles
// With the variable set (to anything but "" or "0") each test writes its file instead of comparing,
// and passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle_cli.h"
#include "build_config.h"
#include "common/io_test_support.h"
#include "engine/core/string_name.h"
#include "engine/io/json.h"
#include "resources/keys/unit_keys.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;

struct GoldenBattle {
    const char* name;
    // How the command line would start it (the file's first line).
    const char* command;
    BattleSession::Options options;
};

void PrintTo(const GoldenBattle& g, std::ostream* os) {
    *os << g.name;
}

BattleSession::Options battle(int64_t map, int64_t mode, uint64_t seed, int64_t speed, int fps = 60) {
    BattleSession::Options o;
    o.map = map;
    o.mode = mode;
    o.seed = seed;
    o.speed_index = speed;
    o.fixed_fps = fps;
    return o;
}

engine::Array party(std::initializer_list<std::pair<const char*, int>> heroes) {
    engine::Array out;
    for (const auto& [hero_class, level] : heroes)
        out.append(engine::Dictionary{{StringName(keys::HERO_CLASS), hero_class},
                                      {StringName(keys::LEVEL), int64_t{level}}});
    return out;
}

std::vector<GoldenBattle> golden_battles() {
    constexpr int64_t BATTLE = GameManager::BATTLE, ENDLESS = GameManager::ENDLESS;
    std::vector<GoldenBattle> out;
    out.push_back({"deep_woods_demo", "--battle 1 --seed 1 --speed 5", battle(1, BATTLE, 1, 5)});
    out.push_back(
        {"dusty_canyon_30fps", "--battle 2 --seed 7 --speed 3 --fixed-fps 30", battle(2, BATTLE, 7, 3, 30)});
    out.push_back(
        {"lost_caverns_endless", "--battle 3 --mode endless --seed 11 --speed 5", battle(3, ENDLESS, 11, 5)});
    GoldenBattle autoplay{"forgotten_temple_autoplay",
                          "--battle 4 --seed 5 --speed 5 --autoplay --spells Comet,Frost_Nova,Healing_Light",
                          battle(4, BATTLE, 5, 5)};
    autoplay.options.autoplay = true;
    autoplay.options.spells = {"Comet", "Frost_Nova", "Healing_Light"};
    out.push_back(autoplay);
    GoldenBattle gamblers{
        "burning_fortress_gamblers",
        "--battle 5 --seed 9 --speed 4 --party FILE (two gamblers, a knight, a cleric, a ranger)",
        battle(5, BATTLE, 9, 4)};
    gamblers.options.party =
        party({{"gambler", 30}, {"gambler", 25}, {"knight", 30}, {"cleric", 30}, {"ranger", 25}});
    out.push_back(gamblers);
    out.push_back({"ashen_cliffs_144fps", "--battle 8 --seed 3 --speed 2 --fixed-fps 144",
                   battle(8, BATTLE, 3, 2, 144)});
    GoldenBattle endless_autoplay{"ruined_temple_endless_autoplay_turbo",
                                  "--battle 10 --mode endless --seed 21 --speed 5 --autoplay (turbo on)",
                                  battle(10, ENDLESS, 21, 5)};
    endless_autoplay.options.autoplay = true;
    endless_autoplay.options.turbo = true;
    out.push_back(endless_autoplay);
    GoldenBattle veterans{"dead_stronghold_veterans",
                          "--battle 11 --seed 2 --speed 5 --party FILE (the default party at level 20)",
                          battle(11, BATTLE, 2, 5)};
    veterans.options.party_level = 20;
    out.push_back(veterans);
    return out;
}

// One line of a digest: its first "name value" pair names it ("wave 12", "summary kills"), the rest are
// its fields in order.
struct Line {
    std::string label;
    std::vector<std::pair<std::string, std::string>> fields;
};

std::vector<Line> parse(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        if (row.empty() || row[0] == '#') continue;
        std::istringstream words(row);
        std::string first, second;
        words >> first >> second;
        Line line{first + " " + second, {}};
        if (first == "summary") {
            // "summary KEY VALUE": the value is JSON and may hold spaces.
            std::string value;
            std::getline(words >> std::ws, value);
            line.fields.emplace_back(second, value);
        } else {
            for (std::string name, value; words >> name >> value;)
                line.fields.emplace_back(name, value);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The summary's keys and values, nested dictionaries flattened ("census.dice_hits").
void flatten(const engine::Variant& value, const std::string& key, std::string& out) {
    if (value.is_dictionary() && !key.empty()) {
        for (const auto& [k, v] : value.as_dictionary())
            flatten(v, key + "." + k.as_string(), out);
        return;
    }
    if (value.is_dictionary()) {
        for (const auto& [k, v] : value.as_dictionary())
            flatten(v, k.as_string(), out);
        return;
    }
    out += "summary " + key + " " + engine::JSON::stringify(value) + "\n";
}

std::string digest_of(const GoldenBattle& g) {
    TempUserDir dir;
    BattleSession s(g.options);
    std::string error;
    EXPECT_TRUE(s.start(error)) << error;
    s.run();
    std::string out = std::string("# rowguard ") + g.command + " --headless\n";
    out += s.digest_text();
    const std::optional<engine::Variant> summary = engine::JSON::parse(s.summary_json());
    EXPECT_TRUE(summary.has_value()) << s.summary_json();
    if (summary) flatten(*summary, "", out);
    return out;
}

// What changed between the golden digest and this run's, for a person to read: the first line that
// differs with each changed field, then how many lines differ in all.
std::string describe_changes(const std::string& golden, const std::string& played) {
    const std::vector<Line> want = parse(golden), got = parse(played);
    std::ostringstream out;
    size_t differing = 0;
    bool described = false;
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const Line* w = i < want.size() ? &want[i] : nullptr;
        const Line* g = i < got.size() ? &got[i] : nullptr;
        if (w != nullptr && g != nullptr && w->label == g->label && w->fields == g->fields) continue;
        ++differing;
        if (described) continue;
        described = true;
        if (w == nullptr || g == nullptr || w->label != g->label) {
            out << "the digests part at line " << i + 1 << ": golden '" << (w ? w->label : "(end)")
                << "', this run '" << (g ? g->label : "(end)") << "'\n";
            continue;
        }
        out << w->label << " changed:";
        std::map<std::string, std::string> wanted(w->fields.begin(), w->fields.end());
        for (const auto& [name, value] : g->fields) {
            const auto it = wanted.find(name);
            if (it == wanted.end())
                out << "\n  " << name << ": (new) " << value;
            else if (it->second != value)
                out << "\n  " << name << ": " << it->second << " -> " << value;
            wanted.erase(name);
        }
        for (const auto& [name, value] : wanted)
            out << "\n  " << name << ": " << value << " -> (gone)";
        out << "\n";
    }
    out << differing << " of " << want.size() << " golden lines differ (" << got.size() << " played)";
    return out.str();
}

bool regenerating() {
    const char* v = std::getenv("ROWGUARD_REGENERATE_GOLDEN");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

std::filesystem::path golden_path(const GoldenBattle& g) {
    return std::filesystem::path(ROWGUARD_SOURCE_DIR) / "tests/src/battle/golden" /
           (std::string(g.name) + ".txt");
}

class GoldenBattles : public testing::TestWithParam<GoldenBattle> {};

TEST_P(GoldenBattles, PlayAsTheirGoldenDigestsSay) {
    const GoldenBattle& g = GetParam();
    const std::string played = digest_of(g);
    const std::filesystem::path path = golden_path(g);
    if (regenerating()) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << played;
        ASSERT_TRUE(std::filesystem::exists(path)) << "could not write " << path;
        std::cout << "wrote " << path.string() << "\n";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden digest at " << path
                           << " (ROWGUARD_REGENERATE_GOLDEN=1 writes it; see the top of this file)";
    std::stringstream golden;
    golden << in.rdbuf();
    // The battle ran to its end on its own, through its waves.
    ASSERT_GT(parse(golden.str()).size(), 5u);
    EXPECT_EQ(golden.str().find("summary outcome \"time_limit\""), std::string::npos);
    EXPECT_TRUE(golden.str() == played)
        << g.name << ": " << describe_changes(golden.str(), played)
        << "\nIf the gameplay changed on purpose: ROWGUARD_REGENERATE_GOLDEN=1 "
           "(see tests/src/battle/test_golden_battles.cpp)";
}

INSTANTIATE_TEST_SUITE_P(Seeded, GoldenBattles, testing::ValuesIn(golden_battles()),
                         [](const testing::TestParamInfo<GoldenBattle>& info) { return info.param.name; });

// The comparison itself: a changed field is named with its wave and both values, a wave too many or
// too few is seen, and a changed summary value is named by its key.
TEST(GoldenDigestComparison, NamesTheWaveAndTheFieldsThatChanged) {
    const std::string golden = "# header\n"
                               "wave 1 kills 0 coins 10 shop 5\n"
                               "wave 2 kills 3 coins 25 shop 9\n"
                               "summary kills 3\n"
                               "summary map_name \"Deep Woods\"\n";
    struct Case {
        const char* what;
        std::string played;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases{
        {"same", golden, {"0 of 4 golden lines differ"}},
        {"a field",
         "wave 1 kills 0 coins 10 shop 5\nwave 2 kills 4 coins 25 shop 11\nsummary kills 3\nsummary map_name "
         "\"Deep Woods\"\n",
         {"wave 2 changed:\n  kills: 3 -> 4\n  shop: 9 -> 11\n", "1 of 4 golden lines differ"}},
        {"a wave fewer",
         "wave 1 kills 0 coins 10 shop 5\nsummary kills 3\nsummary map_name \"Deep Woods\"\n",
         {"the digests part at line 2: golden 'wave 2', this run 'summary kills'"}},
        {"a summary value",
         "wave 1 kills 0 coins 10 shop 5\nwave 2 kills 3 coins 25 shop 9\nsummary kills 3\nsummary map_name "
         "\"Dusty Canyon\"\n",
         {"summary map_name changed:\n  map_name: \"Deep Woods\" -> \"Dusty Canyon\""}},
        {"a new field",
         "wave 1 kills 0 coins 10 shop 5 dice 2\nwave 2 kills 3 coins 25 shop 9\nsummary kills 3\n"
         "summary map_name \"Deep Woods\"\n",
         {"wave 1 changed:\n  dice: (new) 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = describe_changes(golden, c.played);
        for (const std::string& s : c.said)
            EXPECT_NE(text.find(s), std::string::npos) << text;
    }
}

} // namespace
} // namespace game
