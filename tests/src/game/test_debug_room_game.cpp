// The debug room as a developer reaches it: the game built through the composition root for
// developers, the main menu's Debug control, and the overlay over the battle on map -1, driven by
// simulated clicks and typing. It shows the room's rules (no waves, no skill gems, no end on a lost
// party), the spawn panel's level field and kinds, the antihero team kept in its own store across
// runs with the profile untouched, and the console.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/path.h"
#include "engine/io/var_serializer.h"
#include "engine/ui/base_button.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/difficulty_readout.h"
#include "scenes/objects/loot_object.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "scenes/screens/debug_room_overlay.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/main_menu.h"
#include "services/antihero_store.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game started for developers (the command line's --developer).
class DebugRoomGame : public GameRootTest {
protected:
    GameServices::Options service_options() const override {
        GameServices::Options options = GameRootTest::service_options();
        options.developer_entry = true;
        return options;
    }

    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        // Every lesson seen: no lesson panel lies over the field.
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
    }

    void settle_fade() {
        harness->advance_frames(1);
        for (int i = 0; i < 120 && services->fade_manager()->is_fading(); ++i)
            harness->advance_frames(1);
        harness->advance_frames(2);
    }

    MainMenu* open_menu() {
        gm->session().game_opened = true;
        services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
        settle_fade();
        return dynamic_cast<MainMenu*>(harness->get_scene());
    }

    // Main menu, then its Debug control, as a developer clicks it.
    DebugRoomOverlay* enter_debug_room() {
        MainMenu* menu = open_menu();
        if (menu == nullptr || !menu->debug_button->is_visible_in_tree()) return nullptr;
        click(menu->debug_button);
        settle_fade();
        harness->advance_seconds(0.5);
        scene = dynamic_cast<BattleScene*>(harness->get_scene());
        if (scene == nullptr) return nullptr;
        director = scene->director();
        return harness->find_as<DebugRoomOverlay>("DebugRoomOverlay");
    }

    AudioButton* entry(DebugRoomOverlay& overlay, std::string_view text) {
        for (AudioButton* b : overlay.spawn_menu)
            if (b->get_tr_key() == text) return b;
        for (AudioButton* b : overlay.action_menu)
            if (b->get_tr_key() == text) return b;
        return nullptr;
    }

    // The menu entry, the choice of that index in the panel's list, the level typed, then Spawn.
    void spawn(DebugRoomOverlay& overlay, std::string_view kind, int choice, const std::string& level) {
        click(entry(overlay, kind));
        ASSERT_TRUE(overlay.spawn_panel->is_visible_in_tree()) << kind;
        auto* row = dynamic_cast<engine::Button*>(overlay.choices->get_child(choice));
        ASSERT_NE(row, nullptr);
        click(row);
        click(overlay.level_edit);
        for (int i = 0; i < 6; ++i)
            harness->tap_key(engine::KEY_BACKSPACE);
        if (!level.empty()) harness->type_text(level);
        click(overlay.spawn_button);
        harness->advance_frames(2);
    }

    BattleScene* scene = nullptr;
    CharacterManager* director = nullptr;
};

TEST_F(DebugRoomGame, TheMainMenusDebugControlOpensTheDebugRoom) {
    gm->run().difficulty_mod = 2.5;
    DebugRoomOverlay* overlay = enter_debug_room();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(gm->run().current_map, -1);
    EXPECT_DOUBLE_EQ(gm->run().difficulty_mod, 1.0);
    EXPECT_TRUE(gm->dev().debug_room);
    ASSERT_NE(director, nullptr);
    EXPECT_FALSE(overlay->spawn_panel->is_visible_in_tree()) << "the panel waits for a menu entry";
    for (std::string_view text : DebugRoomOverlay::SPAWN_ENTRIES)
        EXPECT_NE(entry(*overlay, text), nullptr) << text;
    for (std::string_view text : DebugRoomOverlay::ACTION_ENTRIES)
        EXPECT_NE(entry(*overlay, text), nullptr) << text;
    // The room's rules end with its battle.
    services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    settle_fade();
    EXPECT_FALSE(gm->dev().debug_room);
}

