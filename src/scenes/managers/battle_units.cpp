/*
 * Drives the battle's heroes and mobs from a timeline of fixed animation lengths, so that gameplay
 * follows elapsed time and not drawn frames. Playing an animation starts both the base unit's
 * animation and the timeline. Each _process then advances the timeline, which calls _on_hit at the
 * hit mark and _on_end at the end. Those handlers pass the moment on to the unit's gameplay
 * methods, and _on_end may start the next queued animation.
 */
#include "scenes/managers/battle_units.h"

#include <algorithm>

#include "interfaces/battle_director_interface.h"
#include "scenes/objects/status_manager.h"
#include "services/game_manager.h"

namespace game {

namespace {

// The row stands over a figure of 32 pixels with its health bar, at half the icons' size.
constexpr engine::Vector2 STATUS_ROW_OFFSET{-12.0f, -44.0f};
constexpr float STATUS_ROW_SCALE = 0.5f;
// Above the battle's figures (2), below the floating texts.
constexpr int STATUS_ROW_Z = 3;

bool is_entrance(std::string_view n) {
    return n == "run_in" || n == "walk_in" || n == "fly_in" || n == "slow_fly_in" || n == "summon" ||
           n == "jump_in" || n == "boss_fall";
}

// Plays the first queued animation and keeps the rest queued, in the queue's own room (playing an
// animation empties the queue).
template <class Play> void play_next_queued(UnitPresence& presence, Play&& play) {
    // The queue must not be empty, because front() has no valid result on an empty vector; both
    // callers check this. A queue of a, b, c plays a and is left with b, c.
    std::vector<std::string> rest = std::move(presence.queued_animations());
    const std::string next = std::move(rest.front());
    rest.erase(rest.begin());
    play(next);
    presence.set_queued_animations(std::move(rest));
}

} // namespace

// Gives the length and then the hit time, so "ability" hits at 0.25 and ends at 0.45. A name not
// listed gets length 0, for which advance returns at once and neither handler is called.
UnitTimeline::Track UnitTimeline::track_of(std::string_view n) {
    // Of the entrances only boss_fall has a hit mark, halfway through.
    if (is_entrance(n)) return {0.5, n == "boss_fall" ? 0.25 : -1.0};
    if (n == "ability" || n == "final_boss_ability") return {0.45, 0.25};
    if (n == "ultimate") return {0.7, 0.35};
    if (n == "death" || n == "melt") return {0.4, -1.0};
    if (n == "boss_die") return {0.6, -1.0};
    if (n == "run_out") return {0.6, -1.0};
    if (n == "run_away") return {0.5, -1.0};
    if (n == "final_boss_intro") return {1.0, -1.0};
    if (n == "final_boss_appear" || n == "final_boss_vanish") return {0.5, -1.0};
    if (n == "vezeveradu_leave_battle") return {0.8, 0.6};
    if (n == "final_boss_death") return {2.0, 1.5};
    if (n == "first_phase_transition") return {1.0, 0.5};
    if (n == "third_phase_transition") return {1.5, -1.0};
    if (n == "relax" || n == "cheer" || n == "ascended_cheer") return {0.5, -1.0};
    return {0.0, -1.0};
}

void UnitTimeline::play(std::string_view name) {
    name_ = std::string(name);
    track_ = track_of(name);
    elapsed_ = 0.0;
    hit_done_ = false;
    // Tells advance that a hit handler started another animation, even one of the same name, so
    // that the old animation's end is not reported for the new one.
    ++serial_;
}

StatusManager* add_status_row(Character& unit) {
    auto* row = unit.create_child<StatusManager>();
    // Over the figure's head and its health bar, drawn above the figures.
    row->set_position(STATUS_ROW_OFFSET);
    row->set_scale(engine::Vector2(STATUS_ROW_SCALE, STATUS_ROW_SCALE));
    row->set_z_index(STATUS_ROW_Z);
    // Makes the z index absolute, so it is not added to the unit's own.
    row->set_z_as_relative(false);
    unit.visuals().set_status_row(row);
    return row;
}

// --- heroes ------------------------------------------------------------------------------------

BattleHero::BattleHero() {
    add_status_row(*this);
}

void BattleHero::play_animation(std::string_view name) {
    Hero::play_animation(name);
    timeline_.play(name);
}

void BattleHero::_process(double delta) {
    Hero::_process(delta);
    // The floor of 0.05 keeps the timeline moving when a unit's animation speed is near zero; an
    // ability of 0.45 seconds then ends after 9.
    timeline_.advance(
        delta * std::max(presence().animation_speed(), 0.05), [this](const std::string& n) { _on_hit(n); },
        [this](const std::string& n) { _on_end(n); });
}

void BattleHero::_on_hit(const std::string& name) {
    if (name == "ability" || name == "ultimate") anim_ready();
}

void BattleHero::_on_end(const std::string& name) {
    // Read before any handler runs. A hero the director no longer lists must not leave play a
    // second time.
    const bool listed = character_manager != nullptr && character_manager->lists_hero(this);
    if (is_entrance(name)) {
        entered_play();
    } else if (name == "ability") {
        ability_finished();
    } else if (name == "ultimate") {
        ultimate_finished();
    } else if (name == "death" || name == "melt") {
        if (!is_summon) died_animation();
        if (listed) leave_play();
        // A hero that dies or runs out returns here, so nothing still queued is played.
        return;
    } else if (name == "run_out" || name == "run_away") {
        if (listed) leave_play();
        return;
    }
    // The queue moves on only if the ended animation is still the current one. If a handler such
    // as ability_finished has already started another, that one is left to play.
    if (presence().current_animation() == name && !presence().queued_animations().empty())
        play_next_queued(presence(), [this](std::string_view next) { play_animation(next); });
}

// --- mobs --------------------------------------------------------------------------------------

BattleMob::BattleMob() {
    add_status_row(*this);
}

void BattleMob::play_animation(std::string_view name) {
    Mob::play_animation(name);
    timeline_.play(name);
}

void BattleMob::_process(double delta) {
    Mob::_process(delta);
    timeline_.advance(
        delta * std::max(presence().animation_speed(), 0.05), [this](const std::string& n) { _on_hit(n); },
        [this](const std::string& n) { _on_end(n); });
}

void BattleMob::_on_hit(const std::string& name) {
    if (name == "ability" || name == "ultimate" || name == "final_boss_ability")
        anim_ready();
    else if (name == "boss_fall")
        boss_fall();
    else if (name == "vezeveradu_leave_battle")
        screen_flash(true);
    else if (name == "final_boss_death")
        screen_flash(true);
    else if (name == "first_phase_transition")
        phase_one_end();
}

void BattleMob::_on_end(const std::string& name) {
    GameManager* gm = game_state();
    const bool listed = character_manager != nullptr && character_manager->lists_mob(this);
    if (is_entrance(name)) {
        entered_play();
    } else if (name == "final_boss_intro") {
        // In adventure mode the end of the intro does not bring the boss into play.
        if (gm != nullptr && gm->run().game_mode != GameManager::ADVENTURE) entered_play();
    } else if (name == "final_boss_appear") {
        if (character_id == 0) entered_play();
    } else if (name == "ability" || name == "final_boss_ability") {
        ability_finished();
    } else if (name == "ultimate") {
        ultimate_finished();
    } else if (name == "run_away") {
        // The mob's own end handling runs before it leaves play; the early returns here skip both
        // the queue and the return to idle.
        animation_ended(name);
        if (listed) leave_via_running_away();
        return;
    } else if (name == "death") {
        animation_ended(name);
        if (listed) leave_play();
        return;
    } else if (name == "first_phase_transition") {
        animation_ended(name);
        teleport_out();
        return;
    }
    // animation_ended may switch the animation itself. The queue moves on only if the ended
    // animation was current both before and after that call. With nothing to play next, a mob
    // still showing the ended animation goes back to idle.
    const std::string before = presence().current_animation();
    animation_ended(name);
    if (presence().current_animation() == before && before == name &&
        !presence().queued_animations().empty()) {
        play_next_queued(presence(), [this](std::string_view next) { play_animation(next); });
    } else if (presence().current_animation() == name) {
        return_to_idle();
    }
}

} // namespace game
