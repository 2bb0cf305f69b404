/*
 * Plays an adventure by itself, without a window, and reports each step of the route as a JSON
 * line. AdventureSession owns the scene tree and the services; step_frame() advances one fixed
 * tick, then hands the current scene to the matching drive_ method, which calls the screen's own
 * button handlers. A choice on the route opens a step record, the statistics screen adds the
 * battle's result, and finish_step() closes it when the next route screen or the main menu shows.
 * run_adventure_command() turns the command line into options and calls start() before run().
 */
#include "adventure_cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "engine/app/command_line.h"
#include "engine/audio/audio_server.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/string_name.h"
#include "engine/io/json.h"
#include "engine/random/global_rng.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "interfaces/battle_results_interface.h"
#include "resources/difficulty_names.h"
#include "resources/hero_gen.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "run_profile.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/build_button.h"
#include "scenes/objects/display_building.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/objects/skill_choice.h"
#include "scenes/objects/traverse_option.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern.h"
#include "scenes/screens/traverse_screen.h"
#include "services/adventure_manager.h"
#include "services/fade_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// Frames a screen is left to settle before autoplay acts on it again.
constexpr int64_t SETTLE_FRAMES = 20;

// Keeps autoplay to what a player could press: not a missing button, nor a disabled one, nor one
// hidden along with a parent.
bool ready(const engine::BaseButton* button) {
    return button != nullptr && button->is_visible_in_tree() && !button->is_disabled();
}

// The first statistics screen under a node.
StatsScreen* statistics_under(engine::Node* scene) {
    // There may be no current scene, so null is let through. The search covers direct children and
    // goes no deeper.
    if (scene == nullptr) return nullptr;
    for (engine::Node* child : scene->get_children())
        if (auto* results = dynamic_cast<BattleResults*>(child))
            if (StatsScreen* s = results->screen()) return s;
    return nullptr;
}

// The director of the battle shown as the current scene, or null.
const CharacterManager* director_of(engine::Node* scene) {
    auto* battle = dynamic_cast<BattleScene*>(scene);
    return battle != nullptr ? battle->director() : nullptr;
}

} // namespace

// The order matters: the tree is given the registry and the services are given the tree, so each
// must exist before its user. The seeded random scope opens before all of them.
AdventureSession::AdventureSession(Options options) : options_(std::move(options)) {
    cosmetic_ = std::make_unique<engine::ScopedGlobalRng>(options_.seed);
    registry_ = std::make_unique<engine::SceneRegistry>();
    GameServices::register_scenes(*registry_);
    tree_ = std::make_unique<engine::SceneTree>();
    tree_->set_scene_registry(registry_.get());
    GameServices::Options service_options;
    service_options.seed = options_.seed;
    service_options.store_backend = options_.store_backend;
    services_ = std::make_unique<GameServices>(*tree_, service_options);
    // One frame runs before start() asks for the managers. It is not counted in frames_ or
    // seconds_.
    tree_->step(1.0 / 60.0);
}

// The tree goes first, while the registry it points at and the services still exist. The deferred
// queue is global and outlives the session, so it is emptied once tree and services are gone;
// calls left in it could reach destroyed objects.
AdventureSession::~AdventureSession() {
    tree_.reset();
    services_.reset();
    engine::DeferredQueue::global().clear();
    registry_.reset();
    cosmetic_.reset();
}

GameManager* AdventureSession::game_manager() const {
    return services_->game_manager();
}

AdventureManager* AdventureSession::adventure() const {
    return services_->adventure_manager();
}

