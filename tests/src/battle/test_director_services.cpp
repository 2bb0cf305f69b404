// The battle director and the later subsystems it talks to through small interfaces: the item
// manager's tag scopes and spells, the spell panel, and the store's statistics and daily score.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/fake_item_manager.h"
#include "common/io_test_support.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;

std::vector<std::string> keys_of(const Dictionary& d) {
    std::vector<std::string> out;
    for (const auto& [k, v] : d)
        out.push_back(k.as_string() + "=" + std::to_string(v.as_int()));
    return out;
}

TEST(DirectorServices, ItemScopesGiveEachCharacterItsTagsAndSpellItemsBringThePanelIn) {
    TempUserDir dir;
    testing::FakeItemManager items;
    items.scope_tags = {
        {"everyone", Dictionary{{StringName("shared_tag"), int64_t{2}}}},
        {"heroes", Dictionary{{StringName("shared_tag"), int64_t{1}}, {StringName("hero_tag"), int64_t{1}}}},
        {"back_heroes", Dictionary{{StringName("back_tag"), int64_t{1}}}},
        {"front_heroes", Dictionary{{StringName("front_tag"), int64_t{1}}}},
        {"mobs", Dictionary{{StringName("mob_tag"), int64_t{3}}}}};
    items.spell_tags = {"fireball", "fireball", "frost_nova"};
    items.item_names = {"lucky_coin"};
    BattleSession::Options o;
    o.seed = 3;
    o.speed_index = 5;
    o.prepare_scene = [&](BattleScene& scene) {
        scene.set_item_manager(&items);
        // The director's calls are read from the recording stand-in, not the real panel.
        scene.set_spell_panel(&scene.null_spell_panel());
    };
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    for (int i = 0; i < 60 * 30 && !s.director()->map_started; ++i)
        s.step_frame();
    CharacterManager* d = s.director();
    EXPECT_EQ(items.generations, 1);
    EXPECT_EQ(s.summary().get(StringName("item_bought"), 0).as_int(), 1);
    const Hero* back = nullptr;
    const Hero* front = nullptr;
    for (const Hero* h : d->heroes()) {
        if (h->row == 0 && back == nullptr) back = h;
        if (h->row == 1 && front == nullptr) front = h;
    }
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    // A tag held in several scopes keeps the count of the first scope.
    EXPECT_EQ(keys_of(d->get_item_tags(back)),
              (std::vector<std::string>{"shared_tag=2", "hero_tag=1", "back_tag=1"}));
    EXPECT_EQ(keys_of(d->get_item_tags(front)),
              (std::vector<std::string>{"shared_tag=2", "hero_tag=1", "front_tag=1"}));
    for (int i = 0; i < 60 * 60 && d->mobs().empty(); ++i)
        s.step_frame();
    ASSERT_FALSE(d->mobs().empty());
    EXPECT_EQ(keys_of(d->get_item_tags(d->mobs().front())),
              (std::vector<std::string>{"shared_tag=2", "mob_tag=3"}));
    // The spells reached the panel once each, and its saved settings were loaded after the generation.
    NullSpellPanel& panel = s.scene()->null_spell_panel();
    EXPECT_TRUE(panel.on_screen);
    EXPECT_EQ(panel.spells, (std::vector<std::string>{"fireball", "frost_nova"}));
    EXPECT_EQ(panel.settings_loaded, 1);
    // A later change of the item list counts as one more purchase and loads no settings.
    items.add_item("resources/items/lucky_coin");
    EXPECT_EQ(s.summary().get(StringName("item_bought"), 0).as_int(), 2);
    EXPECT_EQ(panel.settings_loaded, 1);
}

TEST(DirectorServices, TheDailyRunUploadsTheWaveReachedOnceAndEveryBattleCountsInTheStore) {
    TempUserDir dir;
    NullBattleStore store;
    BattleSession::Options o;
    o.seed = 13;
    o.speed_index = 5;
    o.max_seconds = 4000;
    o.prepare_scene = [&](BattleScene& scene) { scene.set_store(&store); };
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    s.game_manager()->run().daily_run = true;
    s.run();
    ASSERT_EQ(s.end_reason(), "game_over");
    ASSERT_EQ(store.uploads.size(), 1u);
    EXPECT_EQ(store.uploads[0], s.director()->current_wave());
    int completed = 0;
    bool locale = false;
    for (const NullBattleStore::Stat& stat : store.statistics) {
        if (stat.name == "battles_completed") completed += static_cast<int>(stat.value.as_int());
        if (stat.name.rfind("locale_", 0) == 0) locale = !stat.aggregate && stat.value.as_int() == 1;
    }
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(locale);
    EXPECT_GT(store.pushes, 1);
    // With an entry on today's board already, a second statistics list uploads nothing.
    s.director()->get_stats();
    EXPECT_EQ(store.uploads.size(), 1u);
}

