#include "scenes/objects/ultimate_effect.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/dictionary.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/battle_director_interface.h"
#include "resources/connection_faults.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "scenes/characters/character.h"
#include "scenes/objects/ability_effect.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/zone_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;

UltimateEffect::UltimateEffect() : engine::Node2D("UltimateEffect") {
    anim_player_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    missile_ = create_child<engine::AnimatedSprite2D>("Missile");
}

bool UltimateEffect::lingers(std::string_view name) {
    return name.find("fire") != std::string_view::npos || name.find("meteor") != std::string_view::npos;
}

bool UltimateEffect::shakes_hard(std::string_view name) {
    return name.find("slam") != std::string_view::npos || name.find("meteor") != std::string_view::npos;
}

bool UltimateEffect::watery(std::string_view name) {
    return name.find("water") != std::string_view::npos || name.find("wave") != std::string_view::npos ||
           name.find("tide") != std::string_view::npos;
}

engine::Ref<engine::Animation> UltimateEffect::make_animation(const StringName& name) {
    auto anim = engine::make_ref<engine::Animation>(LENGTH_SEC);
    const int track = anim->add_method_track(this);
    const std::string_view n = name.str();
    anim->method_track_insert_key(track, 0.0, [this] { random_speed(0.1); });
    anim->method_track_insert_key(track, 0.0, [this] { random_missile_scale(); });
    anim->method_track_insert_key(track, 0.0, [this] { randomize_flip_h(missile_); });
    anim->method_track_insert_key(track, STRIKE_AT_SEC, [this] { aoe_trigger(); });
    const double shake = shakes_hard(n) ? 0.8 : 0.4;
    anim->method_track_insert_key(track, STRIKE_AT_SEC, [this, shake] { screen_shake(shake); });
    const int64_t sound = lingers(n) ? 2 : (shakes_hard(n) ? 1 : 0);
    anim->method_track_insert_key(track, STRIKE_AT_SEC, [this, sound] { play_audio(sound); });
    if (lingers(n)) anim->method_track_insert_key(track, STRIKE_AT_SEC + 0.05, [this] { linger_fire(); });
    if (watery(n)) anim->method_track_insert_key(track, STRIKE_AT_SEC + 0.1, [this] { fish(); });
    return anim;
}

namespace {

// The missile's frames of an ultimate animation, shared by every effect that plays it once all its art
// is there.
engine::Ref<engine::SpriteFrames> missile_frames(const engine::Node& effect, const StringName& animation) {
    static std::unordered_map<StringName, engine::Ref<engine::SpriteFrames>> shared;
    auto it = shared.find(animation);
    if (it != shared.end()) return it->second;
    auto frames = engine::make_ref<engine::SpriteFrames>();
    if (engine::Ref<engine::Texture> tex = baked_texture(effect, AbilityEffect::strip_for(animation))) {
        frames->add_frames_from_strip(StringName("default"), tex, UltimateEffect::FRAME_SIZE);
        const int count = std::max(frames->get_frame_count(StringName("default")), 1);
        frames->set_animation_speed(StringName("default"), double(count) / UltimateEffect::LENGTH_SEC);
        frames->set_animation_loop(StringName("default"), false);
        shared.emplace(animation, frames);
    }
    return frames;
}

} // namespace

void UltimateEffect::_enter_tree() {
    if (entered_) return; // entered once already
    entered_ = true;
    anim_player_->animation_finished.connect(this, [this](StringName) { on_animation_finished(); });
    begin_use();
}

void UltimateEffect::play_again() {
    if (!entered_) return; // its first use starts when it enters the tree
    begin_use();
}