// Checks everything before it touches the game, so on false nothing has been changed and error
// says why. On true the party screen is still behind a fade, and run() or step_frame() must follow
// to reach it.
bool AdventureSession::start(std::string& error) {
    GameManager* gm = game_manager();
    if (gm == nullptr || adventure() == nullptr) {
        error = "the game's services did not start";
        return false;
    }
    // Index 0 is refused as well as one past the table, because drive_battle() takes 1 from the
    // index before passing it on.
    if (options_.speed_index < 1 ||
        options_.speed_index >= static_cast<int64_t>(GameManager::GAME_SPEEDS.size())) {
        error = "bad speed index " + std::to_string(options_.speed_index) + " (1 to 5)";
        return false;
    }
    adventure()->wave_limit = options_.wave_limit;
    // A player who has seen every lesson, at the party screen as the main menu leaves it.
    for (const Variant& lesson : gm->progress().tutorial.keys())
        gm->progress().tutorial.set(lesson, true);
    gm->session().game_opened = true;
    gm->restart_game();
    services_->fade_manager()->fade_to_scene(PartyScreen::PATH);
    return true;
}

// The run ends inside step_frame(), by a win, a loss or max_seconds of game time; the time limit
// is what stops a run stuck on some screen.
void AdventureSession::run() {
    while (!is_over())
        step_frame();
}

// Order within a frame: the game ticks, the counters move, on_frame is told, and then autoplay
// acts on the scene the tick left current.
void AdventureSession::step_frame() {
    // A rate of 0 counts as 1 frame a second and so cannot divide by zero. Time here is game time:
    // 60 frames at a rate of 60 make one second, however fast they are computed.
    tree_->step(1.0 / std::max(options_.fixed_fps, 1));
    ++frames_;
    seconds_ += 1.0 / std::max(options_.fixed_fps, 1);
    // The callback gets the session itself, so the end is checked again after it.
    if (on_frame) on_frame(*this);
    if (is_over()) return;
    if (seconds_ >= options_.max_seconds) {
        outcome_ = "time_limit";
        return;
    }
    // Nothing is pressed during a fade, when the current scene may be about to be replaced.
    if (services_->fade_manager()->is_fading()) return;
    engine::Node* scene = tree_->get_current_scene();
    if (dynamic_cast<PartyScreen*>(scene) != nullptr) {
        drive_party_screen();
    } else if (auto* route = dynamic_cast<TraverseScreen*>(scene)) {
        drive_route_screen(*route);
    } else if (dynamic_cast<BattleScene*>(scene) != nullptr) {
        drive_battle();
        drive_statistics();
    } else if (dynamic_cast<MainMenu*>(scene) != nullptr && started_) {
        // The run has ended: the final battle won, or the party lost.
        finish_step();
        // A win needs both marks on the last step, so a failed final battle and a lost ordinary
        // one both give "lost".
        bool won = false;
        if (!steps_.empty()) {
            const Dictionary last = steps_.back().record;
            won = last.get(StringName("final_battle"), false).as_bool() &&
                  last.get(StringName("success"), false).as_bool();
        }
        outcome_ = won ? "won" : "lost";
    }
}

// Works over several frames: one turns the adventure toggle on and returns, a later one finds the
// start button ready and starts the run. started_ prevents a second start while this screen is
// still current, and lets step_frame() read a later main menu as the end of the run.
void AdventureSession::drive_party_screen() {
    if (started_) return;
    auto* party = dynamic_cast<PartyScreen*>(tree_->get_current_scene());
    if (party == nullptr || frames_ < SETTLE_FRAMES || !ready(party->parts().adventure_toggle)) return;
    if (!party->parts().adventure_toggle->is_pressed()) {
        party->parts().adventure_toggle->set_pressed(true);
        return;
    }
    if (!ready(party->parts().start_button)) return;
    started_ = true;
    party->_on_start_button_pressed();
    // The battles play by themselves: autoplay buys, casts and combines.
    GameManager* gm = game_manager();
    // A level above 0 has each hero made anew at that level with the same class. One that comes
    // back empty is dropped, so the party can end up smaller.
    if (options_.party_level > 0.0) {
        Array stronger;
        for (const Variant& hero : gm->run().party_array) {
            const std::string cls =
                hero.as_dictionary().get(StringName(keys::HERO_CLASS), std::string()).as_string();
            Dictionary made =
                gm->heroes().create_hero(options_.party_level, false, gm->get_char_resource(cls));
            if (!made.is_empty()) stronger.push_back(made);
        }
        // Replaced after the loop, which is still walking the old array.
        gm->run().party_array = stronger;
    }
    gm->run().idle_mode = true;
    for (std::string_view key :
         {keys::autoplay::AUTO_HERO, keys::autoplay::AUTO_ITEM, keys::autoplay::AUTO_IDOL,
          keys::autoplay::AUTO_ASCEND, keys::autoplay::AUTO_MAGIC, keys::autoplay::AUTO_BOMB})
        gm->setup().autoplay_settings.set(StringName(key), true);
}

