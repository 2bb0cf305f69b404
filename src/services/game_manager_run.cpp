// Run services of the game state: skill tags, achievements, consumables, slow motion, shake, the run
// reset, scene entry and the merge of battle statistics into the adventure totals.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/camera_interface.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "services/game_manager.h"

namespace game {

namespace {

// The sum of two counters: integers stay integers, anything else adds as floats.
engine::Variant add_counter(const engine::Variant& old_value, const engine::Variant& value) {
    // An old value that is not a number counts as 0, so the first battle can start a total.
    // Integers add with saturation: 4 and 3 give the integer 7.
    if (value.is_int()) {
        return GameManager::saturating_add(old_value.is_int() ? old_value.as_int() : 0, value.as_int());
    }
    // A float amount turns the total into a float: 4 and 1.5 give 5.5.
    return (old_value.is_num() ? old_value.as_float() : 0.0) + value.as_float();
}

} // namespace

// --- Cameras -------------------------------------------------------------------------------------

void GameManager::add_camera(ServiceRef<CameraInterface> camera) {
    // Clears out references whose object is gone and any earlier entry of the same camera, so a
    // camera is listed once and adding it again moves it to the end. An empty reference only does
    // the clearing.
    std::erase_if(cameras_, [&camera](const ServiceRef<CameraInterface>& known) {
        return !known || known.refers_to(camera.object());
    });
    if (camera) cameras_.push_back(std::move(camera));
}

CameraInterface* GameManager::current_camera() {
    std::erase_if(cameras_, [](const ServiceRef<CameraInterface>& known) { return !known; });
    // The first listed camera that is in the scene tree wins, so the order of add_camera() calls
    // decides between several. Cameras outside the tree stay listed and can be chosen once they
    // enter it.
    for (const ServiceRef<CameraInterface>& known : cameras_) {
        const auto* node = dynamic_cast<const engine::Node*>(known.object());
        if (node != nullptr && node->is_inside_tree()) return known.get();
    }
    return nullptr;
}

// --- Skill tags ----------------------------------------------------------------------------------

void GameManager::rebuild_skill_tags_from_saved_skills() {
    // During a hold the tags keep their old values; release_profile_writes() makes up for the
    // call.
    if (profile_write_holds_ > 0) {
        skill_tags_rebuild_waiting_ = true;
        return;
    }
    // Tags are always summed from nothing, so running this twice gives the same result. Unlocked
    // skills with the same skill_name add up: 3 levels of 5 give 15, and an infinite level of 2
    // under that name makes 17.
    progress_.skill_tags.clear();
    for (const engine::Variant& id : progress_.unlocked_skills) {
        const engine::Variant* entry = progress_.saved_skill_dict.getptr(id);
        // An unlocked id without a saved entry adds nothing until unlock_skill() or
        // repair_skill_save_from_nodes() stores one.
        if (entry == nullptr || !entry->is_dictionary()) continue;
        const engine::Dictionary skill = entry->as_dictionary();
        const std::string name = skill.get("skill_name", "").as_string();
        if (name.empty()) continue;
        const int64_t levels = skill.get("levels", 1).as_int();
        const int64_t value = skill.get("value_per_level", 0).as_int();
        const engine::Variant key(name);
        progress_.skill_tags.set(
            key, saturating_add(progress_.skill_tags.get(key, 0).as_int(), saturating_mul(levels, value)));
    }
    for (const auto& [key, level] : progress_.infinite_skill_levels) {
        const int64_t amount = level.as_int();
        if (amount <= 0) continue;
        progress_.skill_tags.set(key, saturating_add(progress_.skill_tags.get(key, 0).as_int(), amount));
    }
}

engine::Dictionary GameManager::build_active_skill_tags() const {
    engine::Dictionary active;
    for (const auto& [key, amount] : progress_.skill_tags)
        active.set(key, amount.as_int());
    return active;
}

void GameManager::begin_battle_run(const BattleRun& run) {
    // The run works on its own tag set, so the doubling for a map mod below never reaches
    // skill_tags or the saved profile.
    progress_.active_skill_tags = build_active_skill_tags();
    if (run_.active_map_mods.has(engine::Variant("extra_skilled"))) {
        engine::Dictionary doubled;
        for (const auto& [key, value] : progress_.active_skill_tags)
            doubled.set(key, value.is_int() ? engine::Variant(value.as_int() * 2)
                                            : engine::Variant(value.as_float() * 2.0));
        progress_.active_skill_tags = doubled;
    }
    run_.map_special_type = run.map_special_type;
    // Only BATTLE mode starts from the given base. In other modes the value carries over, so the
    // step additions pile up from battle to battle until restart_game() sets it to 0.
    if (run_.game_mode == BATTLE) run_.difficulty_mod = run.base_difficulty;
    // A daily difficulty of 0 or more replaces the whole value, and the step is ignored; a
    // negative one means there is none.
    if (run.daily_difficulty >= 0) {
        run_.difficulty_mod = static_cast<double>(run.daily_difficulty);
    } else {
        // Steps count from 1 and the table from 0, hence step - 1. Clamping keeps the index inside
        // the table: step 0 uses the first entry, and a step past the end uses the last.
        const int64_t step = std::clamp<int64_t>(run.difficulty_step, 1,
                                                 static_cast<int64_t>(DIFFICULTY_STEP_ADDITIONS.size()));
        run_.difficulty_mod += static_cast<double>(DIFFICULTY_STEP_ADDITIONS[static_cast<size_t>(step - 1)]);
    }
    const int64_t fresh =
        progress_.active_skill_tags.get(engine::Variant("skill_fresh_start"), int64_t{0}).as_int();
    set_coin_balance(engine::Variant(START_COINS + fresh));
    if (run_.active_map_mods.has(engine::Variant("starters_only"))) {
        // With this mod the limit is exactly the starting party, so the supply is full from the
        // start. hero_died() lowers the limit with each death, so no place opens up.
        resources_.supply_max = run_.party_array.size();
    } else {
        resources_.supply_max = RUN_BASE_SUPPLY;
        if (progress_.active_skill_tags.has(engine::Variant("max_party")))
            resources_.supply_max +=
                progress_.skill_tags.get(engine::Variant("max_party"), int64_t{0}).as_int();
    }
    // The starting party holds its places in the supply.
    resources_.supply_current = std::min<int64_t>(run_.party_array.size(), resources_.supply_max);
    supply_changed.emit(resources_.supply_current, resources_.supply_max);
}

void GameManager::unlock_skill(int64_t skill_id, std::string_view node_name, std::string_view skill_name,
                               int64_t levels, int64_t value_per_level) {
    // The id must not be listed twice, because the rebuild walks this list and would count the
    // skill's amount once per entry. The saved entry is overwritten either way, which lets a
    // repeated call change the levels.
    if (!progress_.unlocked_skills.has(skill_id)) progress_.unlocked_skills.push_back(skill_id);
    progress_.saved_skill_dict.set(skill_id, engine::Dictionary{{"node_name", node_name},
                                                                {"skill_name", skill_name},
                                                                {"levels", levels},
                                                                {"value_per_level", value_per_level}});
    rebuild_skill_tags_from_saved_skills();
}

void GameManager::lock_skill(int64_t skill_id) {
    // Repeats until no copy of the id is left, since a loaded profile's list is taken as it stands
    // and may hold duplicates.
    while (progress_.unlocked_skills.erase(skill_id)) {
    }
    progress_.saved_skill_dict.erase(skill_id);
    rebuild_skill_tags_from_saved_skills();
}

void GameManager::update_saved_skill(int64_t skill_id, std::string_view node_name,
                                     std::string_view skill_name, int64_t levels, int64_t value_per_level) {
    // Skills that are not unlocked are ignored. Only the saved entry changes here; skill_tags keep
    // their values until the next rebuild.
    if (!progress_.unlocked_skills.has(skill_id)) return;
    progress_.saved_skill_dict.set(skill_id, engine::Dictionary{{"node_name", node_name},
                                                                {"skill_name", skill_name},
                                                                {"levels", levels},
                                                                {"value_per_level", value_per_level}});
}

void GameManager::repair_skill_save_from_nodes(const std::vector<SkillNodeInfo>& skill_nodes) {
    // Works once after load_profile_data() or reset_profile() has set the flag; later calls return
    // here, so they neither rebuild nor save.
    if (!progress_.needs_skill_rebuild) return;
    progress_.saved_skill_dict.clear();
    // Stores every node that is not blank, unlocked or not, at one level. This does not grant
    // locked skills, because the rebuild counts only ids in unlocked_skills.
    for (const SkillNodeInfo& node : skill_nodes) {
        if (node.blank_skill) continue;
        progress_.saved_skill_dict.set(node.skill_id,
                                       engine::Dictionary{{"node_name", node.node_name},
                                                          {"skill_name", node.skill_effect},
                                                          {"levels", int64_t{1}},
                                                          {"value_per_level", node.skill_amount}});
    }
    rebuild_skill_tags_from_saved_skills();
    progress_.needs_skill_rebuild = false;
    save_profile();
}

// --- Achievements ---------------------------------------------------------------------------------

bool GameManager::get_achievement_status(std::string_view ach_name) const {
    // A profile without the list reads as nothing unlocked, so the answer is false.
    return progress_.achievements.get(keys::achievements::UNLOCKED, engine::Array())
        .as_array()
        .has(engine::Variant(ach_name));
}

void GameManager::unlock_achievement(std::string_view ach_name, int64_t /*skill_point_value*/) {
    engine::Variant* list = progress_.achievements.getptr(engine::Variant(keys::achievements::UNLOCKED));
    // A missing or wrongly typed list is replaced by an empty one first, and the pointer is
    // fetched again because the old one does not point at the new list.
    if (list == nullptr || !list->is_array()) {
        progress_.achievements.set(keys::achievements::UNLOCKED, engine::Array());
        list = progress_.achievements.getptr(engine::Variant(keys::achievements::UNLOCKED));
    }
    engine::Array unlocked = list->as_array();
    if (unlocked.has(engine::Variant(ach_name))) return;
    unlocked.push_back(engine::Variant(ach_name));
    save_profile();
}

// --- Consumables and prototype values ---------------------------------------------------------------

void GameManager::use_consumable(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(run_.owned_consumables.size())) {
        engine::push_error("use_consumable: no consumable with index {}", index);
        return;
    }
    run_.owned_consumables[static_cast<size_t>(index)] = false;
    if (CharacterManagerInterface* director = character_manager.get()) {
        if (index == 0) director->used_potion();
        if (index == 1) director->used_bomb();
        if (index == 2) director->used_contract();
    }
    if (HudInterface* battle_hud = hud.get()) battle_hud->update_consumable(index, false);
}

