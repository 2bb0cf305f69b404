// What the battle hands its pieces, seen in whole seeded battles built through the composition root:
// the status icon row of every unit, the wave and tier readout, the pickups answering to the
// director, item finds, the potion's and the bomb's feedback, the dice proxies of mobs and bosses, the
// automatic idol by its name, and the wave reports to the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/battle_session_test_support.h"
#include "common/io_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game_services.h"
#include "resources/combat_log_buffer.h"
#include "resources/item_resource.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/record_loader.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/characters/mob_drops.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/objects/ability_effect.h"
#include "scenes/objects/battle_camera.h"
#include "scenes/objects/char_collider.h"
#include "scenes/objects/consumable_effect.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/difficulty_readout.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/loot_object.h"
#include "scenes/objects/status_icon.h"
#include "scenes/objects/status_manager.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "scenes/screens/hud.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;
using Loot = LootManagerInterface;

// Drives seeded battles frame by frame and checks what the player would see or what another part
// of the battle receives. A test gets its battle from start(), which steps until the map has
// started, or from set_up_only(), which stops before the first frame. It then acts on the
// director, the stage or the game manager and steps frames until the effect is due. director(),
// gm() and the frame helpers read the shared session, so one of the two set-ups has to come first.
// Waits are capped and end silently, so tests assert the awaited state afterwards.
class BattleWiring : public ::testing::Test {
protected:
    // A seeded battle at top speed whose lessons were all seen, stepped until the map has started.
    void start(BattleSession::Options o = {}) {
        // The options come in by value and these two fields are overwritten, so a caller can
        // choose mode, autoplay or a scene hook but not the seed or the speed.
        o.seed = 23;
        o.speed_index = 5;
        session = std::make_unique<BattleSession>(o);
        // Marked between construction and start(), because the tutorial record exists once the
        // session is built and a lesson opening later would slow the units.
        for (const engine::Variant& lesson : session->game_manager()->progress().tutorial.keys())
            session->game_manager()->progress().tutorial.set(lesson, true);
        std::string error;
        ASSERT_TRUE(session->start(error)) << error;
        // 60 * 30 is 1800 frames, thirty seconds at 60 frames a second. The assertion after it
        // tells a start from a wait that ran out.
        frames_until([this] { return director()->map_started; }, 60 * 30);
        ASSERT_TRUE(director()->map_started);
    }
    // The condition is tested before each step, so one that already holds steps no frame. Nothing
    // is returned when max is reached; the caller has to check the condition itself.
    template <class F> void frames_until(F done, int max) {
        for (int i = 0; i < max && !done(); ++i)
            session->step_frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            session->step_frame();
    }
    CharacterManager* director() const { return session->director(); }
    // A seeded battle just set up, not stepped yet: its stage (null when it would not start).
    BattleStage* set_up_only() {
        // Unlike start(), this leaves the speed at its default and the lessons as they are, since
        // its tests look at the stage's first frames and not at the fighting.
        BattleSession::Options o;
        o.seed = 23;
        session = std::make_unique<BattleSession>(o);
        std::string error;
        if (!session->start(error)) {
            // ASSERT_TRUE returns without a value and so cannot stand in a function that returns a
            // pointer. ADD_FAILURE records the error and the null lets the caller stop.
            ADD_FAILURE() << error;
            return nullptr;
        }
        return dynamic_cast<BattleStage*>(director()->services().stage);
    }
    // The director's first child of a kind that is not on its way out.
    template <class T> T* child_of_type() const {
        // A node queued for deletion can still be among the children until it is freed, so it is
        // passed over; otherwise a finished effect would count as present.
        for (engine::Node* child : director()->get_children())
            if (auto* found = dynamic_cast<T*>(child); found != nullptr && !found->is_queued_for_deletion())
                return found;
        return nullptr;
    }
    GameManager* gm() const { return session->game_manager(); }
    // The director's list can hold mobs that are not in play, so the flag decides and not the
    // list's size. Null when no mob is active.
    Mob* first_active_mob() const {
        for (Mob* m : director()->mobs())
            if (m->active) return m;
        return nullptr;
    }
    // Null both when the unit has no row and when its row is of another kind, as dynamic_cast
    // passes a null through.
    static StatusManager* row_of(const Character& unit) {
        return dynamic_cast<StatusManager*>(unit.visuals().status_row());
    }
    // Looks through current_effects alone: an icon playing its expiry has moved to
    // expiring_effects and no longer counts as live.
    static bool icon_live(StatusManager& row, std::string_view tag) {
        for (StatusIcon* icon : row.current_effects)
            if (icon->tag == tag && icon->is_visible()) return true;
        return false;
    }