// Takes the first thing that applies and mostly returns after it: intro, reward screen, final
// step, hiring, refresh. Building and picking a card come last and can share a visit. Hiring must
// come before the card, since the pick leads away to the battle.
void AdventureSession::drive_route_screen(TraverseScreen& screen) {
    GameManager* gm = game_manager();
    AdventureManager* adv = adventure();
    if (screen.intro_running) {
        screen._on_intro_clicked();
        return;
    }
    if (engine::Node* reward = screen.reward_screen()) {
        drive_reward_screen(*reward);
        return;
    }
    // A press on frame 100 holds the next one back until frame 120.
    if (!screen.step_shown || screen.busy || frames_ - last_pick_frame_ < SETTLE_FRAMES) return;
    // A new route screen showing its step finishes the step before it.
    if (picked_ && picked_on_.get() != &screen) finish_step();
    // The pick on this screen is already made; another would open a second step for the same
    // battle.
    if (picked_on_.get() == &screen && picked_) return;
    if (screen.current_battle >= TraverseScreen::FINAL_STEP) {
        if (!ready(screen.parts().boss_button)) return;
        last_pick_frame_ = frames_;
        // The loop is taken once at most: looped_ stays set, so the next time the final step is
        // reached the boss is fought.
        if (options_.loop_once && !looped_) {
            looped_ = true;
            steps_.push_back(
                {Dictionary{{StringName("step"), screen.current_battle}, {StringName("loop"), true}}, false});
            screen._on_loop_button_pressed();
            // The loop stays on this screen: its step ends at once.
            finish_step();
            return;
        }
        Dictionary record;
        record.set(StringName("step"), screen.current_battle);
        record.set(StringName("final_battle"), true);
        record.set(StringName("map_id"), TraverseScreen::FINAL_MAP);
        record.set(StringName("difficulty"), screen.boss_difficulty);
        record.set(StringName("difficulty_name"), DifficultyNames::name_of(screen.boss_difficulty).name);
        steps_.push_back({record, false});
        // The step is stored and the screen marked before the press, so the handler runs with the
        // step already open. A weak reference is enough, as the screen is needed only to tell it
        // from the next one.
        picked_on_ = engine::WeakRef<engine::Node>(&screen);
        picked_ = true;
        screen._on_boss_button_pressed();
        ++battles_;
        return;
    }
    // Hire in the tavern while the coins and the party's places allow, the cheapest hero first.
    if (HUD* hud = services_->run_hud()) {
        if (auto* tavern = dynamic_cast<Tavern*>(hud->tavern())) {
            // A card must be strictly cheaper to replace the choice, so the first of equals wins.
            // One hero is hired per visit, and the next waits out the settle time.
            PurchaseButton* cheapest = nullptr;
            for (PurchaseButton* card : tavern->buttons)
                if (card != nullptr && !card->hired && !card->went_away && card->can_purchase() &&
                    (cheapest == nullptr || card->price < cheapest->price))
                    cheapest = card;
            if (cheapest != nullptr) {
                last_pick_frame_ = frames_;
                cheapest->purchase();
                return;
            }
            // Nothing left to hire that the coins pay for: a free refresh brings new heroes, while
            // the party has room and the coins would pay for the cheapest of the last offer.
            int64_t lowest = -1;
            // Hired and departed cards count too, as the comparison is with the whole last offer.
            // If no card is seen, lowest stays -1 and rules the refresh out.
            for (PurchaseButton* card : tavern->buttons)
                if (card != nullptr && (lowest < 0 || card->price < lowest)) lowest = card->price;
            if (tavern->free_refreshes > 0 && tavern->refresh_button != nullptr &&
                !tavern->refresh_button->is_disabled() && gm->check_resource("supply_current", 1) &&
                lowest >= 0 && gm->resources().coins >= lowest) {
                last_pick_frame_ = frames_;
                tavern->_on_refresh_button_pressed();
                return;
            }
        }
    }
    // Build the first building the coins, wood and ore pay for, in the first empty slot.
    if (options_.build) {
        DisplayBuilding* empty = nullptr;
        for (DisplayBuilding* slot : screen.parts().current_buildings)
            if (slot->building_level == 0 && empty == nullptr) empty = slot;
        if (empty != nullptr) {
            for (BuildButton* button : screen.parts().build_buttons) {
                if (button->locked || button->is_disabled() || !button->target_resource) continue;
                // Only with coins to spare: heroes come first.
                bool affordable = gm->resources().coins >= 2 * button->target_resource->cost_of("coins");
                // Coins must cover the price twice, so a building of 50 coins waits for 100. This
                // loop then checks each listed resource at its plain cost.
                for (int64_t i = 0; i < button->target_resource->building_cost.size(); ++i) {
                    const std::string res = button->target_resource->building_cost.key_at(i).as_string();
                    if (!gm->check_resource(res, button->target_resource->cost_of(res))) affordable = false;
                }
                if (!affordable) continue;
                // The slot is selected first, because build_requested() is given just the button.
                // One building is placed per visit, and the code then goes on to the cards.
                screen.select_building(empty);
                screen.build_requested(button);
                screen.close_construction_menu();
                break;
            }
        }
    }
    // The easiest card: the lowest difficulty, then the gentlest map (the first of equals).
    TraverseOption* choice = nullptr;
    // Difficulty 2 on map 7 gives 207 and beats difficulty 3 on map 1 with 301. Difficulty decides
    // first only while map ids stay below 100.
    auto hardness = [](const TraverseOption* card) {
        return card->difficulty * 100 + (card->map_resource ? card->map_resource->map_id : 0);
    };
    for (TraverseOption* card : screen.current_buttons)
        if (card->active && !card->overrun && (choice == nullptr || hardness(card) < hardness(choice)))
            choice = card;
    // Without an open card nothing is recorded and last_pick_frame_ stays as it was, so the next
    // frame looks again.
    if (choice == nullptr) return;
    last_pick_frame_ = frames_;
    // Filled before traverse_selected() runs, while the card still holds the offer. A card without
    // a map is recorded with map id -1 and an empty name.
    Dictionary record;
    record.set(StringName("step"), screen.current_battle);
    record.set(StringName("final_battle"), false);
    record.set(StringName("map_id"), choice->map_resource ? choice->map_resource->map_id : int64_t{-1});
    record.set(StringName("map_name"), choice->map_resource ? choice->map_resource->map_name : std::string());
    record.set(StringName("difficulty"), choice->difficulty);
    record.set(StringName("difficulty_name"), choice->saved_diff);
    record.set(StringName("waves"), choice->waves);
    record.set(StringName("mods"), choice->mod_tags.duplicate(true));
    Array rewards;
    for (const auto& r : choice->rolled_rewards)
        rewards.push_back(
            Dictionary{{StringName("reward"), r.reward->reward_tag}, {StringName("amount"), r.amount}});
    record.set(StringName("rewards"), rewards);
    record.set(StringName("supply_up"), choice->supply_up);
    steps_.push_back({record, false});
    (void)adv;
    picked_on_ = engine::WeakRef<engine::Node>(&screen);
    picked_ = true;
    choice->traverse_selected();
    // Counts battles entered, not finished, so one cut off by the time limit is included.
    ++battles_;
}