void GameManager::consume_rations() {
    // Each party member eats one ration, and the stock stops at 0: 2 rations for 3 heroes leave 0,
    // not -1.
    run_.rations = std::max<int64_t>(0, run_.rations - run_.party_array.size());
}

void GameManager::change_rations(int64_t amount) {
    run_.rations = saturating_add(run_.rations, amount);
    rations_changed.emit(run_.rations);
}

void GameManager::change_fatigue(int64_t amount) {
    run_.fatigue = saturating_add(run_.fatigue, amount);
    fatigue_changed.emit(run_.fatigue);
}

// --- Time scale and slow motion ---------------------------------------------------------------------

double GameManager::get_time_scale() const {
    return get_tree() != nullptr ? get_tree()->get_time_scale() : 1.0;
}

void GameManager::set_time_scale(double scale) {
    if (engine::SceneTree* tree = get_tree()) tree->set_time_scale(scale);
}

// Takes the time scale down to dip.low, holds it there and brings it back to engine_speed.
// Finished tweens are replayed with new values where possible, and at most MAX_KEPT_DIPS are kept
// for that.
void GameManager::play_time_scale_dip(const TimeScaleDip& dip) {
    const uint64_t frame = get_tree() != nullptr ? get_tree()->get_frame() : 0;
    for (KeptDip& kept : kept_dips_) {
        // A kept dip is reused only if it ended in an earlier frame and its tween is no longer
        // valid, so it is not restarted from within its own end. Without a tree, frame is 0 and
        // this test skips every entry before get_tree() is used.
        if (!kept.ended || kept.ended_frame >= frame || kept.tween->is_valid()) continue;
        if (!get_tree()->replay_tween(kept.tween)) continue;
        kept.ended = false;
        kept.down->to(dip.low)->set_duration(dip.down)->set_ease(dip.ease_down);
        kept.hold->set_duration(dip.hold);
        kept.up->to(battle_.engine_speed)->set_duration(dip.up)->set_ease(dip.ease_up);
        return;
    }
    engine::Ref<engine::Tween> tween = create_tween();
    tween->set_trans(engine::Tween::TRANS_CUBIC);
    auto set_fn = [this](const double& v) { set_time_scale(v); };
    auto get_fn = [this] { return get_time_scale(); };
    engine::PropertyTweener<double>* down =
        tween->tween_property<double>(this, set_fn, get_fn, dip.low, dip.down);
    down->set_ease(dip.ease_down);
    engine::Tweener* hold = tween->tween_interval(dip.hold);
    engine::PropertyTweener<double>* up =
        tween->tween_property<double>(this, set_fn, get_fn, battle_.engine_speed, dip.up);
    up->set_ease(dip.ease_up);
    const bool keep = kept_dips_.size() < MAX_KEPT_DIPS;
    // This is the place push_back() fills at the end of the method, so the callback can find its
    // own entry. With the list full, keep is false and the index is never used.
    const size_t index = kept_dips_.size();
    tween->tween_callback(
        [this, keep, index] {
            // Reads engine_speed at the end of the dip, not at its start, so a speed chosen while
            // the dip ran takes effect even though the tween was heading for the old one.
            set_time_scale(battle_.engine_speed);
            if (!keep) return;
            kept_dips_[index].ended = true;
            kept_dips_[index].ended_frame = get_tree() != nullptr ? get_tree()->get_frame() : 0;
        },
        this);
    if (keep) kept_dips_.push_back(KeptDip{tween, down, hold, up});
}