void UltimateEffect::begin_use() {
    ending_ = false;
    spent_ = false;
    engine::Color opaque = get_modulate();
    opaque.a = 1.0f;
    set_modulate(opaque);
    show();
    if (missile_for_ != target_animation || !missile_->get_sprite_frames()) {
        missile_->set_sprite_frames(missile_frames(*this, target_animation));
        missile_for_ = target_animation;
    }
    missile_->stop();
    missile_->set_speed_scale(static_cast<float>(speed));
    missile_->play(StringName("default"));

    if (!anim_player_->has_animation(target_animation))
        anim_player_->add_animation(target_animation, make_animation(target_animation));
    anim_player_->stop();
    anim_player_->set_speed_scale(speed);
    anim_player_->play(target_animation);
}

void UltimateEffect::on_animation_finished() {
    if (ending_) return;
    ending_ = true;
    engine::Color clear = get_modulate();
    clear.a = 0.0f;
    if (fade_ && is_inside_tree() && get_tree()->replay_tween(fade_)) {
        fade_to_->to(clear);
        fade_->set_speed_scale(speed);
        return;
    }
    fade_ = create_tween();
    // The fade ends the use on the battle's clock, so the effect is free again at the same moment of
    // the battle at every game speed.
    fade_->set_speed_scale(speed);
    fade_to_ = fade_->tween_property(modulate_property(), clear, FADE_SEC);
    fade_->tween_callback(
        [this] {
            if (!kept_for_reuse) {
                finished.emit();
                queue_free();
                return;
            }
            // Spent before the holder hears of it: the holder may start the next use at once.
            spent_ = true;
            hide();
            missile_->stop();
            finished.emit();
        },
        this);
}

void UltimateEffect::aoe_trigger() {
    triggered.emit();
}

void UltimateEffect::linger_fire() {
    Character* caster = from.get();
    if (caster == nullptr || !is_inside_tree()) return;
    if (zones == nullptr) {
        ConnectionFaults::missing("zone manager", "an ultimate's burning patch");
        return;
    }
    engine::Dictionary config;
    config[StringName("size")] = LINGER_SIZE;
    // Game seconds: the zone counts them down at the game speed.
    config[StringName("lifetime")] = LINGER_LIFETIME_SEC;
    zones->spawn_zone_at(get_global_position(),
                         engine::Dictionary{{StringName(keys::status::BURN), int64_t(3)}}, 0,
                         StringName("burn"), caster, config);
}

void UltimateEffect::random_speed(double variation) {
    // The speed decides when the strike lands and the burning patch is laid, so it is a fight roll
    // that replays with the seed, not a look.
    // The draw moves the speed in steps of the game speed's own factor (at speed 1 by the draw itself),
    // so the strike lands at the same moment of the battle at every game speed.
    if (rng == nullptr) {
        ConnectionFaults::missing("random streams", "an ultimate's visual");
        return;
    }
    const double drawn = rng->randf_range(RNG::COMBAT, -variation, variation);
    const double game_factor = std::max(speed, 0.05);
    anim_player_->set_speed_scale(std::max(anim_player_->get_speed_scale() + drawn * game_factor, 0.05));
}

void UltimateEffect::random_missile_scale() {
    const float s = static_cast<float>(engine::global_rng().randf_range(0.8, 1.0));
    missile_->set_scale(engine::Vector2(s, s));
}

void UltimateEffect::fish() {
    if (!is_inside_tree()) return;
    const double real = get_tree()->get_frame_time().real;
    if (real <= 0.0 || 1.0 / real <= FISH_MIN_FPS) return;
    if (engine::global_rng().randf() >= FISH_CHANCE) return;
    if (effects != nullptr) effects->spawn_fish(get_global_position());
}

void UltimateEffect::randomize_flip_h(engine::AnimatedSprite2D* sprite) {
    if (sprite != nullptr) sprite->set_flip_h(engine::global_rng().randf() < 0.5);
}

void UltimateEffect::play_audio(int64_t index) {
    if (audio != nullptr) audio->play_ultimate_sfx(index);
}

void UltimateEffect::screen_shake(double amount) {
    if (game_manager != nullptr) game_manager->screen_shake(amount);
}

} // namespace game