// Takes the first offer on the page showing, one press per settle time; pages other than hero,
// item and skill just get continue. last_pick_frame_ is shared with the route screen, so that
// waits after a reward as well.
void AdventureSession::drive_reward_screen(engine::Node& node) {
    auto* screen = dynamic_cast<AfterBattleScreen*>(&node);
    if (screen == nullptr || screen->parts().continue_button->is_disabled() || screen->pick_in_progress ||
        screen->is_rerolling || frames_ - last_pick_frame_ < SETTLE_FRAMES)
        return;
    last_pick_frame_ = frames_;
    switch (screen->current_screen) {
        case AfterBattleScreen::HERO:
            // With no room in the party, offered heroes are passed over and the page is skipped
            // below.
            if (screen->room_for_hero() && !screen->hero_buttons.empty()) {
                screen->hero_buttons.front()->purchase();
                return;
            }
            break;
        case AfterBattleScreen::ITEM:
            if (!screen->item_buttons.empty()) {
                screen->item_buttons.front()->purchase();
                return;
            }
            break;
        case AfterBattleScreen::SKILL:
            if (!screen->skill_buttons.empty()) {
                screen->skill_buttons.front()->_on_button_pressed();
                return;
            }
            break;
        default:
            screen->_on_loot_continue_button_pressed();
            return;
    }
    // Nothing to take: the pick is skipped (two presses).
    screen->_on_loot_continue_button_pressed();
    screen->_on_loot_continue_button_pressed();
}

