// The HUD's displays of progress and threat: the ascension bar, the skill-gem tome and its fly-ins,
// the idol button with its blueprint fly-ins, and the five boss-bar slots.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "resources/data_catalog.h"
#include "resources/keys/setting_keys.h"
#include "resources/tree_servers.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/boss_bar.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/screens/hud.h"
#include "services/game_manager.h"

namespace game {

namespace {
// A gem lands GEM_WAIT_SEC + GEM_FLIGHT_SEC = 1.75 s after its pickup, while the tome needs
// TOME_SLIDE_SEC = 1 s to come out. Keep the sum above the slide time, or gems reach the landing
// spot before the book does.
constexpr double GEM_WAIT_SEC = 0.75, GEM_FLIGHT_SEC = 1.0, TOME_SLIDE_SEC = 1.0, TOME_STAY_SEC = 1.0;
// The idol button starts to rise BLUEPRINT_FLIGHT_SEC - IDOL_RAISE_SEC = 0.4 s into the
// blueprint's flight. That difference is used as a wait, so the raise must not be longer than the
// flight.
constexpr double BLUEPRINT_FLIGHT_SEC = 1.0, IDOL_RAISE_SEC = 0.6, BLUEPRINT_BURST_SEC = 0.5;
constexpr double BAR_GLIDE_SEC = 0.2;
// The boss bars stack from just under the top band, between the difficulty readout and the gem count.
constexpr float BOSS_BAR_X = 140.0f, BOSS_BAR_Y = HudInterface::TOP_BAND_BOTTOM + 2.0f, BOSS_BAR_STEP = 19.0f;
// The tome's picture within the tome node: out at TOME_OUT it hangs just under the top band (the
// tavern board's lower edge shows there and would hide its count), right of the boss bars (x 140 to
// 340) and above the idol button (from y 40); in at TOME_IN it lies wholly above the screen.
constexpr float TOME_LEFT = 342.0f, TOME_WIDTH = 134.0f, TOME_HEIGHT = 13.0f;
// The count's room right of the book: one line of the HUD's small text, wide enough for the longest
// caption with a count of thousands (the wide CJK font draws no smaller than its smallest strike).
constexpr float TOME_TEXT_LEFT = 13.0f, TOME_TEXT_TOP = 1.0f, TOME_TEXT_HEIGHT = 11.0f;
constexpr int TOME_FONT_SIZE = 8;

// Cubic curve from p0 (t = 0) to p3 (t = 1), pulled towards p1 and p2 without passing through
// them. The four weights add up to 1 for each t: at t = 0.5 they are 0.125, 0.375, 0.375 and
// 0.125.
engine::Vector2 bezier(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3,
                       float t) {
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}
} // namespace

// Needs layout_ to exist, and must have run before the first _process, which uses the bar and its
// holder without a null check. The nodes made here belong to the tree; the members only point at
// them.
void HUD::build_bars() {
    ascension_holder_ = layout_->create_child<engine::Control>("Ascension");
    ascension_holder_->set_position(engine::Vector2(165, 236));
    ascension_holder_->set_size(engine::Vector2(150, 34));
    ascension_holder_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    ascension_label_ = ascension_holder_->create_child<LocalizedLabel>(texts(), "AscensionLabel");
    ascension_label_->set_key("HUD_ASCENSION");
    ascension_label_->set_position(engine::Vector2(25, 14));
    ascension_label_->set_size(engine::Vector2(100, 10));
    // The pivot is the middle of the 100 by 10 label, so the scaling in set_ascension_progress
    // grows it evenly to both sides.
    ascension_label_->set_pivot_offset(engine::Vector2(50, 5));
    ascension_label_->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    ascension_label_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    ascension_bar_ = ascension_holder_->create_child<engine::ProgressBar>("AscensionBar");
    ascension_bar_->set_min(0.0);
    ascension_bar_->set_max(1.0);
    // Without a step the value is not rounded, which lets _process glide the bar by tiny
    // fractions.
    ascension_bar_->set_step(0.0);
    ascension_bar_->set_show_percentage(false);
    ascension_bar_->set_position(engine::Vector2(5, 26));
    ascension_bar_->set_size(engine::Vector2(140, 5));
    ascension_bar_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto fill = engine::make_ref<engine::StyleBoxFlat>();
    fill->set_bg_color(engine::Color(0.63f, 0.44f, 1.0f));
    ascension_bar_->add_theme_stylebox_override("fill", fill);
    ascension_particles_ = ascension_holder_->create_child<engine::CPUParticles2D>("AscensionParticles");
    ascension_particles_->set_position(engine::Vector2(75, 28));
    ascension_particles_->set_emitting(false);
    ascension_button_ = ascension_holder_->create_child<engine::Button>("AscensionButton");
    ascension_button_->set_position(engine::Vector2(45, 0));
    ascension_button_->set_size(engine::Vector2(60, 13));
    auto* ascend_label = ascension_button_->create_child<LocalizedLabel>(texts(), "AscendLabel");
    ascend_label->set_key("HUD_ASCEND");
    ascend_label->set_size(engine::Vector2(60, 12));
    ascend_label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    ascend_label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    ascension_button_->pressed.connect(this, [this] { _on_ascension_button_pressed(); });
    ascension_button_->hide();

    // The skill tome hangs above the screen at (0, 0) and comes down to (0, 100) while gems arrive.
    skill_tome_ = layout_->create_child<engine::Control>("SkillTome");
    skill_tome_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // Takes off the tome node's own travel: with the node at y 100 the picture lies 1 below the
    // top band, and with the node at y 0 it lies 100 higher, off the screen.
    const engine::Vector2 tome_at(TOME_LEFT, HudInterface::TOP_BAND_BOTTOM + 1.0f - TOME_OUT.y);
    auto* tome = skill_tome_->create_child<engine::TextureRect>("Tome");
    tome->set_texture(baked_texture(services_.textures, "res://assets/sprites/ui/hud/skill_tome.png"));
    tome->set_position(tome_at);
    tome->set_size(engine::Vector2(TOME_WIDTH, TOME_HEIGHT));
    tome->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    skill_gem_count_ = skill_tome_->create_child<LocalizedLabel>(texts(), "SkillGemCount");
    skill_gem_count_->set_position(tome_at + engine::Vector2(TOME_TEXT_LEFT, TOME_TEXT_TOP));
    skill_gem_count_->set_size(engine::Vector2(TOME_WIDTH - TOME_TEXT_LEFT - 1.0f, TOME_TEXT_HEIGHT));
    skill_gem_count_->add_theme_font_size_override("font_size", TOME_FONT_SIZE);
    skill_gem_count_->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    skill_gem_count_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // The key gives only the caption; show_skill_points puts the number in front of it as the
    // label's prefix.
    skill_gem_count_->set_key("Skill Gems");
    // The gems land on the book.
    tome_emitter_ = skill_tome_->create_child<engine::Control>("TomeEmitter");
    // This place is relative to the tome node, so whoever aims at it has to add the node's
    // position, or TOME_OUT for where it will be.
    tome_emitter_->set_position(tome_at + engine::Vector2(6, TOME_HEIGHT / 2.0f));

    idol_button_ = layout_->create_child<engine::Button>("IdolButton");
    idol_button_->set_icon(baked_texture(services_.textures, "res://assets/sprites/ui/hud/idol_button.png"));
    idol_button_->set_position(engine::Vector2(482, 40));
    idol_button_->set_size(engine::Vector2(24, 24));
    idol_button_->set_pivot_offset(engine::Vector2(12, 12));
    write_texts_on_entering(*idol_button_, [button = idol_button_](const engine::TranslationServer& texts) {
        button->set_tooltip_text(texts.translate("HUD_IDOL_TIP"));
    });
    idol_button_->pressed.connect(this, [this] { _on_idol_button_pressed(); });
    idol_button_->hide();
    idol_count_ = idol_button_->create_child<engine::Label>("IdolCount");
    idol_count_->set_position(engine::Vector2(10, 16));
    idol_count_->set_size(engine::Vector2(16, 9));
    idol_count_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    idol_count_->hide();
    idol_blueprint_target_ = layout_->create_child<engine::Control>("IdolBlueprintTarget");
    // Level with the middle of the idol button (40 + 12 = 52) and 18 left of its edge, so the
    // blueprint bursts beside the button and not on top of it.
    idol_blueprint_target_->set_position(engine::Vector2(464, 52));

    boss_holder_ = layout_->create_child<engine::Control>("BossHP");
    boss_holder_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // One marker for each slot, 19 apart going down: slot 0 at BOSS_BAR_Y, slot 4 at 76 below it.
    // Both the layout and field_cover read these places.
    for (size_t i = 0; i < boss_bar_markers.size(); ++i)
        boss_bar_markers[i] = engine::Vector2(BOSS_BAR_X, BOSS_BAR_Y + BOSS_BAR_STEP * static_cast<float>(i));
}

// --- ascension bar --------------------------------------------------------------------------------

void HUD::_process(double delta) {
    // Exponential smoothing: the share of the remaining gap closed depends on elapsed time and not
    // on frame rate. At speed 10 a frame of 0.1 s closes about 63% of the gap, and two frames of
    // 0.05 s close the same. The weight stays below 1 for ordinary frame times, so the bar does
    // not overshoot its target.
    const double value_weight = 1.0 - std::exp(-ascension_value_speed * delta);
    const double alpha_weight = 1.0 - std::exp(-ascension_alpha_speed * delta);
    const double value = ascension_bar_->get_value();
    ascension_bar_->set_value(value + (ascension_target_value - value) * value_weight);
    engine::Color c = ascension_holder_->get_modulate();
    c.a = static_cast<float>(c.a + (ascension_target_alpha - c.a) * alpha_weight);
    ascension_holder_->set_modulate(c);
}

// Sets targets that _process then glides to, apart from a full bar, which is set at once. Before
// the first ascension the holder's opacity follows the total: 0.1 gives 0, 0.3 gives 0.3. Once
// ascended_once is set it is always 1.
void HUD::set_ascension_progress(double total) {
    ascension_holder_->show();
    double alpha = total;
    // The order of the cases matters: after the first ascension the first branch wins, so neither
    // the fading nor the start of the particles is reached. Before it, passing 0.5 starts the
    // particles once; nothing in this method stops them.
    if (ascended_once)
        alpha = 1.0;
    else if (total < 0.25)
        alpha = 0.0;
    else if (total > 0.5 && !ascension_particles_->is_emitting())
        ascension_particles_->set_emitting(true);
    ascension_particles_->set_speed_scale(total);
    const float s = static_cast<float>(1.0 + total);
    ascension_label_->set_scale(engine::Vector2(s, s));
    // A bar that has reached 1.0 is latched: a later total of 0.9 no longer moves the targets.
    // Only a total of exactly 0 gets through, or any total once the bar's value has been put below
    // 1 again, as ascension_over does.
    if (ascension_bar_->get_value() < 1.0 || total == 0.0) {
        ascension_target_value = total;
        ascension_target_alpha = alpha;
    }
    // The flag lets the shake and the animation run once for each filling, though totals of 1 or
    // more may keep coming.
    if (total >= 1.0 && !ascension_ready) {
        ascension_holder_->set_modulate(ascension_holder_->get_modulate().with_alpha(1.0f));
        // Set directly because the glide only closes in on its target. The exact 1.0 is what the
        // latch above tests for.
        ascension_bar_->set_value(1.0);
        ascension_target_value = 1.0;
        ascension_target_alpha = 1.0;
        if (game_manager_ != nullptr) game_manager_->screen_shake(0.5);
        ascension_ready = true;
        ++ascension_ready_plays;
        anim_->play(engine::StringName("ascension_ready"));
    }
}

void HUD::_on_ascension_button_pressed() {
    // Blocks a second press while the ascension is being chosen; ascension_cancelled enables the
    // button again.
    ascension_button_->set_disabled(true);
    // The screen is covered and the speed index set to 0 before the signal goes out, so listeners
    // start from a covered, halted screen. ascension_over undoes this with uncover_ui(true).
    cover_ui(0);
    ascension_pressed.emit();
    // The button is released without its signal, so its own handler does not run; the panel is
    // closed by the explicit call instead.
    if (idle_panel_button_->is_pressed()) {
        idle_panel_button_->set_pressed_no_signal(false);
        set_autoplay_panel(false);
    }
    set_boss_bar_opacity(BossBar::HOVER_OPACITY);
}

void HUD::ascension_over() {
    focus_pause();
    uncover_ui(true);
    // Must be set before the set_ascension_progress(0.0) below: with it the empty bar gets a
    // target opacity of 1, without it the total of 0 would fade the bar out.
    ascended_once = true;
    ascension_ready = false;
    anim_->play(engine::StringName("ascension_hide"));
    // Empties the bar at once instead of gliding down, and releases the latch in
    // set_ascension_progress.
    ascension_bar_->set_value(0.0);
    set_ascension_progress(0.0);
    set_boss_bar_opacity(1.0f);
}

void HUD::hide_ascension() {
    // Only the flag is cleared; the bar's value and targets stay. A later total of 1 or more
    // therefore plays the ready effects again.
    ascension_ready = false;
    anim_->play(engine::StringName("ascension_hide"));
}

void HUD::ascension_cancelled() {
    // Undoes the disabled button and the dimmed boss bars. The bar stays full and ascension_ready
    // stays set, so the button can be pressed again without filling the bar anew.
    ascension_button_->set_disabled(false);
    set_boss_bar_opacity(1.0f);
}

// --- skill gems -----------------------------------------------------------------------------------

void HUD::show_skill_points() {
    // Shows the HUD's own tally, which grows as gems land and not as they are picked up. The
    // prefix takes effect through refresh, so the two lines belong together.
    skill_gem_count_->prefix =
        DataCatalog::num_to_separated_string(static_cast<double>(display_skill_points)) + " ";
    skill_gem_count_->refresh();
}

// Brings the tome out and sends one gem to it; the amount is added only on landing, in
// collect_skill_gem. The location is the gem's centre. Outside the tree the call is dropped,
// amount included.
void HUD::got_skill_gem(engine::Vector2 location, int64_t amount) {
    if (!is_inside_tree()) return;
    // A further gem keeps the tome out: the running stay is stopped, and the old tween is killed
    // so that two tweens do not pull at the same position. The timer is null until the first gem
    // has landed.
    if (skill_timer_ != nullptr) skill_timer_->stop();
    if (tome_tween_) tome_tween_->kill();
    tome_tween_ = create_tween();
    // Lets the movement go on while the game tree is paused, as for the other tweens of these
    // displays.
    tome_tween_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    tome_tween_->tween_property(skill_tome_->position_property(), TOME_OUT, TOME_SLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    auto* gem = fly_layer_->create_child<engine::TextureRect>("SkillGemFly");
    gem->set_texture(baked_texture(services_.textures, "res://assets/sprites/ui/hud/skill_gem_glow.png"));
    gem->set_size(engine::Vector2(16, 16));
    gem->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    gem->set_position(location - engine::Vector2(8, 8));
    // The gem can be freed during the wait or the flight, so the callbacks hold it weakly and look
    // it up again.
    engine::WeakRef<engine::TextureRect> gem_ref(gem);
    auto flight = create_tween();
    flight->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    flight->tween_interval(GEM_WAIT_SEC);
    flight->tween_callback(
        [this, gem_ref, amount] {
            engine::TextureRect* g = gem_ref.get();
            if (g == nullptr) return;
            const engine::Vector2 start = g->get_position();
            const engine::Vector2 target =
                skill_tome_->get_position() + tome_emitter_->get_position() - engine::Vector2(8, 8);
            // Measured to where the tome is now, and used only for the knock on landing. After the
            // wait of 0.75 s a tome that started at y 0 has covered 1 - 0.25^3, about 98%, of its
            // way, so this is close to the real line of flight.
            const engine::Vector2 direction = (target - start).normalized();
            auto go = create_tween();
            go->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
            // Flies to the tome's place when fully out and not to where it is now, since
            // collect_skill_gem puts the tome exactly there on landing.
            go->tween_property(g->position_property(),
                               TOME_OUT + tome_emitter_->get_position() - engine::Vector2(8, 8),
                               GEM_FLIGHT_SEC)
                ->set_trans(engine::Tween::TRANS_BACK)
                ->set_ease(engine::Tween::EASE_IN);
            go->tween_callback(
                [this, gem_ref, direction, amount] {
                    if (engine::TextureRect* arrived = gem_ref.get()) arrived->queue_free();
                    collect_skill_gem(direction, amount);
                },
                this);
        },
        this);
}

// Adds the amount, then knocks the tome 8 units along the gem's flight and lets it spring back.
// With direction (1, 0) it goes from (0, 100) to (8, 100) and back. After the last gem the tome is
// gone 0.5 + 1 + 1 = 2.5 s later.
void HUD::collect_skill_gem(engine::Vector2 direction, int64_t amount) {
    ++gems_landed;
    display_skill_points += amount;
    if (AudioManagerInterface* audio = services_.audio) audio->play_skill_sfx(1);
    show_skill_points();
    // The tome may still be sliding out or shaking from the gem before. Stopping that and setting
    // the place gives each knock the same start, so knocks do not add up.
    if (tome_tween_) tome_tween_->kill();
    skill_tome_->set_position(TOME_OUT);
    tome_tween_ = create_tween();
    tome_tween_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    tome_tween_->tween_property(skill_tome_->position_property(), TOME_OUT + direction * 8.0f, 0.2)
        ->set_trans(engine::Tween::TRANS_EXPO)
        ->set_ease(engine::Tween::EASE_OUT);
    tome_tween_->tween_property(skill_tome_->position_property(), TOME_OUT, 0.3)
        ->set_trans(engine::Tween::TRANS_ELASTIC)
        ->set_ease(engine::Tween::EASE_OUT);
    // Reached only if no other gem kills this tween first, so the stay is counted from the last
    // gem of a series.
    tome_tween_->tween_callback(
        [this] {
            // Made on the first landing and used again afterwards. The timeout is connected only
            // here, so one run of the timer starts one slide back.
            if (skill_timer_ == nullptr) {
                skill_timer_ = create_child<engine::Timer>("SkillTimer");
                skill_timer_->set_one_shot(true);
                skill_timer_->set_wait_time(TOME_STAY_SEC);
                // Counts real time, so the tome stays out equally long at each game speed.
                skill_timer_->set_clock(engine::Clock::REAL);
                skill_timer_->timeout.connect(this, [this] {
                    if (tome_tween_) tome_tween_->kill();
                    tome_tween_ = create_tween();
                    tome_tween_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
                    tome_tween_->tween_property(skill_tome_->position_property(), TOME_IN, TOME_SLIDE_SEC)
                        ->set_trans(engine::Tween::TRANS_CUBIC)
                        ->set_ease(engine::Tween::EASE_IN);
                });
            }
            skill_timer_->start(TOME_STAY_SEC);
        },
        this);
}

// --- idols ----------------------------------------------------------------------------------------

void HUD::got_boss_idol_blueprint(engine::Vector2 location, bool reveal_idol_button) {
    if (!is_inside_tree()) return;
    auto* blueprint = fly_layer_->create_child<engine::TextureRect>("BlueprintFly");
    blueprint->set_texture(
        baked_texture(services_.textures, "res://assets/sprites/ui/hud/idol_blueprint_fly.png"));
    blueprint->set_size(engine::Vector2(16, 16));
    blueprint->set_pivot_offset(engine::Vector2(8, 8));
    blueprint->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    const engine::Vector2 half(8, 8);
    const engine::Vector2 landing = idol_blueprint_target_->get_position();
    // The control points lie up and left of both ends, which bends the path. With the landing at
    // (464, 52), p2 is (394, 17), so the blueprint comes in from the upper left.
    const engine::Vector2 p1 = location + engine::Vector2(-40, -20), p2 = landing + engine::Vector2(-70, -35);
    blueprint->set_position(location - half);
    engine::WeakRef<engine::TextureRect> ref(blueprint);
    auto flight = create_tween();
    flight->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    // The curve runs through the picture's centre; taking off half its size gives the corner that
    // set_position needs. The easing acts on t, so the blueprint starts and ends slowly along the
    // same path.
    flight
        ->tween_method<double>(
            [ref, location, p1, p2, landing, half](const double& t) {
                if (engine::TextureRect* b = ref.get())
                    b->set_position(bezier(location, p1, p2, landing, static_cast<float>(t)) - half);
            },
            0.0, 1.0, BLUEPRINT_FLIGHT_SEC, this)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN_OUT);
    flight->tween_callback(
        [this, ref] {
            // The count, the pulse and the sound come before the null check, so a landing has its
            // effect even when the picture is already gone.
            ++blueprints_landed;
            anim_->play(engine::StringName("idol_pulse"));
            if (AudioManagerInterface* audio = services_.audio) audio->play_pickup_sfx(2);
            engine::TextureRect* b = ref.get();
            if (b == nullptr) return;
            auto burst = create_tween();
            burst->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
            burst->set_parallel(true);
            // Grows about the pivot at the picture's middle, from 16 to 64 across, which is 24
            // more on each side.
            burst->tween_property(b->scale_property(), engine::Vector2(4, 4), BLUEPRINT_BURST_SEC)
                ->set_trans(engine::Tween::TRANS_EXPO)
                ->set_ease(engine::Tween::EASE_OUT);
            burst->tween_property(b->modulate_property(), engine::Color(1, 1, 1, 0), BLUEPRINT_BURST_SEC)
                ->set_trans(engine::Tween::TRANS_CUBIC)
                ->set_ease(engine::Tween::EASE_OUT);
            // The tween is parallel, so chain() is needed to make this step wait for both the
            // growth and the fade; without it the picture would be freed as the burst begins.
            burst->chain()->tween_callback([ref] {
                if (engine::TextureRect* gone = ref.get()) gone->queue_free();
            });
        },
        this);
    if (reveal_idol_button) {
        // A tween of its own beside the flight, so that the button is already rising when the
        // blueprint lands.
        auto raise = create_tween();
        raise->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
        raise->tween_interval(BLUEPRINT_FLIGHT_SEC - IDOL_RAISE_SEC);
        raise->tween_callback([this] { idol_ready(); }, this);
    }
}

void HUD::idol_ready() {
    anim_->play(engine::StringName("idol_button_show"));
}

void HUD::idol_done() {
    anim_->play(engine::StringName("idol_button_hide"));
}

void HUD::update_idols_remaining(int64_t count) {
    idol_count_->set_text("x" + std::to_string(count));
    // The number shows only from two idols up: a count of 2 reads "x2", while 1 or 0 hides the
    // label.
    idol_count_->set_visible(count > 1);
}

void HUD::_on_idol_button_pressed() {
    idol_pressed.emit();
}

// --- boss bars ------------------------------------------------------------------------------------

BossBarInterface* HUD::get_new_bossbar() {
    // Takes the first slot that holds no living bar. With all five in use the result is null,
    // which the caller has to expect.
    for (size_t slot = 0; slot < current_boss_bars.size(); ++slot) {
        if (current_boss_bars[slot].get() != nullptr) continue;
        auto* bar = boss_holder_->create_child<BossBar>(texts(), "BossBar" + std::to_string(slot),
                                                        services_.textures);
        bar->game_manager = game_manager_;
        // Put first among the children, the new bar is drawn beneath those already there.
        boss_holder_->move_child(bar, 0);
        bar->hp_bar_left.connect(this, [this, bar] { _on_bar_left(bar); });
        // The slot is taken at once, although the bar stays hidden until boss_arrived. A second
        // request before then gets the next slot, and lay_out_boss_bars already counts the hidden
        // bar.
        current_boss_bars[slot] = engine::WeakRef<BossBar>(bar);
        bar->set_position(boss_bar_markers[slot]);
        bar->hide();
        return bar;
    }
    return nullptr;
}

// Adds boxes in canvas coordinates to what the caller already has in the list, without clearing
// it. A bar gliding from slot 1 to slot 0 gives two boxes: one where it is drawn and one at slot
// 0. A leaving bar that has lost its slot gives only the first.
void HUD::field_cover(std::vector<engine::Rect2>& out) const {
    // Every bar drawn (arriving, leaving) where it is now, and each staying one also at its slot: a
    // bar gliding up keeps its way clear. A bar made small shrinks about its top middle, inside its
    // slot's box.
    for (int i = 0; i < boss_holder_->get_child_count(); ++i)
        if (const auto* bar = dynamic_cast<const BossBar*>(boss_holder_->get_child(i));
            bar != nullptr && bar->is_visible_in_tree())
            out.push_back(bar->get_global_transform_with_canvas().xform(
                engine::Rect2(engine::Vector2(), bar->get_size())));
    // The holder's place on the canvas is worked out only with a bar staying: every floating text asks.
    std::optional<engine::Transform2D> to_canvas;
    for (size_t slot = 0; slot < current_boss_bars.size(); ++slot)
        if (const BossBar* bar = current_boss_bars[slot].get(); bar != nullptr && bar->is_visible_in_tree()) {
            if (!to_canvas) to_canvas = boss_holder_->get_global_transform_with_canvas();
            out.push_back(to_canvas->xform(
                engine::Rect2(boss_bar_markers[slot], engine::Vector2(BossBar::WIDTH, BossBar::HEIGHT))));
        }
}

void HUD::boss_arrived(BossBarInterface* target_boss_bar) {
    // A null pointer or a bar of another type ends here, with neither the layout nor the speed
    // touched.
    auto* bar = dynamic_cast<BossBar*>(target_boss_bar);
    if (bar == nullptr) return;
    bar->show_up();
    lay_out_boss_bars();
    if (setting_flag(game_manager_, keys::setting::REDUCE_SPEED_BOSS,
                     keys::setting_default_flag(keys::setting::REDUCE_SPEED_BOSS)))
        on_game_speed_pressed(0);
}

void HUD::boss_left(BossBarInterface* target_boss_bar) {
    // Only starts the leaving. The slot is emptied later in _on_bar_left, when the bar emits
    // hp_bar_left, or earlier if another layout finds the bar leaving.
    if (auto* bar = dynamic_cast<BossBar*>(target_boss_bar)) bar->leave();
}

void HUD::_on_bar_left(BossBar* bar) {
    // The slot is emptied before the layout, so the bar is dropped whatever its own flags say. If
    // an earlier layout has already dropped it, nothing matches and the rest is simply laid out
    // again.
    for (auto& slot : current_boss_bars)
        if (slot.get() == bar) slot.reset();
    lay_out_boss_bars();
}

// Closes the gaps while keeping the order: with bars in slots 0, 1 and 2 and the middle one
// leaving, the third moves to slot 1 and glides up by 19.
void HUD::lay_out_boss_bars() {
    std::vector<BossBar*> staying;
    for (auto& slot : current_boss_bars) {
        BossBar* bar = slot.get();
        if (bar != nullptr && !bar->leaving && !bar->is_queued_for_deletion()) staying.push_back(bar);
        // Every slot is emptied while gathering; otherwise a bar that moves up would also stay in
        // its old slot. The list cannot outgrow the slots it came from, so the refill below stays
        // in range.
        slot.reset();
    }
    for (size_t i = 0; i < staying.size(); ++i) {
        BossBar* bar = staying[i];
        current_boss_bars[i] = engine::WeakRef<BossBar>(bar);
        // Made on the bar itself, so the glide belongs to the bar it moves and not to the HUD.
        auto glide = bar->create_tween();
        glide->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
        glide->tween_property(bar->position_property(), boss_bar_markers[i], BAR_GLIDE_SEC);
        if (staying.size() <= 1)
            bar->get_big();
        else
            bar->get_small();
    }
}

// Reaches only bars that hold a slot. A leaving bar already dropped by the layout keeps its
// opacity, and a bar made afterwards does not take over the dimming.
void HUD::set_boss_bar_opacity(float opacity) {
    for (auto& slot : current_boss_bars)
        if (BossBar* bar = slot.get()) bar->set_modulate(bar->get_modulate().with_alpha(opacity));
}

} // namespace game
