/*
 * Plays one ability's visual on its target, delivers area hits where the use has an area, and then
 * parks itself for the next use. setup_fx copies the cast's data, picks the sprite strip, the ring
 * or an ultimate visual, and starts it. Area hits go out at once by distance, or for an ultimate
 * through physics overlap when its visual signals; both routes end in deliver. The end of the
 * visual or the timer leads to reset, which may hold the cleanup back for a pending hit before
 * available is emitted. The counter use_ tells waiting tasks whether the effect has since been
 * started again.
 */
#include "scenes/objects/ability_effect.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/timer.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/character.h"
#include "scenes/objects/area_units.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/ultimate_effect.h"

namespace game {

using engine::StringName;
using engine::Vector2;

namespace {

// These strips are shared by the names in the table below. The table's count of 52 must match its
// rows: a spare entry would have an empty name and a null strip, and the substring search in
// strip_for matches an empty name against anything.
constexpr const char* SLASH = "res://assets/effects/ability_slash.png";
constexpr const char* BURST = "res://assets/effects/ability_burst.png";
constexpr const char* BITE = "res://assets/effects/ability_bite.png";
constexpr const char* FIRE = "res://assets/effects/ability_fire.png";
constexpr const char* FROST = "res://assets/effects/ability_frost.png";
constexpr const char* HEAL = "res://assets/effects/ability_heal.png";
constexpr const char* DARK = "res://assets/effects/ability_dark.png";
constexpr const char* SPARK = "res://assets/effects/ability_spark.png";

// The sprite's own animations: the names abilities use, each drawn with its family's strip.
constexpr std::array<std::pair<std::string_view, const char*>, 52> SPRITE_ANIMATIONS{{
    {"slash", SLASH},        {"stab", SLASH},        {"thrust", SLASH},        {"heavy_slash", SLASH},
    {"holy_slash", SLASH},   {"axe_chop", SLASH},    {"arrow", SLASH},         {"gunshot", SLASH},
    {"card_throw", SLASH},   {"whip_crack", SLASH},  {"vine_whip", SLASH},     {"fishing_hook", SLASH},
    {"bite", BITE},          {"claw", BITE},         {"howl", BITE},           {"smash", BURST},
    {"punch", BURST},        {"palm_strike", BURST}, {"nova", BURST},          {"crit_nova", BURST},
    {"burst", BURST},        {"dice", BURST},        {"fire_explosion", FIRE}, {"red_explosion", FIRE},
    {"fireball", FIRE},      {"fire", FIRE},         {"sun_spear", FIRE},      {"frost", FROST},
    {"frost_axe", FROST},    {"ice_javelin", FROST}, {"water_bolt", FROST},    {"heal", HEAL},
    {"heal_sparkle", HEAL},  {"buff", HEAL},         {"shield", HEAL},         {"ward_glyph", HEAL},
    {"inspire_spark", HEAL}, {"music_note", HEAL},   {"bloom", HEAL},          {"vines", HEAL},
    {"shadow", DARK},        {"shadow_bolt", DARK},  {"curse", DARK},          {"hex_bolt", DARK},
    {"skull_bolt", DARK},    {"poison", DARK},       {"delirium", DARK},       {"spark", SPARK},
    {"bolt", SPARK},         {"arcane_bolt", SPARK}, {"lightning", SPARK},     {"storm", SPARK},
}};

// The animation player's animations: a ring that swells and fades.
constexpr std::array<std::string_view, 3> PLAYER_ANIMATIONS{"summon", "summon_circle", "boss_bomb"};
constexpr double PLAYER_ANIMATION_SEC = 0.6;

} // namespace

AbilityEffect::AbilityEffect() : engine::Node2D("AbilityEffect") {
    sprite_ = create_child<engine::AnimatedSprite2D>("AnimatedSprite2D");
    ring_ = create_child<engine::Sprite2D>("Ring");
    anim_player_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    area_ = create_child<engine::Area2D>("Area2D");
    area_shape_ =
        area_->create_child<engine::CollisionShape2D>("AreaShape", engine::Shape2D::circle(AREA_RADIUS));
    pierce_shape_ = area_->create_child<engine::CollisionShape2D>(
        "PierceShape", engine::Shape2D::rectangle(Vector2(160.0f, 16.0f)));
    beam_shape_ = area_->create_child<engine::CollisionShape2D>(
        "BeamShape", engine::Shape2D::rectangle(Vector2(24.0f, 120.0f)));
    // The shapes stay disabled between uses. setup_fx enables just the one an ultimate needs, and
    // finish_reset disables all three again.
    for (engine::CollisionShape2D* s : {area_shape_, pierce_shape_, beam_shape_})
        s->set_disabled(true);
    area_->set_monitoring(false);
    area_->set_monitorable(false);
    area_->hide();
    self_destruct_ = create_child<engine::Timer>("SelfDestruct");
    self_destruct_->set_one_shot(true);
    self_destruct_->set_wait_time(SELF_DESTRUCT_SEC);
    self_destruct_->timeout.connect(this, [this] {
        if (active) reset();
    });
    // The sprite, the ring's player and the timer can each end a use. Whichever comes first wins,
    // because reset ignores calls while active is false.
    sprite_->animation_finished.connect(this, [this] { reset(); });
    anim_player_->animation_finished.connect(this, [this](StringName) { reset(); });
    sprite_->hide();
    ring_->hide();
    hide();
    // Parking spot for an idle effect, the same one finish_reset returns it to.
    set_position(Vector2(-100.0f, -100.0f));
}

void AbilityEffect::_enter_tree() {
    build_animations();
}

namespace {

// The sprite's animations, the same for every effect: built once and shared, once all their art is
// there (while some is missing each effect builds its own, so art that appears later is used). Without
// an effect in a tree to load the art through, the animations have no frames yet: those frameless ones
// are the same for every effect too, built once and shared until the effect takes its art.
engine::Ref<engine::SpriteFrames> sprite_animations(const engine::Node* effect) {
    // An effect outside a tree also gets the complete set if an earlier effect has already built
    // it. Otherwise its set has the names but no frames, so has_animation still answers yes in
    // setup_fx and the same branch is taken.
    static engine::Ref<engine::SpriteFrames> shared;
    if (shared) return shared;
    static engine::Ref<engine::SpriteFrames> frameless;
    if (effect == nullptr && frameless) return frameless;
    auto frames = engine::make_ref<engine::SpriteFrames>();
    bool complete = true;
    for (const auto& [name, strip] : SPRITE_ANIMATIONS) {
        const StringName key(name);
        frames->add_animation(key);
        // A looping animation would not finish, and the sprite's animation_finished is one of the
        // signals that bring the effect back.
        frames->set_animation_loop(key, false);
        frames->set_animation_speed(key, 12.0);
        engine::Ref<engine::Texture> tex = effect != nullptr ? baked_texture(*effect, strip) : nullptr;
        if (tex)
            frames->add_frames_from_strip(key, tex, AbilityEffect::FRAME_SIZE);
        else
            complete = false;
    }
    if (complete) shared = frames;
    if (effect == nullptr) frameless = frames;
    return frames;
}

} // namespace

void AbilityEffect::build_animations() {
    // The art comes from the tree's texture cache: an effect set up before it is in a tree takes its
    // art as it enters one.
    if (!art_loaded_ && is_inside_tree()) {
        // Set before loading and not cleared here, so an effect tries for its art once, even if a
        // strip turns out to be missing.
        art_loaded_ = true;
        sprite_->set_sprite_frames(sprite_animations(this));
        if (engine::Ref<engine::Texture> ring = baked_texture(*this, BURST)) {
            ring_->set_texture(ring);
            ring_->set_hframes(4);
        }
    }
    // The ring's animations need no art, so they are built on the first call, in a tree or not.
    // The separate flag lets a later call swap in the art without adding them twice.
    if (built_) return;
    built_ = true;
    if (!art_loaded_) sprite_->set_sprite_frames(sprite_animations(nullptr));
    for (std::string_view name : PLAYER_ANIMATIONS) {
        auto anim = engine::make_ref<engine::Animation>(PLAYER_ANIMATION_SEC);
        engine::Sprite2D* ring_sprite = ring_;
        const int frame = anim->add_value_track<double>(
            [ring_sprite](const double& f) { ring_sprite->set_frame(std::clamp(static_cast<int>(f), 0, 3)); },
            ring_);
        anim->value_track_insert_key<double>(frame, 0.0, 0.0);
        // The value is cut down to a whole frame number, so ending at 3.99 gives each of the four
        // frames about a quarter of the time. Ending at 3.0 would show the last frame only at the
        // very end.
        anim->value_track_insert_key<double>(frame, PLAYER_ANIMATION_SEC, 3.99);
        const int grow = anim->add_value_track<double>(
            [ring_sprite](const double& s) {
                ring_sprite->set_scale(Vector2(static_cast<float>(s), static_cast<float>(s)));
            },
            ring_);
        anim->value_track_insert_key<double>(grow, 0.0, 0.5);
        anim->value_track_insert_key<double>(grow, PLAYER_ANIMATION_SEC, 1.5);
        anim_player_->add_animation(StringName(name), anim);
        // setup_fx looks names up in this set to decide whether the ring can play them.
        anim_player_names.insert(StringName(name));
    }
}

AbilityEffect::AreaShape AbilityEffect::shape_for(const StringName& anim) {
    if (anim.equals("ultimate_pierce")) return AreaShape::PIERCE;
    if (anim.equals("ultimate_spearfall")) return AreaShape::BEAM;
    return AreaShape::AREA;
}

// An exact name wins; after that the first table row whose name occurs inside the given one
// decides, so row order matters. For example, "ultimate_shadow_slash" would get the slash strip,
// as "slash" stands before "shadow", while "ultimate_pierce" contains no listed name and gets the
// burst.
std::string AbilityEffect::strip_for(const StringName& anim) {
    const std::string_view n = anim.str();
    for (const auto& [name, strip] : SPRITE_ANIMATIONS)
        if (n == name) return strip;
    // An ultimate draws with the family its name points to, else a burst.
    for (const auto& [name, strip] : SPRITE_ANIMATIONS)
        if (n.find(name) != std::string_view::npos) return strip;
    return BURST;
}

engine::CollisionShape2D* AbilityEffect::get_shape(AreaShape shape) const {
    switch (shape) {
        case AreaShape::PIERCE:
            return pierce_shape_;
        case AreaShape::BEAM:
            return beam_shape_;
        case AreaShape::AREA:
            return area_shape_;
    }
    return area_shape_;
}

UltimateEffect* AbilityEffect::get_ultimate_effect() const {
    return ultimate_effect_.get();
}

// Relies on finish_reset having left the ring hidden and the shapes disabled, since it does not do
// so itself. The fields are filled before anything plays, because the handlers and tasks read them
// later.
void AbilityEffect::setup_fx(const AbilityFxSetup& setup) {
    build_animations();
    // Makes tasks still waiting from the previous use give up when they wake, so they neither hit
    // with the new cast's data nor park the effect while it plays.
    ++use_;
    // 1. The use.
    animation = setup.anim.str().empty() ? StringName(DEFAULT_ANIMATION) : setup.anim;
    // Held weakly, as either character may be gone by the time the hits are delivered.
    sender = engine::WeakRef<Character>(setup.sender);
    target = engine::WeakRef<Character>(setup.target);
    ability_index = setup.a_index;
    speed_scale = setup.target_speed;
    cast_id = setup.cast_id;
    ability_name = setup.ability_name;
    aoe_size = setup.target_size;
    ultimate = setup.is_ultimate;
    aoe_type = setup.aoe_type;
    suppress_gameplay_callback = setup.suppress_gameplay_callback;
    triggered = false;
    active = true;

    // 2. Facing and size.
    Vector2 scale(1.0f, 1.0f);
    // A mob's effect is mirrored through a negative x scale. With an aoe_size of 20 the size
    // factor is 2, so a mob's effect gets (-2, 2) and a hero's (2, 2).
    if (setup.sender != nullptr && setup.sender->is_mob()) scale.x = -1.0f;
    aoe = aoe_size > 0;
    if (aoe) scale *= static_cast<float>(aoe_size) / 10.0f;
    set_scale(scale);
    show();

    // 3. The red explosion keeps its own sprite size.
    const double sprite_scale = animation.equals("red_explosion") ? RED_EXPLOSION_SCALE : setup.target_scale;

    // 4. Nothing to play on.
    if (setup.target == nullptr) {
        // This works only because active is already true. Without an area, available is emitted
        // before setup_fx returns; with one, reset first waits its two physics frames.
        reset();
        return;
    }
    set_global_position(setup.target->get_global_position());
    should_hit_mobs = setup.target->is_mob();
    should_hit_heroes = !should_hit_mobs;

    // 5. Sprite size and speed.
    const float s = static_cast<float>(sprite_scale);
    sprite_->set_scale(Vector2(s, s));
    sprite_->set_speed_scale(static_cast<float>(speed_scale));
    anim_player_->set_speed_scale(speed_scale);
    // The effect returns to its pool on the battle's clock, so the pool hands out its effects in the
    // same order at every game speed.
    self_destruct_->set_speed_scale(speed_scale);

    // 6. What plays.
    const bool is_ultimate_anim = animation.str().rfind("ultimate", 0) == 0;
    if (is_ultimate_anim) {
        get_shape(shape_for(animation))->set_disabled(false);
        sprite_->hide();
        // The effect's ultimate visual is played again when its last use is over; one still playing
        // finishes on its own and a new one takes its place.
        UltimateEffect* made = ultimate_effect_.get();
        const bool again = made != nullptr && made->is_spent();
        auto aim = [&](UltimateEffect& u) {
            u.target_animation = animation;
            u.speed = speed_scale;
            u.from = engine::WeakRef<Character>(setup.sender);
            u.game_manager = setup.game;
            u.audio = setup.audio;
            u.zones = setup.zones;
            u.effects = setup.effects;
            u.rng = setup.rng;
        };
        if (again) {
            aim(*made);
        } else {
            if (made != nullptr) made->kept_for_reuse = false;
            auto fresh = std::make_unique<UltimateEffect>();
            // The values go in before add_child, so they are already there when the visual enters
            // the tree.
            aim(*fresh);
            fresh->kept_for_reuse = true;
            made = add_child(std::move(fresh));
            ultimate_effect_ = engine::WeakRef<UltimateEffect>(made);
        }
        // Without this, a reused visual would keep the old handlers beside the new ones, and a use
        // without an area could still start the overlap check of an earlier one.
        if (again) { // its last use's handlers are done with
            ultimate_triggered_.disconnect();
            ultimate_finished_.disconnect();
        }
        if (aoe) ultimate_triggered_ = made->triggered.connect(this, [this] { aoe_trigger_overlap(); });
        // The self-destruct timer is not started on this branch, so this signal is what ends an
        // ultimate's use.
        ultimate_finished_ = made->finished.connect(this, [this] { reset(); });
        // Comes after the connections, so a signal sent right at the start still finds its
        // handlers.
        if (again) made->play_again();
    } else if (sprite_->get_sprite_frames()->has_animation(animation)) {
        sprite_->show();
        sprite_->play(animation);
        self_destruct_->start();
    } else if (anim_player_names.contains(animation)) {
        sprite_->hide();
        ring_->show();
        anim_player_->play(animation);
        self_destruct_->start();
    } else {
        sprite_->show();
        sprite_->play(StringName(DEFAULT_ANIMATION));
        self_destruct_->start();
    }

    // 7. An ultimate cast without an area shows larger.
    if (ultimate && !aoe) set_scale(get_scale() * static_cast<float>(ULTIMATE_GROWTH));

    // 8. An ordinary area effect hits at once.
    if (aoe && !is_ultimate_anim) {
        // The product is cut to a whole number before aoe_trigger_distance multiplies it by
        // DISTANCE_UNIT, so fractions of a step are lost.
        aoe_trigger_distance(static_cast<int64_t>(static_cast<double>(aoe_size) * DISTANCE_FACTOR));
        self_destruct_->start();
    }
}

void AbilityEffect::aoe_trigger_distance(int64_t distance) {
    if (!aoe || triggered) return;
    if (suppress_gameplay_callback) {
        // Marking the hit as done, though nothing is delivered, lets reset clean up without
        // waiting.
        triggered = true;
        return;
    }
    Character* centre = target.get();
    if (centre != nullptr) {
        const AreaUnits::Side side = centre->is_hero() ? AreaUnits::Side::HEROES : AreaUnits::Side::MOBS;
        std::vector<Character*> hits =
            AreaUnits::near(*centre, centre->get_global_position(),
                            static_cast<double>(distance * DISTANCE_UNIT), side, centre);
        // Added after the search, so the target is hit even when nobody else is near.
        hits.push_back(centre);
        deliver(hits);
    }
    triggered = true;
}

void AbilityEffect::aoe_trigger_overlap() {
    if (suppress_gameplay_callback) {
        triggered = true;
        return;
    }
    const float s = static_cast<float>(aoe_size) / 10.0f;
    area_->set_scale(Vector2(s, s));
    area_->set_monitoring(true);
    area_->show();
    start_task(overlap_collection());
}

// Gives physics two frames to register overlaps with the area just switched on. It does not check
// active, so a visual that ends right after its trigger still lands its hits, while triggered
// keeps them from landing twice.
engine::Task AbilityEffect::overlap_collection() {
    const uint64_t use = use_;
    co_await engine::next_physics_frame();
    co_await engine::next_physics_frame();
    if (use != use_ || !aoe || triggered) co_return;
    const AreaUnits::Side side = should_hit_mobs ? AreaUnits::Side::MOBS : AreaUnits::Side::HEROES;
    deliver(AreaUnits::inside(*area_, side));
    triggered = true;
}

void AbilityEffect::deliver(const std::vector<Character*>& targets) {
    Character* from = sender.get();
    // With the sender gone the hits are dropped, yet the callers still mark the use as triggered.
    if (from == nullptr) return;
    aoe_impact(*from, targets, ability_index, ultimate, aoe_type, cast_id, ability_name.str());
}

void AbilityEffect::reset() {
    if (!active) return;
    hide();
    // Cleared before the cleanup, so a further end signal cannot run it twice.
    active = false;
    if (aoe && !triggered) {
        // An area hit may still be pending here. Cleaning up at once would switch off the area
        // before overlap_collection has read it.
        start_task(reset_after_frames());
        return;
    }
    finish_reset();
}

engine::Task AbilityEffect::reset_after_frames() {
    const uint64_t use = use_;
    co_await engine::next_physics_frame();
    co_await engine::next_physics_frame();
    if (use != use_) co_return; // started again meanwhile: that use returns on its own
    finish_reset();
}

void AbilityEffect::finish_reset() {
    // A timer left running could cut the next use short.
    self_destruct_->stop();
    set_position(Vector2(-100.0f, -100.0f));
    should_hit_mobs = false;
    should_hit_heroes = false;
    sprite_->stop();
    sprite_->hide();
    ring_->hide();
    anim_player_->stop();
    area_->set_monitoring(false);
    area_->hide();
    for (engine::CollisionShape2D* s : {area_shape_, pierce_shape_, beam_shape_})
        s->set_disabled(true);
    // Must stay last: a listener may start the effect again straight away, and cleanup after this
    // point would undo the new use.
    available.emit();
}

} // namespace game