// Keeps only the speed right; the fighting is left to the autoplay settings switched on at the
// start. It runs on every battle frame, so a speed changed along the way is put back.
void AdventureSession::drive_battle() {
    const CharacterManager* director = director_of(tree_->get_current_scene());
    GameManager* gm = game_manager();
    HUD* hud = services_->run_hud();
    if (director == nullptr || hud == nullptr || !director->map_started || director->end_flow().battle_over())
        return;
    // A speed of 0 is left alone, so a battle standing still is not set going from here. The
    // handler is passed one less than the index: 3 is sent as 2.
    if (gm->battle().game_speed > 0 && gm->battle().game_speed != options_.speed_index)
        hud->on_game_speed_pressed(options_.speed_index - 1);
}

// Reads everything before it presses continue: the result goes into the open step and the totals
// into final_totals_, because the run may be reset once this screen is left.
void AdventureSession::drive_statistics() {
    StatsScreen* stats = statistics_under(tree_->get_current_scene());
    if (stats == nullptr || !ready(stats->parts().continue_button)) return;
    // Three times the usual wait, 60 frames, counted from the last press on any screen.
    if (frames_ - last_pick_frame_ < SETTLE_FRAMES * 3) return;
    const CharacterManager* director = director_of(tree_->get_current_scene());
    if (!steps_.empty() && director != nullptr) {
        Dictionary& record = steps_.back().record;
        const Dictionary& s = director->battle_stats;
        record.set(StringName("success"), s.get(StringName("success"), false).as_bool());
        record.set(StringName("wave_reached"), s.get(StringName("wave_reached"), int64_t{0}));
        record.set(StringName("kills"), s.get(StringName("kills"), int64_t{0}));
        record.set(StringName("heroes_lost"), s.get(StringName("heroes_lost"), int64_t{0}));
    }
    // Overwritten at each statistics screen, so the last one stands; summary_json() prefers this
    // copy to the live run.
    final_totals_ = adventure()->run.adventure_stats.duplicate(true);
    // A lost battle or the final one ends the run: its step ends with what the run held then.
    if (!steps_.empty() && director != nullptr &&
        (game_manager()->run().final_battle ||
         !director->battle_stats.get(StringName("success"), false).as_bool()))
        steps_.back().record.set(StringName("after"), step_outcome());
    last_pick_frame_ = frames_;
    stats->_on_continue_pressed();
}

