// One start for `--battle`: the same command line sets up the same run with and without a window (the
// mode, map, speed, party and its supply, autoplay and the party's spells), and the maps the command
// line offers are the battle's playable maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "battle_window.h"
#include "common/io_test_support.h"
#include "engine/app/command_line.h"
#include "engine/io/json.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "resources/char_class.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

// What a battle's start leaves in the game state and on the field, as text, so that two starts compare
// at a glance.
std::string run_state(engine::SceneTree& tree, GameManager& gm) {
    std::string out =
        "mode " + std::to_string(gm.run().game_mode) + " map " + std::to_string(gm.run().current_map) +
        " speed " + std::to_string(gm.battle().game_speed) + " supply " +
        std::to_string(gm.resources().supply_current) + "/" + std::to_string(gm.resources().supply_max) +
        " idle " + std::to_string(gm.run().idle_mode);
    for (const char* key : {"auto_hero", "auto_item", "auto_idol", "auto_ascend", "auto_magic", "auto_bomb"})
        out += std::string(" ") + key + " " +
               std::to_string(gm.setup().autoplay_settings.get(engine::StringName(key), false).as_bool());
    out += " party";
    for (const engine::Variant& hero : gm.run().party_array)
        out += " " + hero.as_dictionary().get(keys::HERO_NAME, "").as_string() + "/" +
               hero.as_dictionary().get(keys::HERO_CLASS, "").as_string();
    auto* scene = dynamic_cast<BattleScene*>(tree.get_current_scene());
    out += " spells";
    if (scene != nullptr)
        if (auto* panel = dynamic_cast<MagicPanel*>(scene->spell_panel())) {
            for (const engine::Ref<MagicResource>& spell : panel->current_magics)
                out += " " + spell->magic_name;
            out += panel->on_screen ? " (shown)" : " (hidden)";
        }
    return out;
}

std::optional<engine::CommandLine> parse(const std::vector<std::string>& args) {
    std::string error;
    std::optional<engine::CommandLine> cl = engine::CommandLine::parse(args, error);
    EXPECT_TRUE(cl.has_value()) << error;
    return cl;
}

// The run the headless battle starts.
std::string headless_start(const std::vector<std::string>& args) {
    TempUserDir dir;
    const std::optional<engine::CommandLine> cl = parse(args);
    if (!cl) return {};
    BattleSession::Options options;
    std::string error;
    EXPECT_TRUE(BattleSession::options_from(*cl, options, error)) << error;
    BattleSession session(options);
    EXPECT_TRUE(session.start(error)) << error;
    session.step_frame();
    return run_state(session.tree(), *session.game_manager());
}

// The run the battle in the game's window starts (on SDL's invisible video driver), seen at its first
// frames.
std::string window_start(std::vector<std::string> args) {
    TempUserDir dir;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    args.insert(args.end(), {"--frames", "3", "--fixed-fps", "60"});
    const std::optional<engine::CommandLine> cl = parse(args);
    if (!cl) return {};
    GameServices::register_scenes(engine::SceneRegistry::get_singleton());
    std::string seen;
    const int code = BattleWindow::run(args, *cl, [&seen](engine::SceneTree& tree, GameServices& services) {
        tree.frame_started.connect([&seen, &tree, &services] {
            if (seen.empty() && tree.get_current_scene() != nullptr)
                seen = run_state(tree, *services.game_manager());
        });
    });
    EXPECT_EQ(code, 0);
    return seen;
}

