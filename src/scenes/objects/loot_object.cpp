/*
 * Runs a reusable pickup through its phases: setup_loot chooses kind and art and starts the
 * flight, landed sets how long it lies, pick_up hands over its effect, and reset sends it back off
 * screen. _process advances the flight, the timers, the pop and the flashing, while _input
 * collects the pickup when the pointer comes near. Some steps wait one frame inside the tree;
 * setup_loot raises life_, so a delayed show or finish_reset of an earlier life does nothing. The
 * end of a life is announced by loot_finished, after which the same object can be set up again.
 */
#include "scenes/objects/loot_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rect2.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/io/path.h"
#include "engine/nodes2d/camera2d.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/random/global_rng.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/task.h"
#include "interfaces/adventure_loot_interface.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/battle_store_interface.h"
#include "interfaces/floating_text_interface.h"
#include "interfaces/loot_pool_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "interfaces/scene_groups.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/profile_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "resources/tree_servers.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

namespace {

// The callable rides in the task's own frame (no function wrapper to allocate).
template <class F> engine::Task after_one_frame(F fn) {
    // fn sees its object as it is a frame later, perhaps already in another life, so callers
    // capture by value whatever must not change.
    co_await engine::next_frame();
    fn();
}

// A quadratic curve from a at t = 0 to c at t = 1. b only pulls it: at t = 0.5 the weights are
// 0.25, 0.5 and 0.25, so the path does not pass through b.
engine::Vector2 bezier(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, float t) {
    const float u = 1.0f - t;
    return a * (u * u) + b * (2.0f * u * t) + c * (t * t);
}

} // namespace

LootObject::LootObject() : engine::Node2D("LootObject") {
    hide();
    set_position(OFF_SCREEN);
}

GameManager* LootObject::gm() const {
    return handed_game_manager(game_manager, "LootObject");
}

// Reports the missing streams and still returns null, so callers test the result before they draw.
RNG* LootObject::random() const {
    if (rng == nullptr) ConnectionFaults::missing("random streams", "LootObject");
    return rng;
}

// For services a pickup cannot do its work without: a missing one is reported, and the caller gets
// null and skips that part. Services that may be absent without a report are read from their
// reference directly.
template <class I> I* LootObject::service(const ServiceRef<I>& ref, std::string_view what) const {
    I* found = ref.get();
    if (found == nullptr) ConnectionFaults::missing(what, "a battle pickup");
    return found;
}

// The bounds are exclusive here: 10 still takes the first art and 11 the second.
std::string_view LootObject::coin_art_for(int64_t v) {
    if (v > 1000) return coin_arts[5];
    if (v > 500) return coin_arts[4];
    if (v > 100) return coin_arts[3];
    if (v > 50) return coin_arts[2];
    if (v > 10) return coin_arts[1];
    return coin_arts[0];
}

// Unlike the coins, the bounds are inclusive: 149 takes the first art and 150 the second.
std::string_view LootObject::skill_gem_art_for(int64_t v) {
    if (v >= 2000) return skill_gem_arts[6];
    if (v >= 1000) return skill_gem_arts[5];
    if (v >= 750) return skill_gem_arts[4];
    if (v >= 500) return skill_gem_arts[3];
    if (v >= 300) return skill_gem_arts[2];
    if (v >= 150) return skill_gem_arts[1];
    return skill_gem_arts[0];
}

// Gives the art and, where level is not null, its tier from 0 to 5. apply_effect uses the same
// tier as an index into the adventure's loot list, so a change of the tiers also moves where loot
// is counted. A value equal to a bound stays in the lower tier.
std::string_view LootObject::loot_art_for(int64_t v, int64_t* level) {
    int64_t tier = 0;
    if (v > HUGE_LOOT_VALUE)
        tier = 5;
    else if (v > GREAT_LOOT_VALUE)
        tier = 4;
    else if (v > LARGE_LOOT_VALUE)
        tier = 3;
    else if (v > MED_LOOT_VALUE)
        tier = 2;
    else if (v > SMALL_LOOT_VALUE)
        tier = 1;
    if (level != nullptr) *level = tier;
    return loot_arts[static_cast<size_t>(tier)];
}