    // Declared before the session because members are destroyed in reverse order: the directory is
    // still there while the session shuts down.
    TempUserDir dir;
    std::unique_ptr<BattleSession> session;
};

TEST_F(BattleWiring, EveryUnitShowsItsStatusesOverItsHeadAndTheyExpireWhenItsStatusesAreCleared) {
    start();
    frames_until([this] { return first_active_mob() != nullptr; }, 60 * 30);
    Mob* mob = first_active_mob();
    ASSERT_NE(mob, nullptr);
    for (Hero* h : director()->heroes()) {
        ASSERT_NE(row_of(*h), nullptr) << h->hero_name;
        // The row must also be the unit's child under the agreed node name, so both ways of
        // reaching it have to give the same object.
        EXPECT_EQ(h->get_node_or_null(StatusRowInterface::NODE_NAME), row_of(*h));
    }
    StatusManager* row = row_of(*mob);
    ASSERT_NE(row, nullptr);
    // The battle's clocks stand still; the icons' animations run on.
    director()->change_game_speed(0.0);
    // The tag rules put the status on the unit; its icon pops in over the unit.
    mob->add_forced_status(keys::status::POISON, 5);
    // No frame is stepped after the status is forced, so the tag and the visible icon both have to
    // be there when the call returns.
    ASSERT_TRUE(mob->status_tags.has(StringName(keys::status::POISON)));
    EXPECT_TRUE(icon_live(*row, keys::status::POISON));
    EXPECT_TRUE(row->is_visible_in_tree());
    // Screen y grows downwards, so the smaller y is the higher place.
    EXPECT_LT(row->get_global_position().y, mob->get_global_position().y) << "the row stands over the unit";
    // Statuses wiped (a final-boss phase, a pooled mob's return): every icon plays its expiry and goes
    // back to the row's pool.
    mob->clear_statuses();
    // The tags and the live icons go within the call itself, while the expiring list is filled;
    // the frames that follow are for the animations.
    EXPECT_TRUE(mob->status_tags.is_empty());
    EXPECT_TRUE(row->current_effects.empty());
    EXPECT_FALSE(row->expiring_effects.empty());
    frames(120);
    EXPECT_TRUE(row->expiring_effects.empty());
    // Pooled icons equal to the row's whole count means that none was lost or left in use on the
    // way through expiry.
    EXPECT_EQ(row->pooled_effects.size(), static_cast<size_t>(row->get_icon_count()));
}

TEST_F(BattleWiring, TheStageMakesTheFullFieldsStatusIconsOverItsFirstFramesNotWhileItIsSetUp) {
    BattleStage* stage = set_up_only();
    ASSERT_NE(stage, nullptr);
    StatusIconStock* stock = stage->status_icons();
    ASSERT_NE(stock, nullptr);
    EXPECT_LT(stock->made_count(), StatusIconStock::FULL_FIELD_ICONS);
    // The whole-number cast drops any remainder, so the two extra frames cover a last, partly
    // filled batch and leave one to spare.
    frames(static_cast<int>(StatusIconStock::FULL_FIELD_ICONS / StatusIconStock::ICONS_PER_FRAME) + 2);
    EXPECT_EQ(stock->made_count(), StatusIconStock::FULL_FIELD_ICONS);
    EXPECT_FALSE(stage->is_processing()) << "the stage stops its frames once every icon is made";
}