TEST(BattleStart, OneCommandLineStartsTheSameRunWithAndWithoutAWindow) {
    TempUserDir files;
    const std::string party = files.file("party.json");
    std::ofstream(party) << R"([{"hero_class": "knight", "hero_name": "Ada", "level": 12},
                                {"hero_class": "wizard", "row": 0, "spawn_index": 2}])";
    const std::vector<std::vector<std::string>> command_lines{
        {"--battle", "1"},
        {"--battle", "2", "--mode", "endless", "--speed", "3", "--autoplay", "--spells", "Comet,Frost_Nova",
         "--seed", "9"},
        {"--battle", "7", "--party", party, "--spells", "Healing_Light"},
    };
    for (const std::vector<std::string>& args : command_lines) {
        SCOPED_TRACE(args[1] + " " + (args.size() > 2 ? args[2] : ""));
        const std::string headless = headless_start(args);
        EXPECT_EQ(window_start(args), headless);
        EXPECT_NE(headless.find("supply "), std::string::npos);
    }
    // What the flags mean, once: autoplay switches every automatic action on, the spells are on the
    // shown panel, and each hero of the party takes its supply.
    const std::string autoplay = headless_start(command_lines[1]);
    EXPECT_NE(autoplay.find("mode 1 map 2 speed 3 supply 10/20 idle 1 auto_hero 1 auto_item 1 auto_idol 1 "
                            "auto_ascend 1 auto_magic 1 auto_bomb 1"),
              std::string::npos)
        << autoplay;
    EXPECT_NE(autoplay.find("spells Comet Frost Nova (shown)"), std::string::npos) << autoplay;
    const std::string from_file = headless_start(command_lines[2]);
    EXPECT_NE(from_file.find("supply 2/20 idle 0"), std::string::npos) << from_file;
    EXPECT_NE(from_file.find("party Ada/KNIGHT_CLASS_NAME"), std::string::npos) << from_file;
}

// A party's values are held to the hero dictionary's field table, and a refusal names the entry, its
// hero and the field.
TEST(BattleStart, PartyValuesAreHeldToTheHeroFieldTable) {
    TempUserDir dir;
    BattleSession session(BattleSession::Options{}); // the game's hero classes
    struct Case {
        const char* json;
        std::string error;
    };
    const Case cases[] = {
        {R"({"hero_class": "knight", "max_health": 1e308})",
         "party entry 1: \"max_health\" must be a number from 1 to 1e+09"},
        {R"({"hero_class": "knight", "current_health": -1e308})",
         "party entry 1: \"current_health\" is not a key of a hero dictionary"},
        {R"({"hero_class": "knight", "row": 99})",
         "party entry 1: \"row\" must be a whole number from -1 to 1"},
        {R"({"hero_class": "knight", "spawn_index": -5})",
         "party entry 1: \"spawn_index\" must be a whole number from -1 to 99"},
        {R"({"hero_class": "knight", "row": 1.0})", "\"row\" must be a whole number"},
        {R"({"hero_class": "knight", "stats": {"str": 3, "con": -1}})",
         "\"stats\" must hold numbers from 0 to 1e+09 (\"con\" does not)"},
        {R"({"hero_class": "knight", "scaling_array": [1, 2, 9]})",
         "\"scaling_array\" must hold numbers from 0 to 7"},
        {R"({"hero_class": "knight", "charge_speed": 5})", "\"charge_speed\" must be a number from 0.2 to 1"},
        {R"({"hero_class": "knight", "base_health": 5})", "\"base_health\" must be a number from 10 to 1000"},
        {R"({"hero_class": "knight", "ultimate_charge": 101})",
         "\"ultimate_charge\" must be a number from 0 to 100"},
        {R"({"hero_class": "knight", "hero_name": 42})", "\"hero_name\" must be text"},
        {R"({"hero_class": "knight", "has_evolved": 1})", "\"has_evolved\" must be true or false"},
        {R"({"hero_class": "knight", "texture": "../../../etc/shadow.png"})",
         "\"texture\" must be its class's picture"},
        {R"({"hero_class": "knight", "hero_name": "Ada", "level": 5000})",
         "party entry 1 (Ada): \"level\" must be a number from 1 to 1000"},
        {R"({"hero_class": "knight"}, {"hero_class": "cleric", "row": 7})",
         "party entry 2: \"row\" must be a whole number from -1 to 1"},
        {R"({"hero_class": "knight", "hero_name": "Ada", "row": 0, "spawn_index": 3, "max_health": 400,
             "stats": {"str": 12.5}, "ultimate_charge": 40, "has_evolved": true})",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<engine::Variant> entry = engine::JSON::parse(std::string("[") + c.json + "]");
        ASSERT_TRUE(entry.has_value());
        engine::Array party;
        std::string error;
        EXPECT_EQ(
            BattleSession::complete_party(session.game_manager()->heroes(), entry->as_array(), party, error),
            c.error.empty());
        if (c.error.empty()) {
            ASSERT_EQ(party.size(), 1);
            const engine::Dictionary hero = party[0].as_dictionary();
            EXPECT_EQ(hero.get(keys::MAX_HEALTH), engine::Variant(int64_t{400}));
            EXPECT_EQ(hero.get(keys::SPAWN_INDEX), engine::Variant(int64_t{3}));
            continue;
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(party.is_empty()) << "a refused party gives no hero at all";
    }
    // Every hero the game makes fits the table, up to the highest level a party file may ask for.
    for (const engine::Ref<CharClass>& cls : session.game_manager()->classes().hero_resources) {
        if (!cls || !cls->is_hero) continue;
        engine::Dictionary made =
            session.game_manager()->heroes().create_hero(HeroGen::MAX_LEVEL, false, cls);
        made.erase(keys::LEVEL);
        engine::Array party;
        std::string error;
        EXPECT_TRUE(BattleSession::complete_party(session.game_manager()->heroes(), engine::Array{made},
                                                  party, error))
            << cls->char_name << ": " << error;
    }
}

