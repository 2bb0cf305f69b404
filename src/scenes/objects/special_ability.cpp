/*
 * Runs one boss attack, from warning to impact, on the timeline of a generated animation: its keys
 * set up the art, call `activate` and shake the screen, so changing the player's speed changes the
 * pace of the whole attack. `configure` must come before the node enters the tree, because
 * `_enter_tree` starts the animation by name. Until the strike, the warning's button can weaken
 * the attack or, in the counting mode, cancel it. `triggered` marks the outcome as settled: the
 * targets go to the queue when there is an impact token, and straight to `aoe_impact` otherwise.
 * The node frees itself when its animation ends.
 */
#include "scenes/objects/special_ability.h"

#include <algorithm>
#include <string>

#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_button.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/notification_hud_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "resources/connection_faults.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/character.h"
#include "scenes/objects/area_units.h"
#include "scenes/objects/baked_art.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;
using engine::Vector2;

namespace {

constexpr const char* WARNING_TEXTURE = "res://assets/effects/special_warning.png";
constexpr const char* STRIKE_TEXTURE = "res://assets/effects/special_strike.png";
constexpr const char* BUTTON_TEXTURE = "res://assets/effects/special_button.png";
constexpr const char* BOMB_TEXTURE = "res://assets/effects/ability_fire.png";

// The attacks a boss can launch: a beam down a column and a bomb on a round patch.
struct AttackLook {
    // Serves as the animation's name too, so the name given to `configure` has to match an entry
    // here.
    const char* name;
    const char* strike;
    engine::Shape2D shape;
    Vector2 strike_scale; // the strip's frame stretched over the area
};
// The bomb's 32-pixel frame stretched by 3 is 96 wide, the diameter of its circle of radius 48.
// Shape and stretch have to be changed together to keep the picture true to the area.
constexpr AttackLook LOOKS[] = {
    {"boss_beam", STRIKE_TEXTURE, engine::Shape2D::rectangle(Vector2(48.0f, 270.0f)), Vector2(2.0f, 8.5f)},
    {"boss_bomb", BOMB_TEXTURE, engine::Shape2D::circle(48.0f), Vector2(3.0f, 3.0f)},
};

} // namespace

// Turns a game-speed step into an animation rate. A step outside the table counts as normal speed.
// Speeds from 2 up are divided by 1.25, so 2.0 plays at 1.6, while 1.5 stays 1.5; this leaves more
// time for the warning at high speed.
double SpecialAbility::rate_for(int64_t step) {
    if (step < 0 || step >= static_cast<int64_t>(GameManager::GAME_SPEEDS.size())) return 1.0;
    const double speed = GameManager::GAME_SPEEDS[static_cast<size_t>(step)];
    return speed >= 2.0 ? speed / 1.25 : speed;
}

SpecialAbility::SpecialAbility() : engine::Node2D("SpecialAbility") {
    anim_player_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    aoe_ = create_child<engine::Area2D>("AOE");
    // The area takes no part in overlap signals; `units_inside` looks the units up when they are
    // needed.
    aoe_->set_monitoring(false);
    aoe_->set_monitorable(false);
    ability_art_ = create_child<engine::Node2D>("Ability");
    beam_sprite_ = ability_art_->create_child<engine::Sprite2D>("BeamSprite");
    beam_sprite_->hide();
    beam_particles_ = ability_art_->create_child<engine::CPUParticles2D>("BeamParticles");
    area_particles_ = ability_art_->create_child<engine::CPUParticles2D>("AreaParticles");
    for (engine::CPUParticles2D* p : {beam_particles_, area_particles_}) {
        p->set_amount(60);
        p->set_emitting(false);
    }
    warning_holder_ = create_child<engine::Node2D>("Warning");
    notify_sprite_ = warning_holder_->create_child<engine::Sprite2D>("NotifySprite");
    mouse_warning_ = warning_holder_->create_child<engine::Node2D>("MouseWarning");
    disable_button_ = warning_holder_->create_child<engine::TextureButton>("DisableButton");
    // Half the width of 24 to the left centres the button under the warning.
    disable_button_->set_position(Vector2(-12.0f, 20.0f));
    disable_button_->set_size(Vector2(24.0f, 12.0f));
    disable_button_->pressed.connect(this, [this] { _on_disable_button_pressed(); });
    disable_button_->mouse_entered.connect(this, [this] { _on_disable_button_mouse_entered(); });
    count_label_ = warning_holder_->create_child<engine::Label>("CountLabel");
    count_label_->set_position(Vector2(-8.0f, -28.0f));
    // Only the counting mode, chosen in `set_modes`, shows it.
    count_label_->hide();
    set_physics_process(true);
    // Comes last because the tracks capture pointers to the children created above.
    build_animations();
}