TEST_F(BattleWiring, TheStageMakesTheFullFieldsEffectsOverItsFirstFramesAndOneAskedForFirstShowsItsArt) {
    BattleStage* stage = set_up_only();
    ASSERT_NE(stage, nullptr);
    EffectManager* effects = stage->effects();
    ASSERT_NE(effects, nullptr);
    // Effects made ahead and effects in the pool are counted apart, so the field's total is the
    // sum of both.
    EXPECT_LT(effects->made_ahead_count() + effects->pool_size(), EffectManager::FULL_FIELD_EFFECTS)
        << "the effects are not all made while the battle is set up";
    // An effect asked for before any is made ahead is made then, and plays with its art.
    ASSERT_FALSE(director()->heroes().empty());
    Hero* hero = director()->heroes().front();
    // Read before the call because the request must add exactly one effect to the pool. That one
    // also counts in the total checked at the end, so the stage has one fewer to make ahead.
    const size_t pooled = effects->pool_size();
    stage->spawn_fx(StringName("fireball"), nullptr, hero, 0, 1.0, 0, StringName(), -1, false, -1, false);
    ASSERT_EQ(effects->pool_size(), pooled + 1);
    // The effect is found by its active flag among the manager's children, since spawn_fx is not
    // asked for a pointer here. If several were active, the last would be taken.
    const AbilityEffect* shown = nullptr;
    for (engine::Node* child : effects->get_children())
        if (const auto* fx = dynamic_cast<const AbilityEffect*>(child); fx != nullptr && fx->active)
            shown = fx;
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->is_inside_tree());
    const engine::AnimatedSprite2D* sprite = shown->get_sprite();
    EXPECT_TRUE(sprite->is_visible());
    EXPECT_EQ(sprite->get_animation(), StringName("fireball"));
    ASSERT_TRUE(sprite->get_sprite_frames());
    // An animation's name can be set without any pictures behind it, so the frame count is what
    // proves that the art was loaded.
    EXPECT_GT(sprite->get_sprite_frames()->get_frame_count(StringName("fireball")), 0) << "it has its art";
    frames(static_cast<int>(EffectManager::FULL_FIELD_EFFECTS / EffectManager::EFFECTS_PER_FRAME) + 2);
    EXPECT_EQ(effects->made_ahead_count() + effects->pool_size(), EffectManager::FULL_FIELD_EFFECTS)
        << "the one made at once counts towards the full field's effects";
    EXPECT_FALSE(stage->is_processing()) << "the stage stops its frames once every effect is made";
}

TEST_F(BattleWiring, EveryUnitsRowTakesItsNewIconsFromTheStockMadeWithTheStage) {
    start();
    frames_until([this] { return first_active_mob() != nullptr; }, 60 * 30);
    auto* stage = dynamic_cast<BattleStage*>(director()->services().stage);
    ASSERT_NE(stage, nullptr);
    StatusIconStock* stock = stage->status_icons();
    ASSERT_NE(stock, nullptr);
    // The same object has to be reachable through the director's services, because the counts
    // below are read from the stage's pointer while the units are served through the director.
    ASSERT_EQ(director()->services().status_icons, stock);
    EXPECT_GT(stock->waiting_count(), 0u);
    EXPECT_LE(stock->waiting_count(), StatusIconStock::FULL_FIELD_ICONS);
    director()->change_game_speed(0.0);
    // A mob (handed its services as it was made) and a hero (as it was placed) each show a status
    // with an icon of the stock.
    Mob* mob = first_active_mob();
    ASSERT_NE(mob, nullptr);
    ASSERT_FALSE(director()->heroes().empty());
    Hero* hero = director()->heroes().front();
    // The casts give both pointers one type, which a braced list in a range-for needs.
    for (Character* unit : {static_cast<Character*>(mob), static_cast<Character*>(hero)}) {
        StatusManager* row = row_of(*unit);
        ASSERT_NE(row, nullptr);
        // Statuses picked up in the fight would upset the counts, so the row is emptied first and
        // given 60 frames for its icons to play out.
        row->reset();
        frames(60);
        ASSERT_TRUE(row->current_effects.empty());
        // More statuses than the row has icons: the one it lacks comes from the stock.
        const std::string_view statuses[] = {keys::status::POISON, keys::status::BURN, keys::status::SLOW,
                                             keys::status::MARKED};
        // Four statuses have to use up all the icons the row owns, which the pool check below
        // asserts. A row that starts with more than four icons would need a longer list here.
        for (std::string_view status : statuses)
            unit->add_forced_status(status, 5);
        // Read after the four statuses, as those may already have drawn on the stock. The fifth
        // must then move exactly one icon: with 10 waiting and 4 in the row, the result is 9 and
        // 5.
        const size_t waiting = stock->waiting_count();
        const int64_t icons = row->get_icon_count();
        ASSERT_EQ(row->pooled_effects.size(), 0u) << "every icon the row had is in use";
        unit->add_forced_status(keys::status::WET, 5);
        EXPECT_TRUE(icon_live(*row, keys::status::WET));
        EXPECT_EQ(row->get_icon_count(), icons + 1);
        EXPECT_EQ(stock->waiting_count(), waiting - 1);
    }
}