// In the debug room the director plans no waves, no skill gem drops and losing every hero ends
// nothing; the same battle on a real map does all three.
TEST_F(DebugRoomGame, TheRoomSpawnsNoWavesDropsNoGemsAndOutlivesALostParty) {
    DebugRoomOverlay* overlay = enter_debug_room();
    ASSERT_NE(overlay, nullptr);
    harness->advance_seconds(20.0);
    EXPECT_TRUE(director->mobs().empty()) << "nothing spawns by itself";
    EXPECT_EQ(director->current_wave(), 0);
    EXPECT_EQ(director->waves().total_waves(), -1);

    auto* stage = dynamic_cast<BattleStage*>(harness->find_name("BattleStage"));
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->loot(), nullptr);
    for (int i = 0; i < 20; ++i)
        stage->loot()->sg_try_drop(5, 1000, engine::Vector2(300, 150), true);
    const auto gems = [&] {
        return std::count_if(stage->loot()->field().begin(), stage->loot()->field().end(),
                             [](LootObject* p) { return p->current_item == LootObject::SKILL_GEM; });
    };
    EXPECT_EQ(gems(), 0);
    // The same forced drop outside the room does drop a gem.
    gm->run().current_map = 1;
    stage->loot()->sg_try_drop(5, 1000, engine::Vector2(300, 150), true);
    gm->run().current_map = -1;
    EXPECT_EQ(gems(), 1);

    spawn(*overlay, "Spawn Hero", 0, "5");
    ASSERT_EQ(director->heroes().size(), 1u);
    int ended = 0;
    gm->battle_ended.connect(gm, [&] { ++ended; });
    Hero* hero = director->heroes().front();
    hero->current_health = 0.0;
    hero->death_check();
    harness->advance_seconds(8.0);
    EXPECT_EQ(ended, 0) << "a lost party does not end the debug room";
    EXPECT_EQ(harness->get_scene(), scene);
    EXPECT_FALSE(director->end_flow().started());
}

// The newest boss that came by itself (a boss may bring sidekicks along).
const Mob* newest_boss(const std::vector<Mob*>& mobs) {
    for (auto it = mobs.rbegin(); it != mobs.rend(); ++it)
        if ((*it)->is_boss && !(*it)->sidekick) return *it;
    return nullptr;
}

// The level field: empty, 1 and 25 for each kind. A class spawns at the typed whole number, at least
// 3; a mob with an empty field takes the level the difficulty gives, which follows the heroes on the
// field (here far above 3).
TEST_F(DebugRoomGame, TheLevelFieldSetsTheLevelOfHeroesMobsAndBosses) {
    DebugRoomOverlay* overlay = enter_debug_room();
    ASSERT_NE(overlay, nullptr);
    spawn(*overlay, "Spawn Hero", 2, "40");
    // A boss that comes alone: the six boss points hold three of them (sidekicks take points too).
    int lone_boss = -1;
    for (int i = 0; i < 4 && lone_boss < 0; ++i)
        if (overlay->possible_bosses[static_cast<size_t>(i)]->sidekicks.empty()) lone_boss = i;
    ASSERT_GE(lone_boss, 0);
    struct Case {
        std::string_view kind;
        std::string typed;
        double level; // -1: the difficulty's level
    };
    const Case cases[] = {
        {"Spawn Hero", "", 3.0}, {"Spawn Hero", "1", 3.0}, {"Spawn Hero", "25", 25.0},
        {"Spawn Mob", "", -1.0}, {"Spawn Mob", "1", 3.0},  {"Spawn Mob", "25", 25.0},
        {"Spawn Boss", "", 3.0}, {"Spawn Boss", "1", 3.0}, {"Spawn Boss", "25", 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " '" + c.typed + "'");
        if (c.kind == "Spawn Boss") {
            // Bosses and what they call up hold the few boss points: the field is cleared for each.
            for (Mob* m : std::vector<Mob*>(director->mobs())) {
                m->current_health = 0.0;
                m->death_check();
            }
            harness->advance_seconds(3.0);
        }
        const size_t heroes = director->heroes().size();
        const size_t mobs = director->mobs().size();
        spawn(*overlay, c.kind, c.kind == "Spawn Boss" ? lone_boss : 1, c.typed);
        if (c.kind == "Spawn Hero") {
            ASSERT_EQ(director->heroes().size(), heroes + 1);
            EXPECT_DOUBLE_EQ(director->heroes().back()->level, c.level);
        } else if (c.kind == "Spawn Mob") {
            ASSERT_EQ(director->mobs().size(), mobs + 1);
            const Mob* made = director->mobs().back();
            EXPECT_FALSE(made->is_boss);
            if (c.level < 0.0) {
                EXPECT_GT(made->growth().starting_level(), DebugRoomOverlay::MIN_LEVEL);
                EXPECT_DOUBLE_EQ(made->growth().starting_level(), std::ceil(made->growth().starting_level()));
            } else {
                EXPECT_DOUBLE_EQ(made->growth().starting_level(), c.level);
            }
        } else {
            ASSERT_GT(director->mobs().size(), mobs);
            const Mob* made = newest_boss(director->mobs());
            ASSERT_NE(made, nullptr);
            EXPECT_DOUBLE_EQ(made->growth().starting_level(), c.level);
        }
    }
}