SpecialAbility::~SpecialAbility() {
    // The game can outlive the attack, and its signal must not reach a destroyed object.
    speed_connection_.disconnect();
}

// Sender and queue are held weakly, since either may be gone by the time of the strike; each use
// checks again. A token other than zero means the queue is waiting for this attack's result.
void SpecialAbility::configure(const SpecialSceneSetup& setup) {
    sender = engine::WeakRef<Character>(setup.sender);
    queue = engine::WeakRef<AbilityManager>(setup.queue);
    ability_impact_token = setup.ability_impact_token;
    // An empty name keeps the default animation.
    if (!setup.animation.str().empty()) animation = setup.animation;
    ultimate = setup.ultimate;
    ability_index = setup.ability_index;
    cast_id = setup.cast_id;
    ability_name = setup.ability_name;
}

// Builds a timeline for each attack plus the "kill" fade. An attack's timeline is WARNING_SEC of
// blinking followed by STRIKE_SEC of strip frames, with `activate` where the two meet.
void SpecialAbility::build_animations() {
    for (const AttackLook& look : LOOKS) {
        auto anim = engine::make_ref<engine::Animation>(WARNING_SEC + STRIKE_SEC);
        const int calls = anim->add_method_track(this);
        engine::Sprite2D* beam = beam_sprite_;
        engine::Node2D* warning = warning_holder_;
        const engine::Shape2D shape = look.shape;
        const char* strike = look.strike;
        const Vector2 stretch = look.strike_scale;
        engine::Area2D* area = aoe_;
        // The set-up is a key at time 0 because every attack's animation exists on the node, but
        // only the one that is played should shape the area and the beam. The child count keeps a
        // second run from adding another shape.
        anim->method_track_insert_key(calls, 0.0, [beam, area, shape, strike, stretch] {
            beam->set_scale(stretch);
            if (area->get_child_count() == 0) area->create_child<engine::CollisionShape2D>("Shape", shape);
            if (engine::Ref<engine::Texture> tex = baked_texture(*beam, strike)) {
                beam->set_texture(tex);
                // A strip 128 wide has 4 frames. The minimum of 1 covers a texture narrower than
                // one frame, and the frame clamp below relies on it.
                beam->set_hframes(std::max(1, static_cast<int>(tex->get_width() / 32)));
            }
        });
        // The warning blinks while the strike is coming.
        const int blink = anim->add_value_track<double>(
            [warning](const double& a) {
                engine::Color c = warning->get_modulate();
                c.a = static_cast<float>(a);
                warning->set_modulate(c);
            },
            warning_holder_);
        // Seven keys, a sixth of the warning apart, alternate between full and 0.35 alpha: three
        // dips, starting and ending at full.
        for (int i = 0; i <= 6; ++i)
            anim->value_track_insert_key<double>(blink, WARNING_SEC * i / 6.0, i % 2 == 0 ? 1.0 : 0.35);
        anim->method_track_insert_key(calls, WARNING_SEC, [this] { activate(); });
        anim->method_track_insert_key(calls, WARNING_SEC, [this] { screen_shake(0.6); });
        const int frames = anim->add_value_track<double>(
            [beam](const double& f) {
                // Cutting off the fraction holds each frame for about a quarter of the strike as
                // the value runs from 0 to 3.99. The clamp keeps a shorter strip on its last
                // frame.
                beam->set_frame(std::clamp(static_cast<int>(f), 0, beam->get_hframes() - 1));
            },
            beam_sprite_);
        anim->value_track_insert_key<double>(frames, WARNING_SEC, 0.0);
        anim->value_track_insert_key<double>(frames, WARNING_SEC + STRIKE_SEC, 3.99);
        anim_player_->add_animation(StringName(look.name), anim);
    }
    // The fade for a cancelled attack; it works on the whole node, so the warning and the art
    // vanish together.
    auto kill = engine::make_ref<engine::Animation>(KILL_SEC);
    const int fade = kill->add_value_track<double>(
        [this](const double& a) {
            engine::Color c = get_modulate();
            c.a = static_cast<float>(a);
            set_modulate(c);
        },
        this);
    kill->value_track_insert_key<double>(fade, 0.0, 1.0);
    kill->value_track_insert_key<double>(fade, KILL_SEC, 0.0);
    anim_player_->add_animation(StringName("kill"), kill);
    // Whichever animation finishes, strike or fade, the node is done. This also ends the time in
    // which an armed attack can still catch someone.
    anim_player_->animation_finished.connect(this, [this](StringName) { queue_free(); });
}