TEST_F(BattleWiring, TheReadoutShowsTheWavesClearedTheTierAndTheTimeAndTheTiersNumberOnRequest) {
    struct Case {
        int64_t mode;
        const char* caption;
    };
    for (const Case& c :
         {Case{GameManager::BATTLE, "Waves Cleared:"}, Case{GameManager::ENDLESS, "Waves Cleared:"}}) {
        SCOPED_TRACE(c.mode);
        BattleSession::Options o;
        o.mode = c.mode;
        start(o);
        // Waits for a later wave and at least ten seconds so that the labels are compared with
        // values that have moved on from the start. The cap is 18000 frames, five minutes at 60
        // frames a second.
        frames_until(
            [this] { return director()->current_wave() >= 4 && director()->end_flow().time_elapsed() >= 10; },
            60 * 60 * 5);
        DifficultyManager* diff = session->scene()->difficulty();
        DifficultyReadout* readout = diff->readout();
        ASSERT_NE(readout, nullptr);
        EXPECT_GT(readout->opacity(), 0.9f) << "faded in as the battle started";
        EXPECT_EQ(readout->caption_label()->get_text(), c.caption);
        EXPECT_EQ(readout->wave_count_label()->get_text(), std::to_string(diff->wave_number_shown));
        EXPECT_TRUE(readout->wave_count_label()->is_visible());
        EXPECT_EQ(readout->time_label()->get_text(),
                  DifficultyManager::format_time(director()->end_flow().time_elapsed(),
                                                 engine::TranslationServer::singleton()));
        EXPECT_EQ(readout->tier_name_label()->get_text(), diff->tier_label);
        EXPECT_TRUE(readout->marker_visible());
        EXPECT_FALSE(readout->tier_number_label()->is_visible());
        // The player asks for numbers: the tier's number stands in for the marker.
        gm()->settings().set(StringName(keys::setting::NUMERIC_DIFFICULTY), true);
        // Writing the setting does not announce it; the signal does. The checks follow with no
        // frame between, so the readout has to switch inside the emit.
        gm()->settings_changed.emit();
        EXPECT_FALSE(readout->marker_visible());
        EXPECT_TRUE(readout->tier_number_label()->is_visible());
        EXPECT_EQ(readout->tier_number_label()->get_text(), std::to_string(diff->difficulty));
        gm()->settings().set(StringName(keys::setting::NUMERIC_DIFFICULTY), false);
        gm()->settings_changed.emit();
        EXPECT_TRUE(readout->marker_visible());
        // Ends this battle before the next start(). Otherwise make_unique would build the second
        // session while the first was still alive, as the old one goes only on assignment.
        session.reset();
    }
}

