/*
 * Draws one ground cell as a swaying bramble, a flame or a motes emitter. The constructor builds
 * the child nodes and animations once; apply_type() then resets the cell and starts the look that
 * fx_type names, with fresh random variations. Entering the tree, leaving the pool, waking and
 * setup all go through apply_type(), so it may run several times for one use and the last run
 * decides what shows.
 */
#include "scenes/objects/zone_effect.h"

#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/render/atlas_texture.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "scenes/objects/baked_art.h"

namespace game {

using engine::Animation;
using engine::Color;
using engine::StringName;
using engine::Vector2;

namespace {

// Callers rely on the order: 0 is brambles, 1 is burn, and 2 to 5 stand for emitters 0 to 3, so
// EMITTER_LOOKS and EMITTER_NAMES have to follow the same order.
const StringName& kind(int i) {
    static const StringName names[] = {StringName("brambles"), StringName("burn"),  StringName("delirium"),
                                       StringName("regen"),    StringName("storm"), StringName("slow")};
    return names[i];
}

// Emitter tints and mote frames: delirium violet, regen green, storm yellow, slow blue.
struct EmitterLook {
    int frame;
    Color color;
    Vector2 gravity;
};
constexpr EmitterLook EMITTER_LOOKS[4] = {
    {0, Color(0.8f, 0.5f, 1.0f, 0.9f), Vector2(0.0f, -6.0f)},
    {1, Color(0.5f, 1.0f, 0.6f, 0.9f), Vector2(0.0f, -10.0f)},
    {2, Color(1.0f, 0.95f, 0.5f, 1.0f), Vector2(0.0f, 14.0f)},
    {3, Color(0.5f, 0.8f, 1.0f, 0.8f), Vector2(0.0f, 3.0f)},
};

// Draws from the engine's global generator, so the look of a cell uses up nothing from the game's
// own random streams.
double cosmetic(double low, double high) {
    return engine::global_rng().randf_range(low, high);
}

} // namespace

ZoneEffect::ZoneEffect(engine::TextureCache* textures) : engine::Node2D("ZoneEffect") {
    sprite_ = create_child<engine::Sprite2D>();
    sprite_->set_name("Sprite2D");
    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");

    const engine::Ref<engine::Texture> motes = baked_texture(textures, MOTES_TEXTURE);
    for (int i = 0; i < 4; ++i) {
        auto* e = create_child<engine::CPUParticles2D>(EMITTER_NAMES[i]);
        const EmitterLook& look = EMITTER_LOOKS[i];
        if (motes)
            e->set_texture(engine::Ref<engine::Texture>(
                engine::AtlasTexture::create(motes, strip_frame(motes, look.frame, 4.0f))));
        // The ramp ends in the same color at zero alpha, so a mote fades out over its life without
        // changing hue.
        e->set_color_ramp(look.color, Color(look.color.r, look.color.g, look.color.b, 0.0f));
        e->set_gravity(look.gravity);
        e->set_amount(4);
        e->set_lifetime(1.2);
        e->set_spread(180.0f);
        e->set_initial_velocity(1.0f, 4.0f);
        e->set_emitting(false);
        emitters_[static_cast<size_t>(i)] = e;
    }

    // Brambles sway on their root; flames flicker through the strip, three ways out of step.
    auto brambles = engine::make_ref<Animation>(1.6, Animation::LOOP_LINEAR);
    const int sway = brambles->add_value_track<double>(
        [this](const double& r) { sprite_->set_rotation(static_cast<float>(r)); }, this);
    // The last key repeats the first, so the loop closes without a jump.
    brambles->value_track_insert_key(sway, 0.0, -0.08);
    brambles->value_track_insert_key(sway, 0.8, 0.08);
    brambles->value_track_insert_key(sway, 1.6, -0.08);
    anim_->add_animation(StringName("brambles"), brambles);
    const char* fire_names[] = {"fire", "fire_2", "fire_3"};
    for (int f = 0; f < 3; ++f) {
        auto fire = engine::make_ref<Animation>(0.48, Animation::LOOP_LINEAR);
        // The value climbs by almost FIRE_FRAMES and the callback truncates and wraps it: for f =
        // 2 it runs from 2 to 5.99 and shows frames 2, 3, 0, 1. The 0.01 taken off keeps the start
        // frame from coming up again before the loop restarts.
        const int frames = fire->add_value_track<double>(
            [this](const double& v) { sprite_->set_frame(static_cast<int>(v) % FIRE_FRAMES); }, this);
        fire->value_track_insert_key(frames, 0.0, static_cast<double>(f));
        fire->value_track_insert_key(frames, 0.479, static_cast<double>(f + FIRE_FRAMES) - 0.01);
        anim_->add_animation(StringName(fire_names[f]), fire);
    }
}

void ZoneEffect::_enter_tree() {
    apply_type();
}

// Clears what the former kind left on the shared sprite, player and emitters; otherwise a
// bramble's rotation or a flame's scale would carry over to the next kind.
void ZoneEffect::reset_cell() {
    sprite_->hide();
    sprite_->set_texture({});
    sprite_->set_hframes(1);
    sprite_->set_frame(0);
    sprite_->set_scale(Vector2(1.0f, 1.0f));
    sprite_->set_rotation(0.0f);
    sprite_->set_modulate(Color::white());
    anim_->stop();
    anim_->set_speed_scale(1.0);
    for (engine::CPUParticles2D* e : emitters_)
        e->set_emitting(false);
}

void ZoneEffect::apply_type() {
    reset_cell();
    if (fx_type == kind(0)) {
        sprite_->set_texture(baked_texture(*this, BRAMBLES_TEXTURE));
        sprite_->set_hframes(BRAMBLE_FRAMES);
        sprite_->set_frame(static_cast<int>(engine::global_rng().randi_range(0, BRAMBLE_FRAMES - 1)));
        sprite_->show();
        anim_->set_speed_scale(cosmetic(0.8, 1.2));
        anim_->play(StringName("brambles"));
    } else if (fx_type == kind(1)) {
        sprite_->set_texture(baked_texture(*this, FIRE_TEXTURE));
        sprite_->set_hframes(FIRE_FRAMES);
        // A draw of 0.1 to 0.25 times FIRE_ART_SCALE gives a scale of 0.5 to 1.25.
        const float s = static_cast<float>(cosmetic(0.1, 0.25)) * FIRE_ART_SCALE;
        sprite_->set_scale(Vector2(s, s));
        sprite_->show();
        anim_->set_speed_scale(cosmetic(0.8, 1.2));
        static const StringName fires[] = {StringName("fire"), StringName("fire_2"), StringName("fire_3")};
        anim_->play(fires[engine::global_rng().randi_range(0, 2)]);
    } else {
        // A kind that matches no emitter, such as None, starts nothing and leaves the cell blank
        // after the reset.
        for (int i = 0; i < 4; ++i) {
            if (fx_type != kind(2 + i)) continue;
            engine::CPUParticles2D* e = emitters_[static_cast<size_t>(i)];
            if (!resting_) e->set_frozen(false); // an idle one may wait frozen (see wake_in_tree)
            e->restart();
        }
    }
}

void ZoneEffect::setup_from_zone_candidate(const engine::Dictionary& candidate) {
    static const StringName effect_type("effect_type"), none("None");
    const engine::Variant* t = candidate.getptr(effect_type);
    if (t == nullptr || t->is_nil())
        fx_type = none;
    else if (const StringName* name = t->get_if<StringName>())
        fx_type = *name;
    else
        fx_type = StringName(t->as_string());
    apply_type();
}

// fx_type survives the stay in the pool, so this starts the former kind until
// setup_from_zone_candidate() names the new one.
void ZoneEffect::on_pool_taken() {
    apply_type();
}

void ZoneEffect::on_pool_returned() {
    reset_cell();
    hide();
}

void ZoneEffect::rest_in_tree() {
    on_pool_returned();
    for (engine::CPUParticles2D* e : emitters_)
        e->set_frozen(true);
    resting_ = true;
}

void ZoneEffect::wake_in_tree() {
    // Has to be cleared before apply_type(), which thaws the chosen emitter only when the cell is
    // not resting.
    resting_ = false;
    // An emitter that neither emits nor has a particle alive would only tick doing nothing: it stays
    // frozen, out of the per-frame list, until apply_type starts it. Most cells start one or none.
    for (engine::CPUParticles2D* e : emitters_)
        if (e->is_emitting() || e->get_active_count() != 0 || e->is_one_shot()) e->set_frozen(false);
    apply_type(); // what entering the tree does
}

void ZoneEffect::play_random_fire() {
    fx_type = kind(1);
    apply_type();
}

} // namespace game