// Starts a life from what the caller has already set: position, value, auto_pickup,
// adventure_loot, the kind in current_item (NONE draws a potion or a coin) and, for ITEM,
// item_resource. Without random streams it stops early, and no flight begins.
void LootObject::setup_loot() {
    // A finish_reset still waiting from the last life now finds another number, so it can neither
    // hide this pickup nor clear its new kind.
    ++life_;
    unclaimed_value_ = 0;
    picked_up = false;
    popping_ = false;
    flashing_ = false;
    flash_elapsed_ = 0.0;
    pickup_time_ = 0.0;
    set_modulate(engine::Color::white());
    set_scale(engine::Vector2(1.0f, 1.0f));
    RNG* streams = random();
    if (streams == nullptr) return;
    if (current_item == NONE) current_item = streams->randf(RNG::LOOT) < POTION_CHANCE ? HP_UP : COIN;
    // The draw stands last in the condition, so a pickup that cannot be collected silently takes
    // no number from the LOOT stream. Moving it forward would shift the later draws of that
    // stream.
    if (auto_pickup && current_item != SKILL_GEM && current_item != ITEM &&
        current_item != BOSS_IDOL_BLUEPRINT && streams->randf(RNG::LOOT) < SILENT_CHANCE) {
        // A silent pickup is collected on the spot, before it gets art, a flight or a place in the
        // director's coin list.
        phase_ = Phase::LANDED;
        pick_up(true);
        return;
    }
    // The art path is written into kept room, and a pickup used again for the same art keeps its
    // texture, so setting up a pickup makes no strings.
    static std::string path;
    path.clear();
    flash_time_ = 0.0;
    switch (current_item) {
        case COIN:
            path.append(OBJECT_ART).append(coin_art_for(value)).append(".png");
            if (auto* director = service(services.director, "battle director")) {
                director->coin_landed(this);
                // Remembers that the director was told of this coin, so unlist_coin reports it
                // gone once and only if it was listed.
                coin_listed_ = true;
            }
            // Seconds from set-up until the flashing starts, flight included. LOOT and ITEM keep 0
            // and never flash; in battle their landing timer collects them instead.
            flash_time_ = 7.0;
            break;
        case HP_UP:
            path.append(HEALTH_ART);
            flash_time_ = 7.0;
            break;
        case SKILL_GEM:
            path.append(OBJECT_ART).append(skill_gem_art_for(value)).append(".png");
            flash_time_ = 12.0;
            break;
        case LOOT:
            path.append(OBJECT_ART).append(loot_art_for(value, &loot_level)).append(".png");
            break;
        case ITEM:
            if (item_resource) path.append(item_resource->item_texture);
            break;
        case DRAUGHT:
            path.append(DRAUGHT_ART);
            flash_time_ = 7.0;
            break;
        case BOSS_IDOL_BLUEPRINT:
            path.append(BLUEPRINT_ART);
            flash_time_ = 8.0;
            break;
        default:
            break;
    }
    // An ITEM without a resource or without a texture name ends here and draws nothing.
    if (path.empty()) {
        art_.clear();
        texture_ = engine::Ref<engine::Texture>();
    } else if (path != art_ || !texture_) {
        art_ = path;
        // The full path, as path::join gives it, in kept room too.
        static std::string full;
        if (engine::path::is_absolute(path)) {
            full.assign(path);
        } else {
            full.assign(engine::path::RES_PREFIX);
            full.append(path);
        }
        texture_ = engine::Ref<engine::Texture>(load_texture(*this, full));
    }
    const uint64_t life = life_;
    if (is_inside_tree()) {
        start_task(after_one_frame([this, life] {
            // A pickup that was reset or set up again during the frame is not shown by this task.
            if (life_ == life && phase_ != Phase::IDLE) show();
        }));
    } else {
        show();
    }
    set_z_index(4);
    // The middle and end points below are offsets from this start, so the pickup must stand at its
    // origin before setup_loot is called.
    flight_start_ = get_position();
    flight_elapsed_ = 0.0;
    if (!adventure_loot) {
        accepts_pointer_ = true;
        // The side is judged relative to the loot pool where there is a manager. A pickup right of
        // the centre flies left and one left of it flies right, so it stays towards the middle.
        const double local_x = manager != nullptr ? (get_global_position() - manager->loot_pool_position()).x
                                                  : get_global_position().x;
        bool left = local_x > CENTRE_X;
        // The throw draws from the global generator, which leaves the pickup's own random streams
        // untouched. Exactly on the centre line the side is drawn as well.
        if (local_x == CENTRE_X) left = engine::global_rng().randf() < 0.5;
        const float x = static_cast<float>(left ? engine::global_rng().randf_range(-60.0, -30.0)
                                                : engine::global_rng().randf_range(30.0, 60.0));
        const float y = static_cast<float>(engine::global_rng().randf_range(-12.0, 12.0));
        flight_end_ = engine::Vector2(x, y);
        // The middle point lies half way across and ARC_HEIGHT above the end: an end of (-40, 6)
        // gives (-20, 6 - ARC_HEIGHT).
        flight_mid_ = engine::Vector2(x / 2.0f, y - ARC_HEIGHT);
        phase_ = Phase::FLYING;
    } else {
        const float dx = static_cast<float>(engine::global_rng().randf_range(-5.0, 5.0));
        // Ends at y = 50 in the parent's coordinates whatever the start: from y = 20 the offset is
        // 30. With the middle point at exactly half, the curve becomes a straight line at even
        // speed.
        flight_end_ = engine::Vector2(dx, 50.0f - flight_start_.y);
        flight_mid_ = flight_end_ * 0.5f;
        phase_ = Phase::FLYING;
    }
    set_process(true);
    set_process_input(true);
    queue_redraw();
}