// Takes what the run holds at the moment of the call, so the caller's timing decides what a step
// reports. Skills are copied deep, so the record does not follow later changes.
Dictionary AdventureSession::step_outcome() const {
    const GameManager* gm = game_manager();
    const AdventureManager* adv = adventure();
    Dictionary d;
    d.set(StringName("coins"), gm->resources().coins);
    d.set(StringName("wood"), gm->resources().wood);
    d.set(StringName("ore"), gm->resources().ore);
    d.set(StringName("party"), gm->run().party_array.size());
    d.set(StringName("supply"), gm->resources().supply_current);
    d.set(StringName("supply_max"), gm->resources().supply_max);
    d.set(StringName("items"), static_cast<int64_t>(adv->run.item_array.size()));
    d.set(StringName("skills"), adv->run.adventure_skills.duplicate(true));
    d.set(StringName("blueprints"), static_cast<int64_t>(adv->run.current_blueprints.size()));
    int64_t buildings = 0;
    for (int64_t i = 0; i < adv->run.current_buildings.size(); ++i) {
        const Variant slot = adv->run.current_buildings.value_at(i);
        // The list can hold slots with nothing built, so a slot counts only with a level above 0.
        if (slot.is_dictionary() && slot.as_dictionary().get(StringName("level"), int64_t{0}).as_int() > 0)
            ++buildings;
    }
    d.set(StringName("buildings"), buildings);
    d.set(StringName("free_refreshes"), adv->run.free_refreshes);
    d.set(StringName("adventure_difficulty"), adv->run.adventure_difficulty);
    // Kept to three decimals: 1.23456 is written as 1.235.
    d.set(StringName("difficulty_mod"), std::round(gm->run().difficulty_mod * 1000.0) / 1000.0);
    return d;
}

// Closes the last step and reports it once; on a step already complete, a further call just clears
// picked_.
void AdventureSession::finish_step() {
    picked_ = false;
    if (steps_.empty() || steps_.back().complete) return;
    Step& step = steps_.back();
    // An "after" already present was taken by drive_statistics() as the run ended, and the values
    // of now must not replace it.
    if (!step.record.has(StringName("after"))) step.record.set(StringName("after"), step_outcome());
    step.complete = true;
    if (on_step) on_step(engine::JSON::stringify(step.record));
}

// Open steps are left out, so a battle cut off by the time limit has no line.
std::vector<std::string> AdventureSession::step_lines() const {
    std::vector<std::string> out;
    for (const Step& s : steps_)
        if (s.complete) out.push_back(engine::JSON::stringify(s.record));
    return out;
}

// Steps and battles can differ: a loop adds a closed step without a battle, and an unfinished
// battle counts without a closed step.
std::string AdventureSession::summary_json() const {
    const AdventureManager* adv = adventure();
    Dictionary out;
    out.set(StringName("outcome"), outcome_);
    out.set(StringName("battles"), battles_);
    out.set(StringName("steps"), static_cast<int64_t>(step_lines().size()));
    // The totals as the last statistics screen showed them (the run is reset once it is over).
    Dictionary totals = final_totals_.is_empty() && adv != nullptr ? adv->run.adventure_stats.duplicate(true)
                                                                   : final_totals_.duplicate(true);
    // The route's history is in the step lines; the summary keeps the totals.
    totals.erase(StringName("map_history"));
    // Boiled down to a name and a kill count, which are worked out before the entry is erased.
    if (totals.has(StringName("mvp_data"))) {
        const Dictionary mvp = StatsScreen::adventure_mvp(totals.get(StringName("mvp_data")).as_dictionary());
        totals.erase(StringName("mvp_data"));
        totals.set(StringName("mvp"), mvp.get(StringName(keys::HERO_NAME), std::string()));
        totals.set(StringName("mvp_kills"), mvp.get(StringName("kills"), int64_t{0}));
    }
    out.set(StringName("totals"), totals);
    out.set(StringName("seconds"), std::round(seconds_ * 10.0) / 10.0);
    out.set(StringName("frames"), frames_);
    return engine::JSON::stringify(out);
}