TEST_F(BattleWiring, PickedUpPotionsHealTheHeroesWithTheirNumberAndABlueprintWaitsAsAnIdol) {
    start();
    LootManager* loot = scene_child<BattleStage>(*session)->loot();
    // The battle's clocks stand still while the pickups fly and are collected.
    director()->change_game_speed(0.0);
    // These two are what the pickups below work through: the director for the heals and the
    // waiting idol, the HUD for the idol button.
    ASSERT_TRUE(loot->pickup_services().director);
    ASSERT_TRUE(loot->pickup_services().hud);
    Hero* wounded = director()->heroes().front();
    // change_health takes the new health and not a difference, so this leaves the hero at exactly
    // half.
    wounded->change_health(0.5 * wounded->max_health);
    const double before = wounded->current_health;
    // Collected by the player's pointer as it lies on the field: a potion heals a fifth.
    loot->spawn_loot(Loot::HP_UP, 0, engine::Vector2(200, 150), false);
    // A new pickup is added at the end of the field list, so it is fetched at once, before other
    // loot can follow it.
    LootObject* potion = loot->field().back();
    frames(40);
    potion->pick_up();
    frames(2);
    // With a maximum of 200 the hero goes from 100 to 140. The cap at the maximum mirrors a heal
    // that would overshoot, and the tolerance of 1 allows for rounding.
    EXPECT_NEAR(wounded->current_health, std::min(before + 0.2 * wounded->max_health, wounded->max_health),
                1.0);
    bool logged = false;
    for (int32_t i : wounded->combat_log->get_all_indices()) {
        const engine::Dictionary e = wounded->combat_log->read_event(i);
        logged = logged || (e.get(StringName("etype"), -1).as_int() == CombatLogBuffer::HEAL_RECEIVED &&
                            e.get(StringName("reason"), std::string()).as_string() == "Potion");
    }
    EXPECT_TRUE(logged) << "the heal stands in the hero's combat log as the potion's";
    // A draught heals 4 to 12 %.
    wounded->change_health(0.5 * wounded->max_health);
    loot->spawn_loot(Loot::DRAUGHT, 0, engine::Vector2(200, 150), false);
    LootObject* draught = loot->field().back();
    frames(40);
    draught->pick_up();
    frames(2);
    const double share = (wounded->current_health - 0.5 * wounded->max_health) / wounded->max_health;
    EXPECT_GE(share, 0.04 - 1e-6);
    EXPECT_LE(share, 0.12 + 1e-6);
    // A boss's blueprint: the idol waits for the player and the HUD's button is revealed.
    ASSERT_EQ(director()->idols().waiting(), 0);
    loot->spawn_loot(Loot::BOSS_IDOL_BLUEPRINT, 1, engine::Vector2(300, 150), false);
    LootObject* blueprint = loot->field().back();
    frames(40);
    blueprint->pick_up();
    frames(90);
    EXPECT_EQ(director()->idols().waiting(), 1);
    EXPECT_TRUE(session->services().run_hud()->idol_button()->is_visible());
}

TEST_F(BattleWiring, ItemFindsDropTheOrdinaryItemsAndAFoundItemJoinsTheItemBar) {
    start();
    LootManager* loot = scene_child<BattleStage>(*session)->loot();
    // Pins the number of ordinary items: adding one to the loot, or taking one out, means changing
    // this figure.
    ASSERT_EQ(loot->possible_items.size(), 32u);
    const bool edge =
        std::any_of(loot->possible_items.begin(), loot->possible_items.end(),
                    [](const engine::Ref<ItemResource>& i) { return i->item_name == "Executioner's Edge"; });
    EXPECT_TRUE(edge);
    auto* items = scene_child<ItemManager>(*session);
    ASSERT_NE(items, nullptr);
    const size_t held = items->current_items.size();
    int64_t dropped = 0, collected = 0;
    // Both counters look at items alone, so coins or potions dropped by the running battle do not
    // disturb them.
    loot->loot_dropped.connect([&dropped](int64_t kind) { dropped += kind == Loot::ITEM ? 1 : 0; });
    loot->loot_collected.connect([&collected](int64_t kind) { collected += kind == Loot::ITEM ? 1 : 0; });
    // A hero's catch: the item find of the tag rules drops one item at the mob it struck.
    frames_until([this] { return first_active_mob() != nullptr; }, 60 * 30);
    Mob* mob = first_active_mob();
    ASSERT_NE(mob, nullptr);
    MobDrops::drop_item(*mob, 1);
    ASSERT_EQ(dropped, 1);
    // The pointer is kept before the frames are stepped. The battle is not stopped here, so the
    // end of the field list may be another pickup by the time this one is collected.
    LootObject* item = loot->field().back();
    ASSERT_TRUE(item->item_resource);
    frames(40);
    item->pick_up();
    frames(2);
    EXPECT_EQ(collected, 1);
    ASSERT_EQ(items->current_items.size(), held + 1);
    // Compares addresses: the bar must hold the very resource that lay on the field and not an
    // equal copy.
    EXPECT_EQ(items->current_items.back().get(), item->item_resource.get());
}