// Spawn Mob then Spawn Boss spawns bosses; Spawn Hero afterwards spawns heroes again; Add Item adds
// the chosen item to the party's items.
TEST_F(DebugRoomGame, TheMenuEntriesSwitchWhatSpawns) {
    DebugRoomOverlay* overlay = enter_debug_room();
    ASSERT_NE(overlay, nullptr);
    const auto bosses = [&] {
        return std::count_if(director->mobs().begin(), director->mobs().end(),
                             [](Mob* m) { return m->is_boss && !m->sidekick; });
    };
    struct Step {
        std::string_view kind;
        size_t heroes;
        std::ptrdiff_t bosses;
        bool new_mob; // a plain mob joined the field
    };
    const Step steps[] = {{"Spawn Mob", 0, 0, true},
                          {"Spawn Boss", 0, 1, false},
                          {"Spawn Hero", 1, 1, false},
                          {"Spawn Mob", 1, 1, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kind);
        const size_t plain_before = static_cast<size_t>(std::count_if(
            director->mobs().begin(), director->mobs().end(), [](Mob* m) { return !m->is_boss; }));
        spawn(*overlay, s.kind, 0, "4");
        const size_t plain_after = static_cast<size_t>(std::count_if(
            director->mobs().begin(), director->mobs().end(), [](Mob* m) { return !m->is_boss; }));
        EXPECT_EQ(director->heroes().size(), s.heroes);
        EXPECT_EQ(bosses(), s.bosses);
        EXPECT_EQ(plain_after > plain_before, s.new_mob);
    }
    // The first records of the item list are consumables; the fourth is an item the party holds.
    ASSERT_GT(overlay->possible_items.size(), 3u);
    const engine::Ref<ItemResource> item = overlay->possible_items[3];
    ASSERT_FALSE(item->consumable);
    const size_t field = director->mobs().size();
    spawn(*overlay, "Add Item", 3, "");
    const std::vector<std::string> owned = scene->item_manager()->get_item_names();
    EXPECT_NE(std::find(owned.begin(), owned.end(), item->item_name), owned.end()) << item->item_name;
    EXPECT_EQ(director->heroes().size(), 1u);
    EXPECT_EQ(director->mobs().size(), field) << "an item puts nobody on the field";
    click(overlay->close_button);
    EXPECT_FALSE(overlay->spawn_panel->is_visible_in_tree());
}