void SpecialAbility::_enter_tree() {
    // 0. The warning's art, from the tree's texture cache.
    if (engine::Ref<engine::Texture> tex = baked_texture(*this, WARNING_TEXTURE))
        notify_sprite_->set_texture(tex);
    if (engine::Ref<engine::Texture> tex = baked_texture(*this, BUTTON_TEXTURE))
        disable_button_->set_texture_normal(tex);
    // May be null: the attack then runs at step 1 and shows no warning.
    GameManager* gm = battle_.game;
    // 1. The game speed.
    if (gm != nullptr && !speed_connection_.is_connected())
        speed_connection_ = gm->game_speed_changed.connect(this, [this](int64_t step) {
            // A change of speed also drops the hover slow-down, so the new rate applies at once.
            speed_scale = step;
            hovered_ = false;
            apply_rate();
        });
    // 2. Without its animation the attack goes at once; the queue's deadline settles the impact.
    if (!anim_player_->has_animation(animation)) {
        queue_free();
        return;
    }
    anim_player_->play(animation);
    // 3. Its rate.
    speed_scale = gm != nullptr ? gm->battle().game_speed : 1;
    apply_rate();
    // 4. The warning, in adventure battles.
    include_warning = gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE;
    Character* from = sender.get();
    if (from != nullptr) {
        const bool no_quicktime =
            gm != nullptr && gm->settings()
                                 .get(StringName(keys::setting::DISABLE_QUICKTIME),
                                      keys::setting_start_value(keys::setting::DISABLE_QUICKTIME))
                                 .as_bool();
        if (GameManager::DEBUG_MODE || from->is_simulacrum || no_quicktime) {
            // Such an attack still strikes, but weakened from the start and with no button to
            // press. The flag is cleared before `make_weak` because that would otherwise start
            // fading a notice nobody sees.
            include_warning = false;
            make_weak();
        }
    }
    // 5. Showing it.
    if (!include_warning) {
        warning_holder_->hide();
        disable_button_->hide();
        return;
    }
    if (AudioManagerInterface* audio = battle_.audio) audio->play_special_ability_sfx("Notify");
    // A missing entry counts as not seen, so the lesson is offered.
    const bool seen = gm != nullptr &&
                      gm->progress().tutorial.get(StringName(keys::tutorial::BOSS_ATTACK), false).as_bool();
    if (!seen && is_inside_tree()) {
        PickupTutorialInterface* tutorial = battle_.lessons.get();
        if (tutorial == nullptr) ConnectionFaults::missing("battle tutorial", "a boss's special attack");
        if (tutorial != nullptr) {
            // Set after `apply_rate`, so the lesson's rate replaces the normal one until something
            // calls `apply_rate` again.
            anim_player_->set_speed_scale(TUTORIAL_RATE);
            // The lesson is handed the attack before it is triggered, so it has it from its first
            // step.
            tutorial->set_boss_attack(this);
            tutorial->trigger_tutorial();
        }
    }
}