bool GameManager::attempt_ultimate(engine::Node* /*character*/) {
    return true;
}

void GameManager::finished_ultimate() {
    battle_.char_ulting = false;
}

void GameManager::trigger_ultimate_slowdown(engine::Node* who) {
    // One ultimate at a time: calls are ignored until finished_ultimate(), a return to the
    // traverse scene or restart_game() clears the flag. It is set before the mode is read, so this
    // also holds with the effects switched off.
    if (battle_.char_ulting) return;
    battle_.char_ulting = true;
    battle_.recent_ults += 1.0;
    const int64_t mode =
        settings_.get(keys::setting::ULTIMATE_VFX, keys::setting_start_value(keys::setting::ULTIMATE_VFX))
            .as_int();
    if (mode == 3) return;
    // Mode 0 gives zoom and slow motion, 1 only slow motion, 2 only zoom, and 3 neither.
    if (mode == 0 || mode == 2) {
        if (CameraInterface* camera = current_camera()) {
            camera->zoom_on_character(who, static_cast<int64_t>(battle_.recent_ults) + 1);
        }
    }
    if (mode != 0 && mode != 1) return;
    // The factor rises with recent_ults and the duration falls, so ultimates in quick succession
    // slow the game less and for a shorter time. Once the factor reaches its upper limit, no dip
    // is played.
    const double slow =
        std::clamp(get_time_scale() * battle_.recent_ults * ULT_SLOW_FACTOR, ULT_SLOW_MIN, ULT_SLOW_MAX);
    if (slow == ULT_SLOW_MAX) return;
    const double duration =
        std::clamp(1.0 / (ULT_DURATION_FACTOR * battle_.recent_ults), ULT_DURATION_MIN, ULT_DURATION_MAX);
    play_time_scale_dip({battle_.engine_speed * slow, duration, engine::Tween::EASE_OUT, duration, duration,
                         engine::Tween::EASE_IN});
}

