// Autoplay battles of the game built through its composition root (a battle, an endless run and a
// daily run), each checked for what the player sees of every battle feature: an icon over a poisoned
// unit, the wave caption, a potion's heal with its number and its log line, an item found by a hero
// and collected into the item bar, a spell from a spellbook bought in the tavern cast from the panel,
// heroes hired by autoplay, a die striking a mob, an achievement unlocked, a character sheet and the
// roster opened, and the statistics screen shown and continued. The census counts the same effects,
// and no connection failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_census.h"
#include "battle_cli.h"
#include "common/io_test_support.h"
#include "common/whole_battle_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "interfaces/battle_results_interface.h"
#include "resources/combat_log_buffer.h"
#include "resources/connection_faults.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/magic_resource.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/managers/text_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/difficulty_readout.h"
#include "scenes/objects/floating_text.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/objects/status_icon.h"
#include "scenes/objects/status_manager.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern_roster.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;

// What a battle showed the player, seen where it is shown.
struct Seen {
    bool poison_icon_over_unit = false;
    bool wave_caption = false;
    int64_t potion_heals_with_number_and_log = 0;
    int64_t items_found = 0;
    int64_t items_collected_into_bar = 0;
    int64_t spells_cast_from_panel = 0;
    int64_t heroes_hired = 0;
    int64_t dice_strikes = 0;
};

