/*
 * Assembles a figure from layered child nodes and plays looks on it that are built in code as
 * animation tracks. The constructor creates the layers and players, then the animations that point
 * at them, and leaves the figure transparent. Entering the tree starts a timed wait that ends in
 * show_character, which chooses strip, glow and look from the class and the evolved and ascended
 * flags. Evolving runs through the same method again: the flash animation calls back half-way,
 * sets the flag and shows the figure anew.
 */
#include "scenes/screens/trailer_character.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/render/material.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "resources/strip_frames.h"
#include "scenes/screens/ascension_figure.h"

namespace game {

using engine::Color;
using engine::StringName;
using engine::Vector2;

namespace {

// Two pale wings behind an ascended figure.
class Wings : public engine::Node2D {
public:
    Wings() : engine::Node2D("Wings") {}
    const char* get_class_name() const override { return "TrailerWings"; }

protected:
    void _draw(engine::CanvasDrawer& drawer) override {
        const Color color(0.95f, 0.93f, 0.80f, 0.75f);
        // The side factor mirrors one outline about x = 0, so an edit to the points changes both
        // wings alike.
        for (const float side : {-1.0f, 1.0f}) {
            const std::vector<Vector2> wing{{side * 3.0f, -6.0f},  {side * 17.0f, -16.0f},
                                            {side * 21.0f, -8.0f}, {side * 16.0f, -1.0f},
                                            {side * 19.0f, 4.0f},  {side * 5.0f, 2.0f}};
            drawer.draw_polygon(wing, color);
        }
    }
};

// A soft halo in the class's aura colour.
class Halo : public engine::Node2D {
public:
    explicit Halo(Color color) : engine::Node2D("GlowEffect"), color_(color) {}
    const char* get_class_name() const override { return "TrailerHalo"; }

protected:
    void _draw(engine::CanvasDrawer& drawer) override {
        // Draws discs of radius 18, 12 and 6 over each other. Their faint alphas add up towards
        // the middle, from 0.12 at the rim through about 0.23 to about 0.32, which gives the soft
        // falloff without a texture.
        for (int ring = 3; ring >= 1; --ring)
            drawer.draw_circle(Vector2(0.0f, 0.0f), 6.0f * static_cast<float>(ring),
                               Color(color_.r, color_.g, color_.b, 0.12f), true);
    }

private:
    // Only red, green and blue are used; the alpha is fixed in _draw.
    Color color_;
};

// The combining effect of an ascended figure: two sparks, one of each class, circling into one.
class CombineRing : public engine::Node2D {
public:
    CombineRing() : engine::Node2D("CombineEffect") {}
    const char* get_class_name() const override { return "TrailerCombineRing"; }
    // The phase runs from 0 to 1 over one loop. The redraw request is needed because changing the
    // number alone does not repaint the node.
    void set_phase(float phase) {
        phase_ = phase;
        queue_redraw();
    }

protected:
    void _draw(engine::CanvasDrawer& drawer) override {
        // Over one loop the radius shrinks from 14 to 7 while the sparks make two full turns. At
        // phase 0.25, for example, the radius is 12.25 and the turn is half a circle.
        const float radius = 14.0f * (1.0f - 0.5f * phase_);
        const float turn = phase_ * 4.0f * std::numbers::pi_v<float>;
        for (int k = 0; k < 2; ++k) {
            // The second spark is half a turn ahead, so the two stay opposite each other.
            const float a = turn + static_cast<float>(k) * std::numbers::pi_v<float>;
            // Halving the vertical part flattens the circle into an ellipse, as if seen at a
            // slant, and the -4 lifts it above the figure's origin.
            const Vector2 at(std::cos(a) * radius, std::sin(a) * radius * 0.5f - 4.0f);
            drawer.draw_circle(at, 2.0f,
                               k == 0 ? Color(1.0f, 0.85f, 0.3f, 0.9f) : Color(0.5f, 0.8f, 1.0f, 0.9f), true);
        }
    }

private:
    float phase_ = 0.0f;
};

} // namespace

TrailerCharacter::TrailerCharacter(std::string name) : engine::Node2D(std::move(name)) {
    // The layers are added back to front: wings, halo, glow copy, main sprite, sparks. Reordering
    // these calls changes what covers what.
    wings = add_child(std::make_unique<Wings>());
    glow_effect = add_child(std::make_unique<Halo>(Color(1.0f, 1.0f, 1.0f, 1.0f)));
    glow_sprite = create_child<engine::AnimatedSprite2D>("GlowSprite");
    glow_sprite->hide();
    sprite = create_child<engine::AnimatedSprite2D>("Sprite");
    sprite->frame_changed.connect(this, [this] { _on_sprite_frame_changed(); });
    combine_effect = add_child(std::make_unique<CombineRing>());
    combine_effect->hide();
    anim_player = create_child<engine::AnimationPlayer>("AnimationPlayer");
    combine_player = create_child<engine::AnimationPlayer>("CombinePlayer");
    // Must come after the nodes above, since the tracks capture the sprite and the ring as plain
    // pointers and the animations are added to both players.
    build_animations();
    // Nothing shows before show_character.
    set_modulate(Color(1.0f, 1.0f, 1.0f, 0.0f));
}

void TrailerCharacter::build_animations() {
    // The looks move, scale and tint the sprite child and not the figure itself, so the position
    // given to the figure in its scene is left alone. The lambdas copy this pointer because the
    // tracks outlive the function.
    engine::Node2D* body = sprite;
    auto scale_track = [body](engine::Animation& a) {
        return a.add_value_track<Vector2>([body](const Vector2& s) { body->set_scale(s); }, body);
    };
    auto bob_track = [body](engine::Animation& a) {
        return a.add_value_track<Vector2>([body](const Vector2& p) { body->set_position(p); }, body);
    };
    auto add = [this](const char* name, engine::Ref<engine::Animation> a) {
        anim_player->add_animation(StringName(name), std::move(a));
    };
    {
        // Pops in.
        auto a = engine::make_ref<engine::Animation>(0.3);
        const int s = scale_track(*a);
        // Grows from a fifth of its size, overshoots to 1.15 and settles at exactly 1, the scale
        // the other looks start from.
        a->value_track_insert_key(s, 0.0, Vector2(0.2f, 0.2f));
        a->value_track_insert_key(s, 0.2, Vector2(1.15f, 1.15f));
        a->value_track_insert_key(s, 0.3, Vector2(1.0f, 1.0f));
        add(ENTERED, a);
    }
    {
        // A short lunge forward and back.
        auto a = engine::make_ref<engine::Animation>(1.2, engine::Animation::LOOP_LINEAR);
        const int p = bob_track(*a);
        a->value_track_insert_key(p, 0.0, Vector2(0.0f, 0.0f));
        a->value_track_insert_key(p, 0.15, Vector2(3.0f, -1.0f));
        // The lunge is over at 0.4 of 1.2 seconds, and the rest of the loop is a pause. The last
        // key equals the first, so the loop restarts without a jump.
        a->value_track_insert_key(p, 0.4, Vector2(0.0f, 0.0f));
        add(ANIMATE_ABILITY, a);
    }
    {
        // A higher leap with a swell.
        auto a = engine::make_ref<engine::Animation>(1.0, engine::Animation::LOOP_LINEAR);
        const int p = bob_track(*a);
        a->value_track_insert_key(p, 0.0, Vector2(0.0f, 0.0f));
        a->value_track_insert_key(p, 0.25, Vector2(0.0f, -5.0f));
        a->value_track_insert_key(p, 0.5, Vector2(0.0f, 0.0f));
        const int s = scale_track(*a);
        a->value_track_insert_key(s, 0.0, Vector2(1.0f, 1.0f));
        a->value_track_insert_key(s, 0.25, Vector2(1.1f, 1.1f));
        // Leap and swell share their key times, so the figure is largest at the top; the second
        // half of the loop is rest.
        a->value_track_insert_key(s, 0.5, Vector2(1.0f, 1.0f));
        add(ANIMATE_ULTIMATE, a);
    }
    {
        // Rises 4 pixels and sinks back over the full loop with no pause, which reads as hovering.
        // The length is repeated in show_character's random seek.
        auto a = engine::make_ref<engine::Animation>(0.8, engine::Animation::LOOP_LINEAR);
        const int p = bob_track(*a);
        a->value_track_insert_key(p, 0.0, Vector2(0.0f, 0.0f));
        a->value_track_insert_key(p, 0.4, Vector2(0.0f, -4.0f));
        a->value_track_insert_key(p, 0.8, Vector2(0.0f, 0.0f));
        add(FLY, a);
    }
    {
        auto a = engine::make_ref<engine::Animation>(0.8, engine::Animation::LOOP_LINEAR);
        const int s = scale_track(*a);
        a->value_track_insert_key(s, 0.0, Vector2(1.0f, 1.0f));
        // Wider and lower at the middle of the loop, a squash that makes a grounded monster sway.
        a->value_track_insert_key(s, 0.4, Vector2(1.05f, 0.95f));
        a->value_track_insert_key(s, 0.8, Vector2(1.0f, 1.0f));
        add(MOB, a);
    }
    {
        // A white flash; the synergy form takes over at its height.
        auto a = engine::make_ref<engine::Animation>(0.6);
        const int c = a->add_value_track<Color>([body](const Color& m) { body->set_modulate(m); }, body);
        a->value_track_insert_key(c, 0.0, Color(1.0f, 1.0f, 1.0f, 1.0f));
        // Components above 1 brighten the strip's own colours well past normal.
        a->value_track_insert_key(c, 0.3, Color(3.0f, 3.0f, 3.0f, 1.0f));
        a->value_track_insert_key(c, 0.6, Color(1.0f, 1.0f, 1.0f, 1.0f));
        const int calls = a->add_method_track(this);
        // Same time as the brightest key, so the change of strip is masked by the flash. Move the
        // two keys together.
        a->method_track_insert_key(calls, 0.3, [this] { change_to_evolved(); });
        add(EVOLVE, a);
    }
    {
        auto a = engine::make_ref<engine::Animation>(COMBINE_LENGTH, engine::Animation::LOOP_LINEAR);
        // The cast relies on the constructor having stored a CombineRing in this Node2D pointer.
        auto* ring = static_cast<CombineRing*>(combine_effect);
        const int phase = a->add_value_track<float>([ring](const float& f) { ring->set_phase(f); }, ring);
        a->value_track_insert_key(phase, 0.0, 0.0f);
        a->value_track_insert_key(phase, COMBINE_LENGTH, 1.0f);
        combine_player->add_animation(StringName(COMBINE), a);
    }
}

void TrailerCharacter::_ready() {
    start_task(show_after_wait());
}

engine::Task TrailerCharacter::show_after_wait() {
    // The wait suspends this coroutine only. The node is in the tree meanwhile but still
    // transparent.
    co_await engine::wait_seconds(wait_time);
    show_character();
}

void TrailerCharacter::show_character() {
    // Without a class the figure stays transparent and shown stays false.
    if (!char_resource) return;
    shown = true;
    set_modulate(Color(1.0f, 1.0f, 1.0f, 1.0f));
    const CharClass& cls = *char_resource;
    // An evolved figure whose class has no synergy strip falls back to the ordinary one. Both
    // choices are members of the class's art, so the reference binds without a copy.
    const std::string& texture =
        is_evolved && !cls.art.syn_texture.empty() ? cls.art.syn_texture : cls.art.char_texture;
    // If no texture comes back, the sprite keeps the frames it had and the look below still
    // starts.
    if (engine::Ref<engine::Texture> strip = AscensionFigure::texture_of(*this, engine::Variant(texture))) {
        engine::Ref<engine::SpriteFrames> frames = StripFrames::create_frames_from_horizontal_strip(strip);
        sprite->set_sprite_frames(frames);
        sprite->play(StringName("default"));
        if (cls.art.emissive) {
            glow_sprite->set_sprite_frames(StripFrames::build_padded_spriteframes_from_existing(
                frames, static_cast<int64_t>(GLOW_PADDING)));
            glow_sprite->set_material(engine::Material::glow(cls.art.emissison_color));
            // Puts the copy in step straight away; after this the frame_changed handler keeps it
            // there.
            glow_sprite->set_frame(sprite->get_frame());
            glow_sprite->show();
        }
    }
    engine::RandomNumberGenerator& rng = engine::global_rng();
    if (cls.is_hero) {
        // Ascended is tested first, so it wins when both flags are set.
        if (is_ascended) {
            wings->show();
            glow_effect->show();
            combine_effect->show();
            anim_player->play(StringName(ENTERED));
            combine_player->play(StringName(COMBINE));
            // Starts between 1 and 3 seconds into the 4-second loop, a phase of 0.25 to 0.75, so
            // that several ascended figures do not circle in unison.
            combine_player->seek(1.0 + rng.randf() * 2.0, true);
        } else if (is_evolved) {
            wings->hide();
            glow_effect->hide();
            // Queued, not played, because this also runs from inside "evolve" at 0.3 seconds.
            // Playing here would cut the flash at its peak and leave the sprite over-bright;
            // queued, the leap waits until the tint is back to normal.
            anim_player->queue(StringName(ANIMATE_ULTIMATE));
        } else {
            wings->hide();
            glow_effect->hide();
            anim_player->play(StringName(ANIMATE_ABILITY));
        }
        return;
    }
    wings->hide();
    glow_effect->hide();
    // A boss gets no body animation, though its strip was started above.
    if (cls.is_boss) return;
    anim_player->play(StringName(cls.flying ? FLY : MOB));
    // 0.8 is the length of both monster loops, so any point of the loop can come up. Keep it equal
    // to the lengths in build_animations.
    anim_player->seek(rng.randf() * 0.8, true);
    // A speed between 0.85 and 1.10 lets monsters of one kind drift apart even if they start close
    // together.
    anim_player->set_speed_scale(0.85 + rng.randf() * 0.25);
}

void TrailerCharacter::evolve() {
    // Replaces the current look at once, but is_evolved turns true only when the animation reaches
    // its call at 0.3 seconds.
    anim_player->play(StringName(EVOLVE));
}

void TrailerCharacter::change_to_evolved() {
    // Set before show_character, which reads the flag to choose both the strip and the look.
    is_evolved = true;
    show_character();
}

void TrailerCharacter::_on_sprite_frame_changed() {
    // The glow copy has frames only for an emissive class, and the main sprite may change frame
    // before they are assigned, hence the test. Frame numbers match because the copy is built from
    // the main sprite's frames.
    if (glow_sprite->get_sprite_frames()) glow_sprite->set_frame(sprite->get_frame());
}

} // namespace game