// Reached by battle pickups only. In idle mode or with auto_pickup the pickup is collected at
// once; otherwise pickup_time_ says when it collects itself, and 0 means that it waits for the
// pointer or flashes out.
void LootObject::landed() {
    phase_ = Phase::LANDED;
    const GameManager* g = gm();
    if ((g != nullptr && g->run().idle_mode) || auto_pickup) {
        pick_up();
        return;
    }
    switch (current_item) {
        case SKILL_GEM:
        case BOSS_IDOL_BLUEPRINT:
        case ITEM:
            pickup_time_ = 5.0;
            break;
        case COIN: {
            RNG* streams = random();
            pickup_time_ = streams != nullptr && streams->randf(RNG::LOOT) < COIN_TIMER_CHANCE ? 2.0 : 0.0;
            break;
        }
        case LOOT:
            pickup_time_ = 1.0;
            break;
        default:
            pickup_time_ = 0.0;
            break;
    }
    // Until the stored entry reads as non-zero, a potion or skill gem left lying here hands itself
    // to the tutorial. A missing entry counts as false, and without a game manager the step is
    // skipped.
    if (!picked_up && (current_item == HP_UP || current_item == SKILL_GEM) && g != nullptr) {
        const engine::Variant seen = g->progress().tutorial.get(
            engine::Variant(engine::StringName(keys::tutorial::PICK_UPS)), engine::Variant(false));
        if (TagParser::number(seen) == 0.0) {
            if (auto* tutorial = service(services.tutorial, "battle tutorial")) {
                tutorial->set_item_scene(this);
                tutorial->trigger_tutorial();
            }
        }
    }
}

