/*
 * Plays a one-shot strip animation over a target and, for area abilities, lands the hit partway
 * through. setup_fx() resets the state and starts it, _process() advances the time, delivers the
 * hit once and picks the frame, and finish() hides the node, parks it off the field and emits
 * available. The flags playing_ and hit_done_ tie these together, so one setup leads to at most
 * one area hit.
 */
#include "scenes/objects/battle_effect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/io/path.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/scene/clock.h"
#include "resources/tree_servers.h"
#include "scenes/characters/battle_events.h"

namespace game {

namespace {

struct Family {
    const char* keyword;
    const char* strip;
};
// The first keyword found in the animation name decides.
constexpr std::array<Family, 14> FAMILIES{{{"heal", "fx_heal"},
                                           {"buff", "fx_heal"},
                                           {"shield", "fx_heal"},
                                           {"slash", "fx_slash"},
                                           {"stab", "fx_slash"},
                                           {"thrust", "fx_slash"},
                                           {"bite", "fx_bite"},
                                           {"claw", "fx_bite"},
                                           {"fire", "fx_fire"},
                                           {"bomb", "fx_fire"},
                                           {"frost", "fx_frost"},
                                           {"shadow", "fx_dark"},
                                           {"curse", "fx_dark"},
                                           {"spark", "fx_spark"}}};

} // namespace

// The table's order settles names with several keywords: "fire_slash" gets fx_slash, as slash
// stands before fire. Matching is case-sensitive, and a name without a match, even an empty one,
// falls back to fx_hit.
std::string BattleEffect::family_of(std::string_view anim) {
    for (const Family& f : FAMILIES)
        if (anim.find(f.keyword) != std::string_view::npos) return f.strip;
    if (anim.find("lightning") != std::string_view::npos) return "fx_spark";
    if (anim.find("blizzard") != std::string_view::npos || anim.find("ice") != std::string_view::npos)
        return "fx_frost";
    return "fx_hit";
}

// The fraction is cut off before the multiplication, so the reach grows in steps of 5: size 4
// gives 4.8, then 4, then 20.
double BattleEffect::reach_of(int64_t target_size) {
    return static_cast<double>(static_cast<int64_t>(1.2 * static_cast<double>(target_size)) * 5);
}

void BattleEffect::setup_fx(const AbilityFxSetup& setup) {
    setup_ = setup;
    sender_ = engine::WeakRef<Character>(setup.sender);
    target_ = engine::WeakRef<Character>(setup.target);
    elapsed_ = 0.0;
    frame_ = 0;
    hit_done_ = false;
    // Without a target nothing is played, but available is still emitted, already during this
    // call.
    if (setup.target == nullptr) {
        finish();
        return;
    }
    const std::string path = std::string(EFFECT_FOLDER) + family_of(setup.anim.str()) + ".png";
    strip_ = load_texture(*this, engine::path::join(engine::path::RES_PREFIX, path));
    // The floor keeps time moving, so the effect ends even at a target speed of 0; at 0.25 it
    // lasts four times DURATION.
    speed_ = std::max(setup.target_speed, 0.25);
    set_global_position(setup.target->get_global_position() + engine::Vector2(0.0f, -10.0f));
    // Area effects are drawn half as large again, up to 6 times at the upper clamp. This changes
    // only the picture; the reach comes from target_size alone.
    const float scale =
        static_cast<float>(std::clamp(setup.target_scale, 0.25, 4.0) * (setup.target_size > 0 ? 1.5 : 1.0));
    set_scale(engine::Vector2(scale, scale));
    set_z_index(20);
    playing_ = true;
    show();
    set_process(true);
    queue_redraw();
}

void BattleEffect::_process(double delta) {
    if (!playing_) return;
    elapsed_ += delta * speed_;
    // The hit is checked before the end, so one long frame that passes both points still delivers
    // it first.
    if (!hit_done_ && elapsed_ >= DURATION * HIT_SHARE - engine::TIME_EPSILON) deliver_area_hit();
    if (elapsed_ >= DURATION - engine::TIME_EPSILON) {
        finish();
        return;
    }
    const int frame = std::min(FRAME_COUNT - 1, static_cast<int>(elapsed_ / DURATION * FRAME_COUNT));
    if (frame != frame_) {
        frame_ = frame;
        queue_redraw();
    }
}

void BattleEffect::deliver_area_hit() {
    // Set before any early return or impact, so a finish() reached from within the hit cannot
    // deliver it again.
    hit_done_ = true;
    if (setup_.target_size <= 0 || setup_.suppress_gameplay_callback) return;
    Character* sender = sender_.get();
    Character* target = target_.get();
    // Both are held weakly because they may be gone by the time the hit lands; the hit is then
    // dropped.
    if (sender == nullptr || target == nullptr) return;
    std::vector<Character*> hits;
    const double reach = reach_of(setup_.target_size);
    const engine::Vector2 centre = target->get_global_position();
    if (engine::Node* holder = target->get_parent()) {
        for (engine::Node* child : holder->get_children()) {
            auto* unit = dynamic_cast<Character*>(child);
            // Candidates are the target's siblings of its own kind that are active and targetable.
            // Distance is measured between global positions, and a unit exactly at the reach is
            // still hit.
            if (unit == nullptr || unit->kind != target->kind || !unit->active ||
                !unit->presence().targetable())
                continue;
            if (unit != target && unit->get_global_position().distance_to(centre) > reach) continue;
            hits.push_back(unit);
        }
    }
    // The target is hit even if it failed the checks above or has no parent; in that case it goes
    // first in the list.
    if (std::find(hits.begin(), hits.end(), target) == hits.end()) hits.insert(hits.begin(), target);
    aoe_impact(*sender, hits, setup_.a_index, setup_.is_ultimate, setup_.aoe_type, setup_.cast_id,
               setup_.ability_name.str());
}

void BattleEffect::finish() {
    // Ending before the hit point still lands the area hit, which must happen while playing_ tells
    // that an effect was running.
    if (playing_ && !hit_done_) deliver_area_hit();
    playing_ = false;
    set_process(false);
    hide();
    set_position(engine::Vector2(-100.0f, -100.0f));
    // Emitted last, since a listener may call setup_fx() at once and any later step here would
    // hide or stop the new effect.
    available.emit();
}

void BattleEffect::_draw(engine::CanvasDrawer& drawer) {
    if (!playing_ || !strip_) return;
    const float size = static_cast<float>(FRAME_SIZE);
    // Frames lie side by side in one row, so frame 2 starts at twice FRAME_SIZE. The picture is
    // centred on the node's origin.
    const engine::Rect2 src(size * static_cast<float>(frame_), 0.0f, size, size);
    drawer.draw_texture_rect_region(strip_, engine::Rect2(-size / 2, -size / 2, size, size), src);
}

} // namespace game