void SpecialAbility::apply_rate() {
    // Hovering counts only until the strike; once `enabled` is set, the game speed alone decides.
    anim_player_->set_speed_scale(hovered_ && !enabled ? HOVER_RATE : rate_for(speed_scale));
}

void SpecialAbility::_on_disable_button_mouse_entered() {
    if (enabled) return;
    // Slows the attack to give time for the press. The flag holds until a speed change,
    // `make_weak` or `activate` clears it.
    hovered_ = true;
    anim_player_->set_speed_scale(HOVER_RATE);
}

void SpecialAbility::_on_disable_button_pressed() {
    // Too late once the strike has begun, and pointless once the outcome is settled.
    if (enabled || triggered) return;
    if (NotificationHudInterface* hud = battle_.hud.get())
        hud->reset_pause_focus();
    else
        ConnectionFaults::missing("battle HUD", "a boss's special attack");
    // In mode 0 a single press is enough: it weakens the attack, and `make_weak` hides the button,
    // so there is no second one.
    if (mode == 0) {
        make_weak();
        return;
    }
    // With `clicks_needed` at 3, three presses show 2, 1 and 0, and the next press goes on to
    // cancel.
    if (click_count < clicks_needed) {
        ++click_count;
        count_label_->set_text(std::to_string(clicks_needed - click_count));
        return;
    }
    triggered = true;
    disable_button_->hide();
    // Replaces the running timeline, so its later keys, `activate` among them, are not reached.
    anim_player_->play(StringName("kill"));
    // The queue gets an empty target list, so it need not wait for its deadline to learn that
    // nobody was hit. Clearing the token keeps it from being answered twice.
    if (ability_impact_token != 0) {
        if (AbilityManager* waiting = impact_queue())
            waiting->complete_special_impact(ability_impact_token, {}, false);
        ability_impact_token = 0;
    }
}

// Reports a missing queue as a connection fault and returns null, so callers still have to check.
AbilityManager* SpecialAbility::impact_queue() const {
    AbilityManager* waiting = queue.get();
    if (waiting == nullptr) ConnectionFaults::missing("ability delivery queue", "a special attack's impact");
    return waiting;
}

// Only marks and dims the attack: it goes on to strike, and the flag travels with the impact.
// `_enter_tree` also calls it when no quick-time is wanted.
void SpecialAbility::make_weak() {
    hovered_ = false;
    apply_rate();
    weakened = true;
    for (engine::CPUParticles2D* p : {beam_particles_, area_particles_})
        p->set_amount(WEAK_PARTICLES);
    engine::Color beam = beam_sprite_->get_modulate();
    beam.a = WEAK_BEAM_ALPHA;
    beam_sprite_->set_modulate(beam);
    disable_button_->hide();
    // The notice fades out instead of vanishing; the tween needs the tree and a warning that is
    // really shown.
    if (include_warning && is_inside_tree()) {
        engine::Color clear = notify_sprite_->get_modulate();
        clear.a = 0.0f;
        create_tween()
            ->tween_property(notify_sprite_->modulate_property(), clear, NOTICE_FADE_SEC)
            ->set_trans(engine::Tween::TRANS_CUBIC)
            ->set_ease(engine::Tween::EASE_OUT);
    }
    mouse_warning_->hide();
}

// Called by the timeline at the end of the warning. Setting `enabled` closes the window for the
// button, and the rate goes back to the game's if hovering had slowed it.
void SpecialAbility::activate() {
    enabled = true;
    hovered_ = false;
    apply_rate();
    if (AudioManagerInterface* audio = battle_.audio) audio->play_special_ability_sfx(animation.str());
    warning_holder_->hide();
    beam_sprite_->show();
    for (engine::CPUParticles2D* p : {beam_particles_, area_particles_})
        p->set_emitting(true);
    start_task(strike_after_frame());
}