TEST(DirectorServices, UnderManaFrenzyTheFrenzyIsOnForAboutAQuarterOfTheTicks) {
    TempUserDir dir;
    BattleSession::Options o;
    o.seed = 17;
    o.speed_index = 5;
    o.map_mods = Dictionary{{StringName("mana_frenzy"), int64_t{1}}};
    o.prepare_scene = [](BattleScene& scene) { scene.set_spell_panel(&scene.null_spell_panel()); };
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    s.step_frame();
    CharacterManager* d = s.director();
    NullSpellPanel& panel = s.scene()->null_spell_panel();
    int on = 0;
    for (int i = 0; i < 400; ++i) {
        d->end_flow().evaluate();
        on += panel.mana_frenzy ? 1 : 0;
    }
    EXPECT_GT(on, 60);
    EXPECT_LT(on, 140);
}

} // namespace
} // namespace game

#include "interfaces/battle_hud_interface.h"
#include "interfaces/idol_choice_interface.h"

namespace game {
namespace {

// A HUD that keeps what the battle asked of it.
class RecordingHud : public BattleHudInterface {
public:
    std::vector<std::string> calls;
    void pause_game(bool show_menu) override { calls.push_back(show_menu ? "pause_menu" : "pause"); }
    void unpause_game() override { calls.push_back("unpause"); }
    void idol_ready() override { calls.push_back("idol_ready"); }
    void idol_done() override { calls.push_back("idol_done"); }
    void update_idols_remaining(int64_t count) override { calls.push_back("idols " + std::to_string(count)); }
};

TEST(DirectorServices, TheIdolButtonOpensTheChoiceWhichKeepsACancelledOfferAndSpendsOneBlueprintAPick) {
    TempUserDir dir;
    RecordingHud hud;
    BattleSession::Options o;
    o.seed = 19;
    o.speed_index = 5;
    // The director's side alone: the choice window and the item list are the scene's stand-ins.
    o.prepare_scene = [&](BattleScene& scene) {
        scene.set_hud(&hud);
        scene.set_idol_choice(nullptr);
        scene.set_item_manager(nullptr);
    };
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    for (int i = 0; i < 60 * 30 && !s.director()->map_started; ++i)
        s.step_frame();
    CharacterManager* d = s.director();
    NullIdolChoice& window = s.scene()->null_idol_choice();
    // Two blueprints collected: the button is revealed once, two idols wait.
    EXPECT_TRUE(d->add_idol());
    EXPECT_TRUE(d->add_idol());
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"idols 1", "idol_ready", "idols 2"}));
    hud.calls.clear();
    hud.idol_pressed.emit();
    ASSERT_EQ(window.opened, 1);
    EXPECT_EQ(window.last_offer.pool.size(), BattleScene::IDOL_REWARDS.size());
    EXPECT_TRUE(window.last_offer.reused_items.empty());
    EXPECT_EQ(window.last_offer.reused_rerolls, -1);
    // A second press while the window shows opens nothing.
    hud.idol_pressed.emit();
    EXPECT_EQ(window.opened, 1);
    const std::vector<std::string> offer{"resources/items/idols/idol_of_glass",
                                         "resources/items/idols/idol_of_pain",
                                         "resources/items/idols/idol_of_greed"};
    window.cancelled(offer, 2);
    EXPECT_EQ(d->idols().waiting(), 2);
    // The cancelled offer comes back with its rerolls.
    hud.idol_pressed.emit();
    ASSERT_EQ(window.opened, 2);
    EXPECT_EQ(window.last_offer.reused_items, offer);
    EXPECT_EQ(window.last_offer.reused_rerolls, 2);
    window.finished("resources/items/idols/idol_of_pain");
    EXPECT_EQ(d->idols().waiting(), 1);
    EXPECT_EQ(s.summary().get(StringName("item_bought"), 0).as_int(), 2);
    // The next opening starts afresh; the last pick hides the button.
    hud.idol_pressed.emit();
    ASSERT_EQ(window.opened, 3);
    EXPECT_TRUE(window.last_offer.reused_items.empty());
    EXPECT_EQ(window.last_offer.items_to_ignore,
              std::vector<std::string>{"resources/items/idols/idol_of_pain"});
    window.finished("resources/items/idols/idol_of_glass");
    EXPECT_EQ(d->idols().waiting(), 0);
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"pause", "unpause", "pause", "idols 1", "unpause", "pause",
                                                   "idols 0", "idol_done", "unpause"}));
}

} // namespace
} // namespace game