void LootObject::unlist_coin() {
    if (!coin_listed_) return;
    // Cleared before the call, so the second of pick_up and reset, which both come through here,
    // has nothing left to report.
    coin_listed_ = false;
    if (PickupDirectorInterface* director = services.director.get()) director->coin_gone(this);
}

// The pointer, the landing timer and an automatic pickup can all lead here; picked_up makes sure
// that one life pays out once.
void LootObject::pick_up(bool silent) {
    pickup_time_ = 0.0;
    if (picked_up) return;
    unlist_coin();
    // Must be set before reset runs, which would otherwise count the value being paid out as
    // unclaimed.
    picked_up = true;
    // Copied before a silent pickup is reset below: reset moves it off screen, and where would
    // then name that place instead of the spot of collection.
    Collected what{current_item, value, item_resource, get_global_position(), silent};
    if (is_inside_tree()) {
        // The effect lands one frame later with what the pickup held now, whatever it has become.
        start_task(after_one_frame([this, what] {
            apply_effect(what);
            accepts_pointer_ = false;
        }));
    } else {
        apply_effect(what);
        accepts_pointer_ = false;
    }
    if (silent) {
        reset();
        return;
    }
    phase_ = Phase::COLLECTING;
    switch (current_item) {
        case HP_UP:
        case DRAUGHT:
            play_pop("hp_pop");
            break;
        case SKILL_GEM:
            play_pop("exp_pop");
            break;
        case LOOT:
        case ITEM:
        case BOSS_IDOL_BLUEPRINT:
            play_pop("loot_pop");
            break;
        default:
            play_pop("pop");
            break;
    }
}

// Only arms the pop. In the COLLECTING phase _process grows the pickup to twice its scale while
// fading it out, and then calls reset.
void LootObject::play_pop(std::string_view) {
    popping_ = true;
    pop_elapsed_ = 0.0;
    flashing_ = false;
}

// Works from the copy in what and not from the members, which may already belong to another life.
// A null audio, store, manager or game manager just leaves its part out, while the services asked
// for through service report their absence.
void LootObject::apply_effect(const Collected& what) {
    GameManager* g = gm();
    AudioManagerInterface* audio = services.audio;
    BattleStoreInterface* store = services.store;
    switch (what.kind) {
        case COIN: {
            if (manager != nullptr) manager->resolve_coin_payout(what.value);
            if (g != nullptr) g->change_resource("coins", what.value);
            if (store != nullptr) store->set_statistic("gold_collected", engine::Variant(what.value), true);
            if (!what.silent) {
                if (auto* texts = service(services.texts, "floating texts"))
                    texts->spawn_text(DataCatalog::num_to_string(static_cast<double>(what.value),
                                                                 GameManager::number_style_of(g)),
                                      FloatingTextInterface::COIN_KIND, what.where);
                if (audio != nullptr) audio->play_pickup_sfx(0);
            }
            break;
        }
        case HP_UP:
            if (auto* director = service(services.director, "battle director"))
                director->picked_up_hp_potion(POTION_SHARE);
            if (!what.silent && audio != nullptr) audio->play_pickup_sfx(1);
            break;
        case DRAUGHT:
            if (auto* director = service(services.director, "battle director"))
                if (RNG* streams = random())
                    director->picked_up_hp_potion(
                        streams->randf_range(RNG::COMBAT, DRAUGHT_MIN, DRAUGHT_MAX));
            if (!what.silent && audio != nullptr) audio->play_pickup_sfx(3);
            break;
        case SKILL_GEM:
            if (store != nullptr)
                store->set_statistic("skill_points_gained", engine::Variant(what.value), true);
            if (g != nullptr) {
                g->change_resource("skill_points", what.value);
                g->event_report("battle_skill_gems", static_cast<double>(what.value), false);
            }
            if (auto* hud = service(services.hud, "battle HUD")) hud->got_skill_gem(what.where, what.value);
            // Sounds without asking for silent, since the silent collection in setup_loot leaves
            // out gems, items and blueprints.
            if (audio != nullptr) audio->play_pickup_sfx(2);
            break;
        // Nothing is added to the coins resource here: the value goes to the adventure's loot
        // entry of its tier, so a tier 2 piece raises entry 2. A tier the list has no entry for
        // adds nothing.
        case LOOT: {
            if (manager != nullptr) manager->resolve_coin_payout(what.value);
            auto* director = service(services.director, "battle director");
            if (AdventureLootInterface* adventure =
                    director != nullptr ? director->adventure_loot() : nullptr) {
                engine::Array loot = adventure->current_loot();
                int64_t level = 0;
                loot_art_for(what.value, &level);
                if (loot.has_index(level))
                    loot.set(level,
                             engine::Variant(GameManager::saturating_add(
                                 static_cast<int64_t>(TagParser::number(loot.get(level))), what.value)));
            }
            if (!what.silent && audio != nullptr) audio->play_pickup_sfx(2);
            break;
        }
        case ITEM:
            if (auto* items = service(services.items, "item bar")) {
                items->add_item(what.item);
                items->add_icons();
            }
            if (audio != nullptr) audio->play_pickup_sfx(2);
            break;
        case BOSS_IDOL_BLUEPRINT: {
            auto* hud = service(services.hud, "battle HUD");
            bool reveal = false;
            if (auto* director = service(services.director, "battle director")) {
                // Read before add_idol, which may change the count. The HUD is asked to reveal
                // only when this blueprint was queued and no other was waiting.
                const bool none_waiting = director->idols_waiting_count() == 0;
                const bool queued = director->add_idol(hud == nullptr);
                reveal = queued && none_waiting;
            }
            if (hud != nullptr) hud->got_boss_idol_blueprint(what.where, reveal);
            break;
        }
        default:
            break;
    }
    if (manager != nullptr) manager->pickup_collected(what.kind);
}