void GameManager::hero_died(engine::Node* dead_character) {
    // Frees the hero's place in the supply. The rest depends on who is left: with survivors there
    // is a shake and a short dip, while the last death ends the run with music and the game-over
    // display, except in the debug room.
    change_resource("supply_current", -1);
    if (run_.active_map_mods.has("starters_only")) change_resource("supply_max", -1);
    if (get_party_hero_count() > 0) {
        screen_shake(DEATH_SHAKE);
        static const engine::StringName DISABLE_SLOW_MO(keys::setting::DISABLE_SLOW_MO);
        if (!settings_.get(DISABLE_SLOW_MO, keys::setting_default_flag(keys::setting::DISABLE_SLOW_MO))
                 .as_bool()) {
            // Drops the scale at once, and the dip then moves it on. At engine speed 1 it jumps to
            // 0.3, goes to 0.5, stays there for 0.2 and is back at 1 after another 0.3.
            set_time_scale(0.3);
            play_time_scale_dip({battle_.engine_speed / 2.0, 0.2, engine::Tween::EASE_IN_OUT, 0.2, 0.3,
                                 engine::Tween::EASE_IN_OUT});
        }
        return;
    }
    if (dev_.debug_room) return;
    battle_ended.emit();
    run_.game_active = false;
    screen_shake(DEATH_SHAKE);
    set_time_scale(0.25);
    play_time_scale_dip({battle_.engine_speed * 0.25, 0.25, engine::Tween::EASE_IN_OUT, 0.3, 0.4,
                         engine::Tween::EASE_IN_OUT});
    if (CameraInterface* camera = current_camera()) camera->zoom_on_character(dead_character, 1);
    if (AudioManagerInterface* audio = audio_manager_.get()) audio->play_music(GAME_OVER_MUSIC);
    if (HudInterface* battle_hud = hud.get()) battle_hud->show_game_over();
}