template <class T> T* child_of(engine::Node* scene) {
    for (engine::Node* child : scene->get_children())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

bool has_log_line(const Character& unit, int32_t type, std::string_view reason) {
    if (!unit.combat_log) return false;
    for (int32_t i : unit.combat_log->get_all_indices()) {
        const engine::Dictionary e = unit.combat_log->read_event(i);
        if (e.get(StringName("etype"), -1).as_int() == type &&
            e.get(StringName("reason"), std::string()).as_string() == reason)
            return true;
    }
    return false;
}

class BattleCensusGame : public WholeBattleTest {
protected:
    void SetUp() override { open_game(engine::StoreFactory::FAKE, 5); }

    // A run on autoplay as the player sets it up: every automatic action on, and the item list left to
    // the spellbooks alone, so autoplay saves for them and the panel gets their spells.
    void start(GameManager::GameMode mode, bool daily) {
        services->seed(5);
        engine::Array given;
        for (const char* c :
             {"knight", "warrior", "ranger", "wizard", "cleric", "rogue", "gambler", "fisherman"})
            given.append(engine::Dictionary{{StringName(keys::HERO_CLASS), c},
                                            {StringName(keys::LEVEL), int64_t{30}}});
        engine::Array party;
        std::string error;
        ASSERT_TRUE(BattleSession::complete_party(gm->heroes(), given, party, error)) << error;
        gm->run().game_mode = mode;
        gm->run().daily_run = daily;
        gm->run().current_map = 1;
        gm->progress().active_skill_tags = gm->build_active_skill_tags();
        gm->battle().game_speed = 5;
        gm->run().party_array = party;
        gm->run().game_active = true;
        BattleSession::set_up_autoplay(*gm);
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        ASSERT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        battle = dynamic_cast<BattleScene*>(harness->get_scene());
        ASSERT_NE(battle, nullptr);
        watch();
    }

    // Listens where the effects happen and checks each on screen as it happens.
    void watch() {
        CharacterManager* d = battle->director();
        auto* stage = child_of<BattleStage>(battle);
        ASSERT_NE(stage, nullptr);
        auto* items = child_of<ItemManager>(battle);
        ASSERT_NE(items, nullptr);
        d->potion_healed.connect([this, stage](Character* hero) {
            bool number = false;
            for (engine::Node* n : stage->texts()->get_children())
                if (auto* t = dynamic_cast<FloatingText*>(n); t != nullptr && t->is_showing() &&
                                                              t->label() == FloatingText::Label::HEAL &&
                                                              t->shown_text().rfind('+', 0) == 0)
                    number = true;
            if (number && has_log_line(*hero, CombatLogBuffer::HEAL_RECEIVED, "Potion"))
                ++seen.potion_heals_with_number_and_log;
        });
        d->hero_hired.connect([this](Hero*) { ++seen.heroes_hired; });
        d->spell_cast.connect([this](const MagicResource* spell) {
            auto* panel = dynamic_cast<MagicPanel*>(battle->spell_panel());
            if (panel == nullptr || spell == nullptr) return;
            for (const engine::Ref<MagicResource>& s : panel->current_magics)
                if (s.get() == spell) ++seen.spells_cast_from_panel;
        });
        stage->loot()->loot_dropped.connect([this](int64_t kind) {
            if (kind == LootManagerInterface::ITEM) ++seen.items_found;
        });
        bar_items = static_cast<int64_t>(items->current_items.size());
        stage->loot()->loot_collected.connect([this, items](int64_t kind) {
            if (kind != LootManagerInterface::ITEM) return;
            const auto held = static_cast<int64_t>(items->current_items.size());
            if (held > bar_items) ++seen.items_collected_into_bar;
            bar_items = held;
        });
        child_of<DiceHolder>(battle)->unit_struck.connect([this](Character* unit) {
            if (unit != nullptr && unit->is_mob()) ++seen.dice_strikes;
        });
    }

    // One frame, with what is on screen now looked at.
    void look() {
        CharacterManager* d = battle->director();
        auto icon_shown = [](const Character& unit, std::string_view status) {
            auto* row = dynamic_cast<StatusManager*>(unit.visuals().status_row());
            if (row == nullptr || !row->is_visible_in_tree()) return false;
            for (StatusIcon* icon : row->current_effects)
                if (icon->tag == status && icon->is_visible())
                    return !row->using_multi_tag || row->negative_effects > 0;
            return false;
        };
        for (Mob* m : d->mobs())
            if (m->active && m->status_tags.has(StringName(keys::status::POISON)) &&
                icon_shown(*m, keys::status::POISON))
                seen.poison_icon_over_unit = true;
        for (Hero* h : d->heroes())
            if (h->active && h->status_tags.has(StringName(keys::status::POISON)) &&
                icon_shown(*h, keys::status::POISON))
                seen.poison_icon_over_unit = true;
        const DifficultyReadout* readout = battle->difficulty()->readout();
        if (readout->opacity() > 0.5f && readout->caption_label()->is_visible() &&
            !readout->caption_label()->get_text().empty())
            seen.wave_caption = true;
    }

    // The battle's logic steps without drawing; every five seconds a hero is wounded, so the potions
    // that fall find someone to heal.
    void play_until(const std::function<bool()>& done, int64_t max_frames) {
        for (int64_t frame = 1; frame <= max_frames && !done(); ++frame) {
            if (frame % 300 == 0)
                for (Hero* h : battle->director()->heroes())
                    if (h->active && h->current_health > 0.6 * h->max_health) {
                        h->change_health(0.5 * h->max_health);
                        break;
                    }
            harness->tree().step(harness->get_step());
            look();
        }
    }

    // Opens a living hero's sheet, as the HUD does for a hero pressed on the field, and closes it.
    void open_a_sheet() {
        HUD* hud = services->run_hud();
        ASSERT_NE(hud, nullptr);
        Hero* hero = nullptr;
        for (Hero* h : battle->director()->heroes())
            if (h->active) hero = h;
        ASSERT_NE(hero, nullptr);
        hud->show_character_sheet(hero);
        harness->advance_frames(2);
        ASSERT_NE(hud->current_sheet(), nullptr);
        hud->esc_pressed();
        harness->advance_frames(2);
    }

    // Opens the party's roster from the HUD's Roster button, as a player presses it, and closes it
    // with Escape.
    void open_the_roster() {
        HUD* hud = services->run_hud();
        ASSERT_NE(hud, nullptr);
        // A sheet just closed slides away first (on the game's clock, slower in a slow motion).
        for (int i = 0; i < 10 && harness->tree().get_root()->find_child("CharacterSheet", true) != nullptr;
             ++i)
            harness->advance_seconds(0.5);
        ASSERT_EQ(harness->tree().get_root()->find_child("CharacterSheet", true), nullptr);
        const engine::Rect2 r = hud->roster_button()->get_global_rect();
        harness->click(r.position + r.size / 2.0f);
        harness->advance_seconds(1.0);
        auto* roster =
            dynamic_cast<TavernRoster*>(harness->tree().get_root()->find_child("TavernRoster", true));
        ASSERT_NE(roster, nullptr);
        EXPECT_TRUE(roster->is_visible_in_tree());
        EXPECT_EQ(roster->get_position(), roster->final_pos) << "the roster slid in";
        harness->press_action(StringName("escape"));
        harness->advance_seconds(1.0);
        EXPECT_FALSE(hud->showing_tavern);
    }

    // Leaves the run through the statistics screen, as the HUD does, and presses its Continue.
    void leave_through_statistics() {
        HUD* hud = services->run_hud();
        ASSERT_NE(hud, nullptr);
        hud->show_stats();
        harness->advance_seconds(2.5);
        StatsScreen* screen = harness->find_as<StatsScreen>("StatsScreen");
        ASSERT_NE(screen, nullptr);
        const engine::Rect2 r = screen->parts().continue_button->get_global_rect();
        harness->click(r.position + r.size / 2.0f);
        harness->advance_seconds(1.5);
        EXPECT_NE(harness->find_name("StandInMenu"), nullptr) << "Continue leads to the main menu";
    }

    // Autoplay saves for a spellbook and items drop by chance, so how soon the first spell and the first
    // item come depends on the run: the battle plays on past wave 24 until both have come.
    bool rarer_features_seen() const {
        return seen.spells_cast_from_panel > 0 && seen.items_found > 0 && seen.items_collected_into_bar > 0;
    }

    void expect_every_feature_seen(const char* run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(seen.poison_icon_over_unit);
        EXPECT_TRUE(seen.wave_caption);
        EXPECT_GT(seen.potion_heals_with_number_and_log, 0);
        EXPECT_GT(seen.items_found, 0);
        EXPECT_GT(seen.items_collected_into_bar, 0);
        EXPECT_GT(seen.spells_cast_from_panel, 0);
        EXPECT_GT(seen.heroes_hired, 0);
        EXPECT_GT(seen.dice_strikes, 0);
        const BattleCensus::Counts& c = services->census()->counts();
        EXPECT_GT(c.poison_icons, 0);
        EXPECT_GT(c.status_icons, c.poison_icons);
        EXPECT_GT(c.wave_captions, 0);
        EXPECT_GE(c.potion_heals, seen.potion_heals_with_number_and_log);
        EXPECT_EQ(c.items_dropped, seen.items_found);
        EXPECT_EQ(c.items_collected, seen.items_found) << "autoplay collects every item as it lands";
        EXPECT_EQ(c.spells_cast, seen.spells_cast_from_panel);
        EXPECT_EQ(c.heroes_hired, seen.heroes_hired);
        EXPECT_EQ(c.dice_hits, seen.dice_strikes);
        EXPECT_GT(c.achievements_unlocked, 0) << "a fresh profile's first battle meets its first feats";
        EXPECT_EQ(c.sheets_opened, 1);
        EXPECT_EQ(c.rosters_opened, 1);
        EXPECT_EQ(c.statistics_shown, 1);
        EXPECT_EQ(c.statistics_continued, 1);
        EXPECT_EQ(BattleCensus::failed_connections(), 0) << ConnectionFaults::describe();
    }

    Seen seen;
    int64_t bar_items = 0;
};

TEST_F(BattleCensusGame, AnAutoplayBattleShowsEveryFeature) {
    start(GameManager::BATTLE, false);
    CharacterManager* d = battle->director();
    play_until([&] { return d->current_wave() >= 24 && rarer_features_seen(); }, 60 * 60 * 40);
    ASSERT_GE(d->current_wave(), 24);
    open_a_sheet();
    open_the_roster();
    leave_through_statistics();
    expect_every_feature_seen("battle");
}

TEST_F(BattleCensusGame, AnAutoplayEndlessRunShowsEveryFeature) {
    start(GameManager::ENDLESS, false);
    CharacterManager* d = battle->director();
    play_until([&] { return d->current_wave() >= 24 && rarer_features_seen(); }, 60 * 60 * 40);
    ASSERT_GE(d->current_wave(), 24);
    open_a_sheet();
    open_the_roster();
    leave_through_statistics();
    expect_every_feature_seen("endless");
}

TEST_F(BattleCensusGame, AnAutoplayDailyRunShowsEveryFeature) {
    start(GameManager::ENDLESS, true);
    CharacterManager* d = battle->director();
    play_until([&] { return d->current_wave() >= 24 && rarer_features_seen(); }, 60 * 60 * 40);
    ASSERT_GE(d->current_wave(), 24);
    open_a_sheet();
    open_the_roster();
    leave_through_statistics();
    expect_every_feature_seen("daily");
}

} // namespace
} // namespace game
