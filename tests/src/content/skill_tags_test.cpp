// The skill tree's effects: every effect tag a node of the shipped tree grants is read by the game
// code that applies it. Tags whose readers live in screens still to come are listed with the screen.
#include <gtest/gtest.h>

#include "build_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

fs::path data_dir() {
    const char* env = std::getenv("ROWGUARD_DATA_DIR");
    return env && *env ? fs::path(env) : fs::path(ROWGUARD_DATA_DIR);
}

// Effect tags whose readers are screens not in the game yet, and the tag that is no effect at all.
const std::map<std::string, std::string>& waiting_for() {
    static const std::map<std::string, std::string> list = [] {
        std::map<std::string, std::string> m{
            {"the_beginning", "none: the root grants nothing"},
            {"key_bargain_bins", "the tavern's item prices"},
            {"key_shop_coupon", "the tavern's item purchase"},
            {"skill_proper_budgeting", "the tavern's refresh price"},
            {"mana_regen", "the spell panel's mana"},
            {"disable", "the party screen's bans"},
            {"item_disables", "the party screen's item bans"},
            {"max_party", "the party screen's supply"},
            {"skill_initial_party", "the party screen's starting slots"},
            {"skill_fresh_start", "the party screen's starting coins"},
        };
        for (const char* hero :
             {"barbarian",    "bard",     "battlemage", "brawler",  "construct",   "druid",  "firestarter",
              "fisherman",    "gambler",  "geomancer",  "guardian", "gunslinger",  "knight", "merc",
              "necromancer",  "northman", "paladin",    "samurai",  "shield_mage", "smith",  "sorcerer",
              "swashbuckler", "tamer",    "tideborn",   "tinker",   "valkyries"})
            m[std::string("unlock_") + hero] = "the hero-unlock table";
        return m;
    }();
    return list;
}

std::map<std::string, std::vector<std::string>> tree_effects() {
    std::map<std::string, std::vector<std::string>> effects;
    for (const auto& entry : fs::directory_iterator(data_dir() / "resources" / "skills")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("node_", 0) != 0 || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
        EXPECT_FALSE(record.is_discarded()) << name;
        if (record.is_discarded()) continue;
        effects[record.value("skill_effect", std::string())].push_back(name);
    }
    return effects;
}

// The game's code, without the skill tree's own files (which store the tags and apply none).
std::string game_code() {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ROWGUARD_SOURCE_DIR) / "src")) {
        const fs::path& p = entry.path();
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        const std::string file = p.filename().string();
        if (file.rfind("skill_node", 0) == 0 || file.rfind("skill_panel", 0) == 0 ||
            file.rfind("skill_tooltip", 0) == 0 || file.rfind("skill_screen", 0) == 0)
            continue;
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

TEST(SkillTreeEffects, EveryTagTheTreeGrantsIsReadByTheGame) {
    const auto effects = tree_effects();
    ASSERT_GT(effects.size(), 50u);
    EXPECT_FALSE(effects.count("")) << "a node without an effect tag";
    const std::string code = game_code();
    for (const auto& [tag, nodes] : effects) {
        if (tag.empty() || waiting_for().count(tag)) continue;
        EXPECT_NE(code.find("\"" + tag + "\""), std::string::npos)
            << "no code reads \"" << tag << "\", granted by " << nodes.front();
    }
    // The waiting list names only tags the tree really grants.
    for (const auto& [tag, reader] : waiting_for())
        EXPECT_TRUE(effects.count(tag)) << tag << " (" << reader << ") is granted by no node";
}

} // namespace