TEST_F(BattleWiring, APotionPlaysOverTheHeroesAndTheBombHurtsTheMobsWhenItGoesOff) {
    start();
    frames_until([this] { return director()->mobs().size() >= 3; }, 60 * 30);
    // The potion: its animation, full health with the potion's log line, and a lasting shield.
    Hero* hero = director()->heroes().front();
    hero->change_health(0.3 * hero->max_health);
    int heals = 0;
    director()->potion_healed.connect([&heals](Character*) { ++heals; });
    // Slot 0 is the potion and slot 1 the bomb. The run has to own the consumable before it is
    // used.
    gm()->run().owned_consumables[0] = true;
    gm()->use_consumable(0);
    EXPECT_NE(child_of_type<ConsumableEffect>(), nullptr);
    EXPECT_EQ(child_of_type<ConsumableEffect>()->current_mode, ConsumableEffect::POTION);
    EXPECT_DOUBLE_EQ(hero->current_health, hero->max_health);
    // A missing tag reads as 0 and a lasting one as -1, so the default keeps the two apart.
    EXPECT_EQ(hero->status_tags.get(StringName(keys::status::SHIELD), 0).as_int(), -1);
    EXPECT_GE(heals, 1);
    frames(90);
    EXPECT_EQ(child_of_type<ConsumableEffect>(), nullptr) << "the animation removes itself";
    // The bomb falls first: the mobs are untouched until it goes off, then lose three quarters.
    director()->change_game_speed(0.0);
    std::vector<std::pair<Mob*, double>> before;
    for (Mob* m : director()->mobs())
        if (m->active && !m->is_boss) before.emplace_back(m, m->current_health);
    ASSERT_FALSE(before.empty());
    gm()->run().owned_consumables[1] = true;
    gm()->use_consumable(1);
    ConsumableEffect* bomb = child_of_type<ConsumableEffect>();
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->current_mode, ConsumableEffect::BOMB);
    EXPECT_EQ(director()->bombs_detonated(), 0);
    BattleCamera* camera = scene_child<BattleStage>(*session)->camera();
    const double shake_before = camera->trauma;
    // Seconds to the detonation times 60 gives frames. A two-second animation going off halfway
    // would need 60, and the two extra cover the fraction lost in the cast.
    frames(static_cast<int>(ConsumableEffect::BOMB_SEC * ConsumableEffect::DETONATION_SHARE * 60) + 2);
    EXPECT_EQ(director()->bombs_detonated(), 1);
    EXPECT_GT(camera->trauma, shake_before) << "the detonation shakes the screen";
    for (const auto& [m, health] : before) {
        // A mob the bomb killed is out of play, and its health no longer says anything about the
        // damage.
        if (!m->active) continue;
        // With a maximum of 100, a mob at 90 may keep 15 and one at 60 nothing, each with 1
        // allowed for rounding.
        EXPECT_LE(m->current_health, std::max(health - 0.75 * m->max_health, 0.0) + 1.0);
    }
}

TEST_F(BattleWiring, EveryMobAndBossStandsOnTheDiceTableWhileItIsInPlay) {
    start();
    frames_until([this] { return director()->mobs().size() >= 5; }, 60 * 60);
    DiceHolder* dice = scene_child<DiceHolder>(*session);
    ASSERT_NE(dice, nullptr);
    // The proxies share their parent with other nodes, so the cast picks them out and the owner
    // ties each to its unit. The count also shows up a doubled proxy.
    auto proxies_of = [dice](const Character* unit) {
        int n = 0;
        for (engine::Node* child : dice->get_spawn_parent()->get_children())
            if (auto* p = dynamic_cast<CharCollider*>(child); p != nullptr && p->collider_owner.get() == unit)
                ++n;
        return n;
    };
    frames(60);
    for (Mob* m : director()->mobs()) {
        if (!m->active) continue;
        EXPECT_EQ(proxies_of(m), 1) << m->character_class_name;
    }
    for (Hero* h : director()->heroes())
        EXPECT_EQ(proxies_of(h), 0) << "heroes get no proxy";
    // A boss's proxy comes a frame after it spawns.
    director()->spawn_boss();
    ASSERT_FALSE(director()->waves().boss_names().empty());
    // The boss joins the end of the mob list, which the next assertion confirms before its proxies
    // are counted.
    Mob* boss = director()->mobs().back();
    ASSERT_TRUE(boss->is_boss);
    EXPECT_EQ(proxies_of(boss), 0);
    frames(2);
    EXPECT_EQ(proxies_of(boss), 1);
    // A mob that dies takes its proxy with it.
    Mob* leaving = first_active_mob();
    ASSERT_NE(leaving, nullptr);
    // A weak reference turns null when the node is freed, where a plain pointer would be left
    // dangling and could not be tested.
    engine::WeakRef<CharCollider> proxy;
    for (engine::Node* child : dice->get_spawn_parent()->get_children())
        if (auto* p = dynamic_cast<CharCollider*>(child); p != nullptr && p->collider_owner.get() == leaving)
            proxy = p;
    // Without this check the last expectation would also pass if no proxy had been found in the
    // first place.
    ASSERT_NE(proxy.get(), nullptr);
    leaving->change_health(0.0);
    frames(120);
    EXPECT_EQ(proxy.get(), nullptr);
}