void GameManager::change_engine_speed(double target_speed) {
    // The time scale never reaches 0: a stopped engine would also stop the save clock and every
    // fade, and nothing could bring it back.
    if (!std::isfinite(target_speed)) target_speed = DEFAULT_GAME_SPEED;
    battle_.engine_speed = std::max(target_speed, MIN_ENGINE_SPEED);
    set_time_scale(battle_.engine_speed);
}

void GameManager::final_boss_phase_increase() {
    battle_.boss_phase += 1;
    final_boss_phase_change.emit(battle_.boss_phase);
}

void GameManager::screen_shake(double amount) {
    static const engine::StringName DISABLE_SHAKE(keys::setting::DISABLE_SCREEN_SHAKE);
    if (settings_.get(DISABLE_SHAKE, keys::setting_default_flag(keys::setting::DISABLE_SCREEN_SHAKE))
            .as_bool())
        return;
    if (CameraInterface* camera = current_camera()) camera->add_trauma(amount);
}

// --- Run reset and scene entry ----------------------------------------------------------------------

void GameManager::restart_game() {
    run_.owned_consumables = {false, false, false};
    battle_.active_boss = false;
    battle_.in_battle = false;
    battle_.boss_phase = 0;
    battle_.game_speed = 1;
    run_.party_array.clear();
    run_.adventure_stats.clear();
    run_.recent_battle_stats.clear();
    battle_.active_final_boss = false;
    resources_.coins = 0;
    battle_.active_heroes = 0;
    battle_.active_mobs = 0;
    resources_.supply_current = 0;
    resources_.ore = 0;
    resources_.wood = 0;
    run_.difficulty_mod = 0.0;
    run_.temp_events.clear();
    run_.game_active = false;
    battle_.char_ulting = false;
    if (AdventureManagerInterface* adventure = adventure_manager_.get()) adventure->reset();
    run_.final_battle = false;
    run_.daily_run = false;
    if (StoreStatsInterface* store = steam_manager_.get()) store->clear_battle_leaderboard();
    run_.map_special_type = 0;
    progress_.active_skill_tags.clear();
    run_.active_map_mods.clear();
    resources_.supply_max = START_SUPPLY_MAX;
    run_.idle_mode = false;
    run_.evil_mode = false;
    battle_.shapeshift_active = false;
    run_.every_other_item = true;
    // The idle-buy switches a run that was not idle turned off come back before the settings go back
    // into the loadout.
    resume_idle_buy_switches();
    if (setup_.selected_loadout >= 0 && setup_.selected_loadout < setup_.loadouts.size()) {
        engine::Variant& slot = setup_.loadouts[setup_.selected_loadout];
        // A slot that is empty or not a dictionary is left alone, so ending a run does not turn it
        // into a loadout holding nothing but autoplay settings.
        if (slot.is_dictionary() && !slot.as_dictionary().is_empty()) {
            engine::Dictionary loadout = slot.as_dictionary();
            loadout.set(keys::loadout::AUTOPLAY_SETTINGS, setup_.autoplay_settings.duplicate(true));
        }
    }
}

void GameManager::resume_idle_buy_switches() {
    for (const auto& [key, value] : suspended_idle_buy_switches_)
        setup_.autoplay_settings.set(key, value);
    // Emptying the store lets the next suspend_idle_buy_switches() record fresh values. With
    // nothing suspended, the whole method has no effect.
    suspended_idle_buy_switches_.clear();
}