// The antihero team goes to its own store and comes back in a later run as mobs of the saved classes
// at their levels on the antihero points, while the profile stays as it was.
TEST_F(DebugRoomGame, TheAntiheroTeamIsSavedApartFromTheProfileAndLoadedInANewRun) {
    DebugRoomOverlay* overlay = enter_debug_room();
    ASSERT_NE(overlay, nullptr);
    spawn(*overlay, "Spawn Hero", 0, "25");
    spawn(*overlay, "Spawn Hero", 3, "12");
    ASSERT_EQ(director->heroes().size(), 2u);
    std::vector<std::string> classes;
    for (Hero* h : director->heroes())
        classes.push_back(h->character_class_name);

    FileManager* files = services->file_manager();
    gm->save_profile();
    files->flush_saves();
    const std::string profile_before = file_bytes(files->profile_path());
    ASSERT_FALSE(profile_before.empty());
    click(entry(*overlay, "Save Antiheroes"));
    harness->advance_seconds(FileManager::SAVE_BATCH_INTERVAL + 0.5);
    files->flush_saves();
    EXPECT_EQ(file_bytes(files->profile_path()), profile_before) << "saving the team leaves the profile be";
    const std::string store_path = engine::path::join(engine::path::user_dir(), AntiheroStore::FILE);
    const std::optional<engine::Variant> stored = engine::load_var_file(store_path);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(AntiheroStore::record_fault(*stored).empty());
    EXPECT_EQ(stored->as_dictionary().get("antiheroes", engine::Array()).as_array().size(), 2);
    EXPECT_TRUE(stored->as_dictionary().has("heroes"));

    // A new run: back to the menu and into the room again, with nothing of the team in memory.
    gm->dev().antihero_array.clear();
    DebugRoomOverlay* again = enter_debug_room();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(director->mobs().empty());
    click(entry(*again, "Load Antiheroes"));
    harness->advance_frames(2);
    ASSERT_EQ(director->mobs().size(), 2u);
    EXPECT_EQ(gm->dev().antihero_array.size(), 2);
    for (size_t i = 0; i < 2; ++i) {
        const Mob* antihero = director->mobs()[i];
        EXPECT_EQ(antihero->character_class_name, classes[i]);
        EXPECT_DOUBLE_EQ(antihero->growth().starting_level(), i == 0 ? 25.0 : 12.0);
        EXPECT_TRUE(antihero->antihero);
        const auto on_point = [&](const std::vector<SpawnNode*>& points) {
            return std::any_of(points.begin(), points.end(),
                               [&](SpawnNode* p) { return p->mob_id == antihero->point_id && p->occupied; });
        };
        EXPECT_TRUE(on_point(director->spawn_points().antihero_back()) ||
                    on_point(director->spawn_points().antihero_front()));
    }
}

TEST_F(DebugRoomGame, LoadingWithNoStoredTeamSpawnsNothing) {
    DebugRoomOverlay* overlay = enter_debug_room();
    ASSERT_NE(overlay, nullptr);
    click(entry(*overlay, "Load Antiheroes"));
    EXPECT_TRUE(director->mobs().empty());
    EXPECT_TRUE(gm->dev().antihero_array.is_empty());
}

// A developer line printed while the console is scrolled up still brings the console to it.
TEST_F(DebugRoomGame, TheConsoleScrollsToANewLineWhileScrolledUp) {
    DebugRoomOverlay* overlay = enter_debug_room();
    ASSERT_NE(overlay, nullptr);
    for (int i = 0; i < 30; ++i)
        gm->debug_emit.emit("developer line " + std::to_string(i));
    harness->advance_frames(4);
    engine::ScrollContainer* console = overlay->console;
    const float end = console->get_v_scroll_max() - console->get_v_scroll_page();
    ASSERT_GT(end, 0.0f) << "thirty lines overflow the console";
    EXPECT_FLOAT_EQ(console->get_v_scroll(), end);
    console->set_v_scroll(0.0f);
    harness->advance_frames(1);
    gm->debug_emit.emit("the newest line, long enough to wrap onto a second line of the console");
    harness->advance_frames(4);
    EXPECT_FLOAT_EQ(console->get_v_scroll(), console->get_v_scroll_max() - console->get_v_scroll_page());
    auto* newest = dynamic_cast<engine::Control*>(overlay->console_lines->get_child(30));
    ASSERT_NE(newest, nullptr);
    const engine::Rect2 view = console->get_global_rect();
    const engine::Rect2 line = newest->get_global_rect();
    EXPECT_GE(line.position.y, view.position.y - 0.5f);
    EXPECT_LE(line.position.y + line.size.y, view.position.y + view.size.y + 0.5f) << "the newest line shows";
}