TEST_F(BattleWiring, AutomaticIdolsFollowThePriorityListsNamesAndWaveStartsReportToTheStore) {
    NullBattleStore store;
    BattleSession::Options o;
    o.autoplay = true;
    // The hook hands the store to the scene while the battle is being prepared, so reports from
    // the first wave on reach it. They are cleared before each part that counts them.
    o.prepare_scene = [&store](BattleScene& scene) { scene.set_store(&store); };
    start(o);
    CharacterManager* d = director();
    // Three idols on offer, all of them shown; the list names the last of them first.
    d->idols().set_boss_rewards({"resources/items/idols/idol_of_glass", "resources/items/idols/idol_of_ruin",
                                 "resources/items/idols/idol_of_power"});
    const engine::Ref<ItemResource> power =
        session->services().records().load<ItemResource>("resources/items/idols/idol_of_power");
    ASSERT_TRUE(power);
    // The list names the last idol offered first and the first one second, so picking by order of
    // offer would give the wrong item.
    gm()->setup().autoplay_settings.set(StringName(keys::autoplay::IDOL_PRIORITY),
                                        engine::Array{power->item_name, "Idol of Glass"});
    auto* items = scene_child<ItemManager>(*session);
    // The false return goes with an idol that was taken automatically: the item bar already holds
    // it when the call comes back.
    EXPECT_FALSE(d->add_idol());
    ASSERT_FALSE(items->current_items.empty());
    EXPECT_EQ(items->current_items.back()->item_name, power->item_name);
    // The wave after a milestone sets it; every wave counts as one completed.
    auto stat = [&store](std::string_view name) -> const NullBattleStore::Stat* {
        for (const NullBattleStore::Stat& s : store.statistics)
            if (s.name == name) return &s;
        return nullptr;
    };
    store.statistics.clear();
    // Starting a wave moves on from the number set here, so 25 leads into wave 26 and reports 25
    // as beaten.
    d->waves().set_current_wave(25);
    d->waves().start_new_wave();
    ASSERT_NE(stat("beat_wave25"), nullptr);
    // The milestone is a plain value of 1, while the count of completed waves is marked as an
    // aggregate.
    EXPECT_FALSE(stat("beat_wave25")->aggregate);
    EXPECT_EQ(stat("beat_wave25")->value.as_int(), 1);
    ASSERT_NE(stat("normal_waves_completed"), nullptr);
    EXPECT_TRUE(stat("normal_waves_completed")->aggregate);
    EXPECT_EQ(stat("beat_wave50"), nullptr);
    EXPECT_TRUE(store.achievements.empty());
    // From wave 101 every wave start fires the survivor achievement; turbo waves count apart.
    store.statistics.clear();
    gm()->run().turbo_mode = true;
    // Set to 100 so that the start leads into wave 101, the first that fires the achievement.
    d->waves().set_current_wave(100);
    d->waves().start_new_wave();
    EXPECT_NE(stat("beat_wave100"), nullptr);
    EXPECT_NE(stat("turbo_waves_completed"), nullptr);
    EXPECT_EQ(stat("normal_waves_completed"), nullptr);
    EXPECT_NE(std::find(store.achievements.begin(), store.achievements.end(), "survivor"),
              store.achievements.end());
    // An endless run keeps its highest wave.
    store.statistics.clear();
    gm()->run().game_mode = GameManager::ENDLESS;
    d->waves().set_current_wave(40);
    d->waves().start_new_wave();
    ASSERT_NE(stat("highest_endless_wave"), nullptr);
    // The wave being started is the one reported: 40 was set, so 41 is the highest.
    EXPECT_EQ(stat("highest_endless_wave")->value.as_int(), 41);
    EXPECT_FALSE(stat("highest_endless_wave")->aggregate);
}

} // namespace
} // namespace game