// Turns both automatic purchases off and remembers how they stood. If AUTO_HERO was true, a second
// call finds it false; storing that would make resume_idle_buy_switches() bring back false and
// lose the player's choice.
void GameManager::suspend_idle_buy_switches() {
    for (std::string_view key : {keys::autoplay::AUTO_HERO, keys::autoplay::AUTO_ITEM}) {
        const engine::StringName name(key);
        // A second Start or Load before the run ends keeps the first values.
        if (!suspended_idle_buy_switches_.has(name))
            suspended_idle_buy_switches_.set(name, setup_.autoplay_settings.get(name, false));
        setup_.autoplay_settings.set(name, false);
    }
}

void GameManager::entered_scene(std::string_view scene_path) {
    if (scene_path == TRAVERSE_SCENE) {
        // An ultimate cut short by leaving the battle may never report its end, and the flag left
        // set would block all later ones. The state is changed before the signal goes out, so
        // listeners see the new values. Other scene paths change nothing.
        battle_.char_ulting = false;
        battle_.in_battle = false;
        left_battle.emit();
    } else if (scene_path == BATTLE_SCENE) {
        battle_.in_battle = true;
        entered_battle.emit();
    }
}

// --- Statistics merge -------------------------------------------------------------------------------

void GameManager::fold_battle_entry(engine::Dictionary& total, const engine::Dictionary& entry) {
    for (const auto& [key, value] : entry) {
        const std::string name = key.as_string();
        if (name == keys::HERO_ID) continue;
        // These are states, not amounts, so the latest battle's value replaces the old one. The
        // test must stand before the number case, which would add levels 5 and 7 to 12.
        if (name == keys::ALIVE || name == keys::START_LVL || name == keys::END_LVL) {
            total.set(key, value);
            continue;
        }
        if (name == keys::SPECIAL_STATS) {
            const engine::Variant* old = total.getptr(key);
            if (old == nullptr || !old->is_dictionary()) {
                // The first set of special stats is copied deeply, so later battles added to the
                // total do not change the statistics of this battle.
                total.set(key, value.duplicate(true));
                continue;
            }
            engine::Dictionary special = old->as_dictionary();
            for (const auto& [stat, amount] : value.as_dictionary())
                special.set(stat, add_counter(special.get(stat), amount));
            continue;
        }
        if (value.is_num()) {
            total.set(key, add_counter(total.get(key), value));
        } else {
            total.set(key, value);
        }
    }
}

// Adds one battle's entries to the adventure totals by hero and returns the result. Without
// save_to_adventure it is a preview: the totals are deep duplicates, and neither stored list
// changes.
engine::Array GameManager::merge_battle_into_adventure(const engine::Array& battle_stats,
                                                       bool save_to_adventure) {
    if (save_to_adventure) run_.recent_battle_stats = battle_stats.duplicate(false);
    engine::Array working;
    for (const engine::Variant& entry : run_.adventure_stats)
        working.push_back(save_to_adventure ? entry : entry.duplicate(true));
    // hero_id -> index into working.
    engine::Dictionary index;
    for (int64_t i = 0; i < working.size(); ++i) {
        const engine::Dictionary total = working[i].as_dictionary();
        if (total.has(keys::HERO_ID)) index.set(total.get(keys::HERO_ID), i);
    }
    for (const engine::Variant& item : battle_stats) {
        // Items that are not dictionaries or have no hero id cannot be matched to a total and are
        // passed over.
        if (!item.is_dictionary()) continue;
        const engine::Dictionary entry = item.as_dictionary();
        const engine::Variant* id = entry.getptr(engine::Variant(keys::HERO_ID));
        if (id == nullptr) continue;
        // A hero with 100 in a counter and 40 from this battle ends at 140. Since new heroes are
        // indexed below as well, a second entry for the same hero in one battle is added to the
        // first.
        if (const engine::Variant* at = index.getptr(*id)) {
            engine::Dictionary total = working[at->as_int()].as_dictionary();
            fold_battle_entry(total, entry);
            continue;
        }
        engine::Dictionary copy = entry.duplicate(true);
        copy.erase("hero_dict");
        // Must run before push_back(): the size is then exactly the index the copy will get, for
        // example 2 when two heroes are already listed.
        index.set(*id, working.size());
        working.push_back(copy);
    }
    if (save_to_adventure) run_.adventure_stats = working;
    return working;
}

} // namespace game
