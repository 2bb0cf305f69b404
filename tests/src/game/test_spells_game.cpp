// Spells in a battle built through the composition root, played as a player does: the battle has the
// real spell panel; hovering a spell shows it, hotkey 1 arms it, a release in the cancel strip costs
// nothing, a release over the mobs pays once and strikes the mobs only; a spell short of mana is
// refused with its message; mind control turns a mob into a member of the party.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/keys.h"
#include "engine/io/path.h"
#include "engine/scene/animation_player.h"
#include "engine/ui/label.h"
#include "resources/hero_gen.h"
#include "resources/keys/status_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/lingering_zone.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/magic_button.h"
#include "scenes/objects/magic_indicator.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/objects/zone_manager.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Vector2;

class SpellsGameTest : public GameRootTest {
protected:
    // The game is seeded. Chain lightning rolls for each hop, and the mobs' walk is drawn too; an
    // unseeded game draws its streams' seed afresh each time, so about one battle in a hundred would
    // roll no hop at all.
    GameServices::Options service_options() const override {
        GameServices::Options options = GameRootTest::service_options();
        options.seed = SEED;
        return options;
    }
    static constexpr uint64_t SEED = 7;

    // A battle with one hero and a few mobs standing in the open, the spell panel shown.
    void start_battle() {
        engine::TranslationServer::singleton().load_csv_file(
            engine::path::join(engine::path::data_dir(), "translations/spells.csv"));
        gm->restart_game();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        ASSERT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        harness->advance_frames(1);
        battle = dynamic_cast<BattleScene*>(harness->get_scene());
        ASSERT_NE(battle, nullptr);
        director = battle->director();
        // A class without a pet, which could stand over its master and take a click meant for it.
        director->spawn_hero_from_dict(
            gm->heroes().create_hero(5.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME")), true, false);
        for (int i = 0; i < 5; ++i)
            director->spawn_mob();
        // More mobs come until one stands in the open.
        for (int i = 0; i < 30 && !ready(); ++i) {
            harness->advance_seconds(0.5);
            if (i % 3 == 2 && !ready()) director->spawn_mob();
        }
        ASSERT_TRUE(ready()) << "a hero and an open mob stand in the battle";
        panel = harness->find_as<MagicPanel>("MagicPanel");
        ASSERT_NE(panel, nullptr) << "the battle's spell panel is the real one";
        panel->show_up(true);
        // The pool stays where the test puts it.
        panel->change_speed_scale(0.0);
    }
    bool ready() {
        if (director->heroes().empty() || !director->heroes().front()->active) return false;
        return open_mob() != nullptr;
    }
    // An active mob well inside the mobs' side, below the top band.
    Mob* open_mob() {
        for (Mob* m : director->mobs()) {
            const Vector2 p = m->get_global_position();
            if (m->active && p.x > 250 && p.y > 120 && p.y < 240) return m;
        }
        return nullptr;
    }
    Vector2 button_centre(const std::string& name) {
        return panel->button_named(name)->get_global_rect().get_center();
    }
    void release_at(Vector2 at) {
        harness->move_mouse(at);
        harness->press_mouse(at);
        harness->release_mouse(at);
    }

    BattleScene* battle = nullptr;
    CharacterManager* director = nullptr;
    MagicPanel* panel = nullptr;
};

TEST_F(SpellsGameTest, AnAimedSpellIsCancelledForFreeOrPaidOnceAndStrikesTheMobs) {
    start_battle();
    if (HasFatalFailure()) return;
    panel->add_spell("Comet");
    harness->advance_frames(2);
    gm->resources().magic_power = 1000;

    // Hovering the spell shows its name and cost.
    harness->move_mouse(button_centre("Comet"));
    EXPECT_TRUE(panel->details_box()->is_visible());
    EXPECT_EQ(static_cast<LocalizedLabel*>(panel->details_name())->get_tr_key(), "Comet");
    EXPECT_EQ(panel->details_cost()->get_text(), "40");
    harness->move_mouse(Vector2(300, 180));
    EXPECT_FALSE(panel->details_box()->is_visible());

    // Hotkey 1 arms the spell; let go in the bottom-centre strip, it goes away unpaid.
    harness->tap_key(engine::KEY_1);
    MagicIndicator* first = director->battle_spells().armed_indicator();
    ASSERT_NE(first, nullptr);
    release_at(Vector2(240, 262));
    EXPECT_TRUE(first->is_going_away());
    harness->advance_seconds(1.2);
    EXPECT_EQ(panel->current_mana, 100);

    // Armed again and let go over a mob: paid once, the mobs under the circle are struck, the hero
    // is not.
    Mob* target = open_mob();
    ASSERT_NE(target, nullptr);
    Hero* hero = director->heroes().front();
    const double hero_health = hero->current_health;
    harness->tap_key(engine::KEY_1);
    ASSERT_NE(director->battle_spells().armed_indicator(), nullptr);
    MagicIndicator* second = director->battle_spells().armed_indicator();
    harness->move_mouse(target->get_global_position());
    if (const char* shot = std::getenv("SPELLS_SHOT")) harness->save_png(shot);
    release_at(target->get_global_position());
    EXPECT_FALSE(second->enabled) << "the cast is committed";
    EXPECT_EQ(panel->current_mana, 60);
    const int64_t kills = director->battle_stats.get(engine::StringName("kills"), 0).as_int();
    harness->advance_seconds(0.6);
    EXPECT_EQ(panel->current_mana, 60) << "paid once";
    EXPECT_EQ(director->battle_spells().armed_indicator(), nullptr) << "a committed cast is forgotten";
    EXPECT_EQ(target->current_health, 0.0) << "struck for far more than its health";
    EXPECT_FALSE(target->active);
    // The hero stands outside the circle's side: hurt by the mobs at most, never by the spell.
    EXPECT_TRUE(hero->active);
    EXPECT_GT(hero->current_health, hero_health - 100.0);
    (void)kills;
    EXPECT_EQ(director->battle_stats.get(engine::StringName("spells_cast"), 0).as_int(), 1);
}

TEST_F(SpellsGameTest, ASpellShortOfManaIsRefusedWithItsMessageAndStaysArmed) {
    start_battle();
    if (HasFatalFailure()) return;
    panel->add_spell("Frost_Nova");
    harness->advance_seconds(1.0);
    panel->current_mana = 30;
    Mob* target = open_mob();
    ASSERT_NE(target, nullptr);
    const double health = target->current_health;
    harness->move_mouse(Vector2(300, 180));
    harness->tap_key(engine::KEY_1);
    MagicIndicator* armed = director->battle_spells().armed_indicator();
    ASSERT_NE(armed, nullptr);
    release_at(target->get_global_position());
    EXPECT_EQ(panel->current_mana, 30);
    EXPECT_EQ(panel->not_enough_mana_played(), 1);
    auto* message = dynamic_cast<LocalizedLabel*>(panel->find_child("NotEnoughMana"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->is_visible());
    EXPECT_EQ(message->get_text(), "Not enough mana!");
    EXPECT_EQ(director->battle_spells().armed_indicator(), armed) << "the spell stays armed";
    EXPECT_TRUE(armed->enabled);
    harness->advance_seconds(1.0);
    (void)health;
    EXPECT_FALSE(target->status_tags.has(engine::StringName(keys::status::FROZEN)));
}

TEST_F(SpellsGameTest, APausedReleaseKeepsTheSpellArmedAndARightClickSendsItAway) {
    start_battle();
    if (HasFatalFailure()) return;
    panel->add_spell("Comet");
    harness->advance_frames(2);
    // Open ground on the mobs' side, away from every unit.
    const Vector2 at(462, 256);
    for (Mob* m : director->mobs())
        ASSERT_GT((m->get_global_position() - at).length(), 30.0f);
    harness->move_mouse(Vector2(300, 180));
    harness->tap_key(engine::KEY_1);
    MagicIndicator* armed = director->battle_spells().armed_indicator();
    ASSERT_NE(armed, nullptr);
    gm->battle().game_speed = 0;
    release_at(at);
    EXPECT_TRUE(armed->enabled) << "armed while the game stands still";
    EXPECT_EQ(panel->current_mana, 100);
    gm->battle().game_speed = 1;
    release_at(at);
    EXPECT_FALSE(armed->enabled);
    EXPECT_EQ(panel->current_mana, 60);
    harness->advance_seconds(0.5);
    // A right click sends an armed spell away unpaid.
    harness->move_mouse(Vector2(300, 180));
    harness->tap_key(engine::KEY_1);
    MagicIndicator* second = director->battle_spells().armed_indicator();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, armed);
    harness->click(Vector2(300, 180), engine::MOUSE_BUTTON_RIGHT);
    EXPECT_TRUE(second->is_going_away());
    EXPECT_EQ(panel->current_mana, 60);
}

TEST_F(SpellsGameTest, ALingeringSpellLeavesGroundThatKeepsToItsSide) {
    start_battle();
    if (HasFatalFailure()) return;
    // The battle's own zone service.
    ZoneManager* zones = nullptr;
    for (engine::Node* child : battle->get_children())
        if (auto* z = dynamic_cast<ZoneManager*>(child)) zones = z;
    ASSERT_NE(zones, nullptr) << "every battle has its zone service";
    harness->advance_frames(1);
    panel->add_spell("Entangle");
    harness->advance_frames(2);
    Mob* target = open_mob();
    ASSERT_NE(target, nullptr);
    harness->move_mouse(Vector2(300, 180));
    harness->tap_key(engine::KEY_1);
    release_at(target->get_global_position());
    harness->advance_seconds(0.6);
    // The mobs under the circle are held (a flying or resisting one may shrug off the roots).
    bool held = false;
    for (Mob* m : director->mobs())
        held = held || m->status_tags.has(engine::StringName(keys::status::ROOTED)) ||
               m->status_tags.has(engine::StringName(keys::status::SLOW));
    EXPECT_TRUE(held);
    const std::vector<engine::Node*> left =
        harness->tree().get_nodes_in_group(engine::StringName(LingeringZone::GROUP));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(static_cast<LingeringZone*>(left.front())->side_filter, 0) << "mobs only";
    // Ground that keeps to the mobs' side leaves a hero standing in it alone; the heroes' side takes it
    // (the slow itself may still be shrugged off by the hero's own rules).
    Hero* hero = director->heroes().front();
    const engine::Dictionary tags{{engine::StringName(keys::status::SLOW), int64_t{1}}};
    LingeringZone* mobs_only =
        zones->spawn_zone_at(hero->get_global_position(), tags, 0, engine::StringName("brambles"), nullptr,
                             engine::Dictionary{{engine::StringName("sides"), int64_t{0}}});
    ASSERT_NE(mobs_only, nullptr);
    const engine::WeakRef<LingeringZone> mobs_zone(mobs_only);
    harness->advance_frames(10);
    EXPECT_FALSE(hero->status_tags.has(engine::StringName(keys::status::SLOW)));
    if (LingeringZone* z = mobs_zone.get()) {
        EXPECT_EQ(z->affected_count(), 0u) << "no hero is taken";
    }
    LingeringZone* heroes_only =
        zones->spawn_zone_at(hero->get_global_position(), tags, 0, engine::StringName("brambles"), nullptr,
                             engine::Dictionary{{engine::StringName("sides"), int64_t{1}}});
    ASSERT_NE(heroes_only, nullptr);
    const engine::WeakRef<LingeringZone> heroes_zone(heroes_only);
    harness->advance_frames(10);
    ASSERT_NE(heroes_zone.get(), nullptr);
    EXPECT_GE(heroes_zone.get()->affected_count(), 1u) << "the hero standing in it is taken";
}

TEST_F(SpellsGameTest, TheColumnsArrangementGoesWithTheRunWhenTheMapIsWon) {
    start_battle();
    if (HasFatalFailure()) return;
    panel->add_spell("Comet");
    panel->add_spell("Aegis");
    panel->button_shortcut_change(panel->button_named("Aegis"), 0);
    director->end_flow().finish_map();
    const engine::Dictionary saved = battle->adventure_state().magic_settings;
    const engine::Array hotkeys = saved.get(engine::StringName("hotkeys"), engine::Array()).as_array();
    ASSERT_EQ(hotkeys.size(), 9);
    EXPECT_EQ(hotkeys[0].as_string(), "Aegis");
    EXPECT_EQ(hotkeys[1].as_string(), "Comet");
}

// Chain lightning released over a mob with neighbours strikes it and hops on to others.
TEST_F(SpellsGameTest, ChainLightningHopsFromTheStruckMobToItsNeighbours) {
    start_battle();
    if (HasFatalFailure()) return;
    panel->add_spell("Chain_Lightning");
    harness->advance_frames(2);
    gm->resources().magic_power = 20;
    // A mob in the open with at least two others within the chain's reach.
    auto crowded = [this]() -> Mob* {
        for (Mob* m : director->mobs()) {
            const Vector2 p = m->get_global_position();
            if (!m->active || p.x < 250 || p.y < 120 || p.y > 240) continue;
            int near = 0;
            for (Mob* o : director->mobs())
                near += o != m && o->active && o->get_global_position().distance_to(p) < 60.0f ? 1 : 0;
            if (near >= 2) return m;
        }
        return nullptr;
    };
    for (int i = 0; i < 20 && crowded() == nullptr; ++i) {
        director->spawn_mob();
        harness->advance_seconds(0.5);
    }
    Mob* target = crowded();
    ASSERT_NE(target, nullptr) << "three mobs stand close together";
    std::vector<std::pair<Mob*, double>> before;
    for (Mob* m : director->mobs())
        if (m->active) before.emplace_back(m, m->current_health);
    harness->move_mouse(Vector2(300, 180));
    harness->tap_key(engine::KEY_1);
    ASSERT_NE(director->battle_spells().armed_indicator(), nullptr);
    release_at(target->get_global_position());
    EXPECT_EQ(panel->current_mana, 60);
    harness->advance_seconds(2.0);
    int struck = 0;
    for (const auto& [m, health] : before)
        struck += m->current_health < health || !m->active ? 1 : 0;
    EXPECT_GE(struck, 2) << "the chain hopped on from the first mob";
}

// Single-target spells on a hero: a simulacrum of the hero joins as its summon, and empower fills the
// hero's charge and ultimate at once.
TEST_F(SpellsGameTest, SimulacrumCopiesTheHeroAndEmpowerFillsItsBars) {
    start_battle();
    if (HasFatalFailure()) return;
    panel->add_spell("Simulacrum");
    panel->add_spell("Empower");
    harness->advance_frames(2);
    panel->current_mana = 100;
    Hero* hero = director->heroes().front();
    ASSERT_TRUE(hero->active);
    // The hero has walked in onto its point.
    auto* point = dynamic_cast<engine::Node2D*>(hero->position_node);
    ASSERT_NE(point, nullptr);
    for (int i = 0; i < 40 && hero->get_global_position().distance_to(point->get_global_position()) > 1.0f;
         ++i)
        harness->advance_seconds(0.25);
    const Vector2 at = hero->get_global_position();
    ASSERT_LT(at.x, 220.0f);
    ASSERT_GT(at.y, 100.0f) << "the hero stands below the band no spell may enter";
    const size_t summons = director->summons().size();
    harness->move_mouse(Vector2(100, 180));
    harness->tap_key(engine::KEY_1);
    ASSERT_NE(director->battle_spells().armed_indicator(), nullptr);
    harness->click(at);
    EXPECT_EQ(panel->current_mana, 10);
    harness->advance_seconds(1.0);
    ASSERT_EQ(director->summons().size(), summons + 1) << "the simulacrum stands beside its hero";
    const Hero* copy = director->summons().back();
    EXPECT_TRUE(copy->is_simulacrum);
    EXPECT_EQ(copy->relations().summon_owner(), hero);
    EXPECT_EQ(copy->hero_resource, hero->hero_resource);

    panel->current_mana = 100;
    hero->casting().set_current_ult(0.0);
    hero->casting().set_current_charge(0.0);
    harness->move_mouse(Vector2(100, 180));
    harness->tap_key(engine::KEY_2);
    ASSERT_NE(director->battle_spells().armed_indicator(), nullptr);
    harness->click(hero->get_global_position());
    EXPECT_EQ(panel->current_mana, 30);
    EXPECT_TRUE(hero->casting().current_ult() >= 100.0 || hero->casting().using_ability())
        << "the ultimate is full (or already cast)";
}

TEST_F(SpellsGameTest, MindControlTurnsAMobIntoAMemberOfTheParty) {
    start_battle();
    if (HasFatalFailure()) return;
    panel->add_spell("Mind_Control");
    harness->advance_frames(2);
    Mob* target = open_mob();
    ASSERT_NE(target, nullptr);
    const std::string mob_class = target->mob_resource->char_name;
    const int64_t supply = gm->resources().supply_current;
    ASSERT_LT(supply, gm->resources().supply_max);
    harness->move_mouse(Vector2(300, 180));
    harness->tap_key(engine::KEY_1);
    ASSERT_NE(director->battle_spells().armed_indicator(), nullptr);
    harness->click(target->get_global_position());
    EXPECT_EQ(panel->current_mana, 20);
    EXPECT_TRUE(target->status_tags.has(engine::StringName(keys::status::MIND_CONTROL)));
    EXPECT_FALSE(target->active) << "the mob stops fighting for its side";
    bool joined = false;
    for (int i = 0; i < 40 && !joined; ++i) {
        harness->advance_seconds(0.5);
        for (Hero* h : director->heroes())
            if (h->presence().mind_controlled() && h->hero_resource &&
                h->hero_resource->char_name == mob_class)
                joined = true;
    }
    EXPECT_TRUE(joined) << "the mob fights for the party";
    EXPECT_EQ(gm->resources().supply_current, supply + 1);
}

TEST_F(SpellsGameTest, MindControlOnAFullPartyCostsTheManaAndDoesNothing) {
    start_battle();
    if (HasFatalFailure()) return;
    panel->add_spell("Mind_Control");
    harness->advance_frames(2);
    gm->resources().supply_current = gm->resources().supply_max;
    Mob* target = open_mob();
    ASSERT_NE(target, nullptr);
    harness->move_mouse(Vector2(300, 180));
    harness->tap_key(engine::KEY_1);
    harness->click(target->get_global_position());
    EXPECT_EQ(panel->current_mana, 20);
    EXPECT_FALSE(target->status_tags.has(engine::StringName(keys::status::MIND_CONTROL)));
    EXPECT_TRUE(target->active);
}

} // namespace
} // namespace game