// Every text, button and picture the battle shows around the field, with its name.
void collect_drawn(engine::Node& node, std::vector<std::pair<std::string, engine::Rect2>>& out) {
    if (auto* item = dynamic_cast<engine::CanvasItem*>(&node); item != nullptr && !item->is_visible_in_tree())
        return;
    if (auto* control = dynamic_cast<engine::Control*>(&node)) {
        const auto* label = dynamic_cast<engine::Label*>(control);
        const bool drawn = (label != nullptr && !label->get_text().empty()) ||
                           dynamic_cast<engine::BaseButton*>(control) != nullptr ||
                           dynamic_cast<engine::TextureRect*>(control) != nullptr;
        if (drawn) out.emplace_back(std::string(node.get_name()), control->get_global_rect());
    }
    for (engine::Node* child : node.get_children())
        collect_drawn(*child, out);
}

// The overlay's panel, console and menus lie over none of the HUD's texts, buttons and pictures, nor
// over the difficulty readout, nor over each other.
TEST_F(DebugRoomGame, TheOverlayLeavesTheBattleHudInSight) {
    DebugRoomOverlay* overlay = enter_debug_room();
    ASSERT_NE(overlay, nullptr);
    click(entry(*overlay, "Spawn Boss"));
    ASSERT_TRUE(overlay->spawn_panel->is_visible_in_tree());
    std::vector<std::pair<std::string, engine::Rect2>> pieces{
        {"SpawnPanel", overlay->spawn_panel->get_global_rect()},
        {"Console", overlay->console->get_global_rect()}};
    for (AudioButton* b : overlay->spawn_menu)
        pieces.emplace_back(b->get_tr_key(), b->get_global_rect());
    for (AudioButton* b : overlay->action_menu)
        pieces.emplace_back(b->get_tr_key(), b->get_global_rect());
    for (size_t a = 0; a < pieces.size(); ++a)
        for (size_t b = a + 1; b < pieces.size(); ++b)
            EXPECT_FALSE(pieces[a].second.intersects(pieces[b].second))
                << pieces[a].first << " and " << pieces[b].first;

    std::vector<std::pair<std::string, engine::Rect2>> hud;
    for (engine::Node* node : harness->tree().get_nodes_in_group(engine::StringName(HUD::GROUP)))
        collect_drawn(*node, hud);
    auto* readout = harness->find_as<DifficultyReadout>("DifficultyReadout");
    ASSERT_NE(readout, nullptr);
    hud.emplace_back("DifficultyReadout", readout->get_global_rect());
    ASSERT_GT(hud.size(), 5u) << "the HUD's top bar and consumables are found";
    for (const auto& [name, rect] : hud)
        for (const auto& [piece, at] : pieces)
            EXPECT_FALSE(at.intersects(rect)) << piece << " lies over the HUD's " << name;
}

// Without the developer switch the shipped main menu offers no way into the room.
TEST_F(GameRootTest, TheShippedMainMenuHidesTheDebugControl) {
    gm->session().game_opened = true;
    services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    harness->advance_frames(1);
    for (int i = 0; i < 60 && services->fade_manager()->is_fading(); ++i)
        harness->advance_frames(1);
    auto* menu = dynamic_cast<MainMenu*>(harness->get_scene());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->debug_button->is_visible_in_tree());
}

} // namespace
} // namespace game