// --- the command line --------------------------------------------------------------------------------

int run_adventure_command(const engine::CommandLine& cl) {
    // Options not given keep their defaults, save the seed, which becomes 1, and the store, which
    // becomes "local".
    AdventureSession::Options options;
    options.seed = cl.seed.value_or(1);
    if (cl.fixed_fps > 0) options.fixed_fps = cl.fixed_fps;
    options.store_backend = cl.store.empty() ? "local" : cl.store;
    if (cl.seconds) options.max_seconds = *cl.seconds;
    if (!cl.speed.empty()) {
        char* end = nullptr;
        // strtoll() tells of overflow only through errno, so it is cleared first. Text without
        // digits and text after the number, as in "3x", are refused too; the range is left to
        // start().
        errno = 0;
        const long long v = std::strtoll(cl.speed.c_str(), &end, 10);
        if (errno != 0 || end == cl.speed.c_str() || *end != '\0') {
            std::fprintf(stderr, "rowguard: bad speed index '%s' for --speed (1 to 5)\n", cl.speed.c_str());
            return AdventureSession::EXIT_BAD_INPUT;
        }
        options.speed_index = v;
    }
    if (!cl.autoplay) {
        std::fprintf(stderr, "rowguard: --adventure plays without a window only by --autoplay\n");
        return AdventureSession::EXIT_BAD_INPUT;
    }
    // Declared outside the session's block, so it outlives the session.
    RunProfile user_dir("adventure");
    if (!user_dir.error().empty()) {
        std::fprintf(stderr, "rowguard: %s\n", user_dir.error().c_str());
        return AdventureSession::EXIT_FAILED;
    }
    // Must be set before SDL starts, so that it takes its dummy drivers and needs no display or
    // sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Stdout carries the step lines and the summary alone.
    std::fflush(stdout);
    // The real stdout lives on as out while descriptor 1 is pointed at stderr, so whatever the
    // game prints stays out of the JSON lines. The flush above sends text already buffered to the
    // real stdout first. If dup() fails, out is plain stdout and the two mix.
    const int out_fd = dup(STDOUT_FILENO);
    if (out_fd >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    FILE* out = out_fd >= 0 ? fdopen(out_fd, "w") : stdout;
    // The run's sounds are kept count of by a server that opens no device (and so starts no sound
    // thread for the exit to wait on).
    const engine::AudioServer silent_audio(engine::AudioServer::Options{.silent = true});
    int code = 0;
    {
        // The block ends the session before stdout is put back, so what its teardown prints still
        // goes to stderr.
        AdventureSession session(options);
        std::string error;
        if (!session.start(error)) {
            std::fprintf(stderr, "rowguard: %s\n", error.c_str());
            code = AdventureSession::EXIT_BAD_INPUT;
        } else {
            session.on_step = [out](const std::string& line) {
                std::fprintf(out, "%s\n", line.c_str());
                // Flushed line by line, so a reader on a pipe sees each step as it ends.
                std::fflush(out);
            };
            session.run();
            const std::string summary = session.summary_json();
            std::fprintf(out, "%s\n", summary.c_str());
            std::fprintf(stderr, "adventure over (%s) after %lld battles, %.1f s, %lld frames\n",
                         session.outcome().c_str(), static_cast<long long>(session.battles()),
                         session.seconds(), static_cast<long long>(session.frames()));
        }
    }
    // Buffered text is flushed while descriptor 1 still leads to stderr, and then the real stdout
    // is put back. fclose() also closes out_fd, so it must come after dup2().
    std::fflush(stdout);
    if (out != stdout) {
        std::fflush(out);
        dup2(out_fd, STDOUT_FILENO);
        std::fclose(out);
    }
    return code;
}

} // namespace game