// Stops the pickup and takes it off screen now; hiding, clearing and loot_finished follow a frame
// later inside the tree. A coin worth 30 that nobody took leaves 30 in unclaimed_value_, a
// collected one leaves 0.
void LootObject::reset() {
    pickup_time_ = 0.0;
    flash_time_ = 0.0;
    flashing_ = false;
    popping_ = false;
    // Coin value nobody took goes back with the pickup, so the manager can settle it.
    unclaimed_value_ = (!picked_up && (current_item == COIN || current_item == LOOT)) ? value : 0;
    unlist_coin();
    set_position(OFF_SCREEN);
    phase_ = Phase::IDLE;
    accepts_pointer_ = false;
    const uint64_t life = life_;
    if (is_inside_tree()) {
        start_task(after_one_frame([this, life] {
            if (life_ == life) finish_reset();
        }));
    } else {
        finish_reset();
    }
}

void LootObject::finish_reset() {
    hide();
    set_modulate(engine::Color::white());
    picked_up = false;
    auto_pickup = false;
    adventure_loot = false;
    // With the kind cleared, the next setup_loot draws one unless the caller sets it first.
    current_item = NONE;
    set_process(false);
    set_process_input(false);
    // Emitted last, so a listener finds the pickup cleared and can set it up again at once.
    // unclaimed_value_ is kept until that next set-up, and the listener can still read it.
    loot_finished.emit();
}