// A battle reads the class records of the heroes it fields, not every hero class of the game; the
// list of every class is read at its first use, with the same records.
TEST(BattleStart, ABattleReadsOnlyTheClassRecordsOfItsHeroes) {
    TempUserDir dir;
    BattleSession session(BattleSession::Options{});
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    for (int i = 0; i < 30; ++i)
        session.step_frame();
    GameManager& gm = *session.game_manager();
    ASSERT_FALSE(session.director()->heroes().empty());
    EXPECT_FALSE(gm.classes().hero_resources.is_read())
        << "the default party has no peasant, whose pools read every class";
    std::vector<engine::Ref<CharClass>> fielded;
    for (Hero* hero : session.director()->heroes())
        fielded.push_back(hero->hero_resource);
    ASSERT_EQ(gm.classes().hero_resources.size(), GameManager::HERO_RECORDS.size());
    for (size_t i = 0; i < GameManager::HERO_RECORDS.size(); ++i) {
        ASSERT_TRUE(gm.classes().hero_resources[i]) << GameManager::HERO_RECORDS[i];
        // Every record's file is named after its class, which is how one record is found alone.
        EXPECT_EQ(gm.classes().hero_resources[i]->char_name,
                  GameManager::hero_class_key(GameManager::HERO_RECORDS[i]));
        EXPECT_EQ(gm.find_hero_class(gm.classes().hero_resources[i]->char_name),
                  gm.classes().hero_resources[i]);
    }
    for (const engine::Ref<CharClass>& cls : fielded)
        EXPECT_NE(std::find(gm.classes().hero_resources.begin(), gm.classes().hero_resources.end(), cls),
                  gm.classes().hero_resources.end())
            << cls->char_name << ": each record is read once, so the list holds the fielded one";
    EXPECT_FALSE(gm.find_hero_class("NO_SUCH_CLASS_NAME"));
}

TEST(BattleStart, TheMapsTheCommandLineOffersAreTheBattlesPlayableMaps) {
    for (int64_t map = -1; map <= 13; ++map) {
        std::string error;
        const bool offered = engine::CommandLine::parse({"--battle", std::to_string(map)}, error).has_value();
        EXPECT_EQ(offered, BattleScene::is_playable_map(map)) << map;
    }
}

} // namespace
} // namespace game