// Looks the units up on the next physics frame, not in the middle of an animation key. If nobody
// is there, the attack stays armed and `_physics_process` takes over.
engine::Task SpecialAbility::strike_after_frame() {
    co_await engine::next_physics_frame();
    if (triggered) co_return;
    const std::vector<Character*> targets = units_inside();
    if (targets.empty()) {
        armed_ = true; // a unit walking in later still takes it
        co_return;
    }
    report(targets);
}

// Checks each physics frame until someone is inside. The first group found takes the impact, and
// units that walk in after that are not hit.
void SpecialAbility::_physics_process(double /*delta*/) {
    if (!armed_ || triggered || !enabled) return;
    const std::vector<Character*> targets = units_inside();
    if (!targets.empty()) report(targets);
}

std::vector<Character*> SpecialAbility::units_inside() const {
    Character* from = sender.get();
    AreaUnits::Side side = AreaUnits::Side::ANY;
    // An attack hits the side opposite its sender; if the sender is gone, the side is left open.
    if (from != nullptr) side = from->is_hero() ? AreaUnits::Side::MOBS : AreaUnits::Side::HEROES;
    return AreaUnits::inside(*aoe_, side);
}

void SpecialAbility::report(const std::vector<Character*>& targets) {
    // Set before the impact is handed over, so neither the button nor a later physics frame can
    // settle the attack again.
    triggered = true;
    armed_ = false;
    if (ability_impact_token != 0) {
        // Copied and cleared before the call, so the token is already spent should the queue's
        // work lead back here.
        const int64_t token = ability_impact_token;
        ability_impact_token = 0;
        if (AbilityManager* waiting = impact_queue())
            waiting->complete_special_impact(token, targets, weakened);
        return;
    }
    // With no token, nobody is waiting and the impact is applied directly. That needs the sender;
    // if it is gone, nothing is hit.
    if (Character* from = sender.get())
        aoe_impact(*from, targets, ability_index, ultimate, 0, cast_id, ability_name.str(), weakened);
}

void SpecialAbility::screen_shake(double amount) {
    if (GameManager* gm = battle_.game) gm->screen_shake(amount);
}

void SpecialAbility::set_modes(int64_t new_mode, bool centre, double lowest_angle, double highest_angle) {
    const double degrees = engine::global_rng().randf_range(lowest_angle, highest_angle);
    // The angles are in degrees and the rotation in radians: 90 becomes about 1.571. Only the art
    // holder turns, so the warning, its button and its count stay upright.
    ability_art_->set_rotation(static_cast<float>(degrees * 3.14159265358979323846 / 180.0));
    mode = new_mode;
    if (mode == 1) {
        count_label_->show();
        // Shows the presses still to be made, in the same form as the button handler, so both have
        // to change together.
        count_label_->set_text(std::to_string(clicks_needed - click_count));
        notify_sprite_->set_modulate(engine::Color(1.0f, 0.3f, 0.3f, 1.0f));
    }
    // Moves the whole node, and with it the area and the warning, to the middle of the heroes.
    if (centre) set_global_position(battle_.heroes_middle);
}

std::unique_ptr<engine::Node> SpecialAttackFactory::instantiate(const SpecialSceneSetup& setup) const {
    auto attack = std::make_unique<SpecialAbility>();
    // Configured before it is handed out, so the animation's name is set by the time the caller
    // puts the attack in the tree. The caller owns the result.
    attack->configure(setup);
    return attack;
}

const SpecialAttackFactory& SpecialAttackFactory::instance() {
    // One shared factory, made at the first call; being const and without state of its own, it can
    // serve any number of attacks.
    static const SpecialAttackFactory factory;
    return factory;
}

} // namespace game