void LootObject::_process(double frame_delta) {
    // A battle's pickup lives on game time: what it brings (coins, a potion's healing, the draws of
    // its landing) arrives at the same moment of the battle at every game speed, and waits while the
    // game stands still. The route screen's loot keeps the frame's time.
    double delta = frame_delta;
    if (!adventure_loot)
        if (const GameManager* g = gm()) delta *= g->game_speed_factor();
    switch (phase_) {
        case Phase::FLYING: {
            flight_elapsed_ += delta;
            // Capped at 1, so a long frame ends the flight exactly on its end point.
            const float t = static_cast<float>(std::min(flight_elapsed_ / FLIGHT_SECONDS, 1.0));
            set_position(flight_start_ + bezier(engine::Vector2(), flight_mid_, flight_end_, t));
            if (t >= 1.0f) {
                // Loot of the route screen skips landed: it gets no pickup timer and no tutorial,
                // and lies there until something else calls pick_up or reset.
                if (adventure_loot)
                    phase_ = Phase::LANDED;
                else
                    landed();
            }
            break;
        }
        case Phase::LANDED:
            if (pickup_time_ > 0.0) {
                pickup_time_ -= delta;
                // The tolerance counts a tiny remainder left by repeated subtraction as elapsed,
                // so the pickup does not wait one more frame.
                if (pickup_time_ <= engine::TIME_EPSILON) {
                    pickup_time_ = 0.0;
                    pick_up();
                    return;
                }
            }
            break;
        case Phase::COLLECTING:
            if (popping_) {
                pop_elapsed_ += delta;
                const double t = std::min(pop_elapsed_ / POP_SECONDS, 1.0);
                set_scale(engine::Vector2(static_cast<float>(1.0 + t), static_cast<float>(1.0 + t)));
                set_modulate(engine::Color(1.0f, 1.0f, 1.0f, static_cast<float>(1.0 - t)));
                if (t >= 1.0) {
                    popping_ = false;
                    reset();
                    return;
                }
            }
            break;
        case Phase::IDLE:
            return;
    }
    // The flash timer runs from set-up; the flashing ends with the pickup going back unclaimed.
    if (phase_ != Phase::COLLECTING && flash_time_ > 0.0) {
        flash_time_ -= delta;
        if (flash_time_ <= engine::TIME_EPSILON) {
            flash_time_ = 0.0;
            flashing_ = true;
            flash_elapsed_ = 0.0;
        }
    }
    if (flashing_ && phase_ != Phase::COLLECTING) {
        flash_elapsed_ += delta;
        // Switches every 0.15 seconds: at 0.20 the quotient is 1 and the pickup is dim, at 0.35 it
        // is 2 and the pickup is bright again.
        const bool on = static_cast<int>(flash_elapsed_ / 0.15) % 2 == 0;
        set_modulate(engine::Color(1.0f, 1.0f, 1.0f, on ? 1.0f : 0.35f));
        // Goes to reset without pick_up, so no effect is applied and the value of a coin counts as
        // unclaimed.
        if (flash_elapsed_ >= FLASH_SECONDS - engine::TIME_EPSILON) reset();
    }
}

// Moving the pointer within the radius is enough, with no click. A battle pickup accepts it from
// set-up on, so it can be caught in flight; pick_up then changes the phase and the flight stops.
void LootObject::_input(const engine::InputEvent& event) {
    if (!accepts_pointer_ || picked_up || phase_ == Phase::IDLE) return;
    const auto* motion = dynamic_cast<const engine::InputEventMouseMotion*>(&event);
    if (motion == nullptr) return;
    engine::Vector2 at = motion->get_position();
    if (engine::Camera2D* camera = engine::Camera2D::get_current(get_tree()))
        at = camera->get_view_transform().xform_inv(at);
    const GameManager* g = gm();
    const float radius =
        TOUCH_RADIUS * ((g != nullptr && g->session().system == "Mobile") ? MOBILE_TOUCH_SCALE : 1.0f);
    if (at.distance_to(get_global_position()) <= radius) pick_up();
}

void LootObject::_draw(engine::CanvasDrawer& drawer) {
    if (!texture_) return;
    const engine::Vector2 size = texture_->get_size();
    // Centres the art on the node's position, the same point the touch radius is measured from: a
    // 16 by 16 texture starts at (-8, -8).
    drawer.draw_texture(texture_, engine::Vector2(-size.x / 2.0f, -size.y / 2.0f));
}

} // namespace game
