/*
 * Builds a boss's health bar out of child controls and animates its arrival, departure, size and
 * counting numbers. show_up plays the intro and leave plays the exit, and on_intro_finished
 * handles the end of both, clearing arriving or emitting hp_bar_left and freeing the bar. Size
 * changes run on a second player, so they can play alongside a fade. The numbers and the fill are
 * either set directly or driven by tween_two_numbers, whose tween is kept so that a new count or
 * the destructor can stop it.
 */
#include "scenes/objects/boss_bar.h"

#include <algorithm>

#include "engine/scene/animation_player.h"
#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"
#include "resources/data_catalog.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/ui_animations.h"
#include "services/game_manager.h"

namespace game {

namespace {
const engine::StringName INTRO("boss_health_intro"), EXIT("boss_health_exit"), SMALL("get_small"),
    BIG("get_big");
}

BossBar::BossBar(engine::TranslationServer& translations, std::string name, engine::TextureCache* textures)
    : engine::Control(std::move(name)) {
    set_size(engine::Vector2(WIDTH, HEIGHT));
    // The pivot is the middle of the top edge, x 100 of 200, so scaling leaves that edge in place
    // and shrinks or grows evenly to both sides.
    set_pivot_offset(engine::Vector2(WIDTH / 2.0f, 0.0f));
    // The bar itself takes the pointer while its children ignore it, so moving across the frame,
    // the fill or the texts counts as one hover.
    set_mouse_filter(MOUSE_FILTER_PASS);
    auto* frame = create_child<engine::TextureRect>("Frame");
    frame->set_texture(baked_texture(textures, FRAME_TEXTURE));
    frame->set_size(engine::Vector2(WIDTH, HEIGHT));
    frame->set_mouse_filter(MOUSE_FILTER_IGNORE);
    health_bar_ = create_child<engine::ProgressBar>("HealthBar");
    // The fill works in percent, 0 to 100, whatever the boss's real health is.
    health_bar_->set_min(0.0);
    health_bar_->set_max(100.0);
    health_bar_->set_value(100.0);
    health_bar_->set_show_percentage(false);
    health_bar_->set_position(engine::Vector2(14.0f, 10.0f));
    health_bar_->set_size(engine::Vector2(WIDTH - 18.0f, 5.0f));
    health_bar_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto fill = engine::make_ref<engine::StyleBoxFlat>();
    fill->set_bg_color(engine::Color(0.76f, 0.23f, 0.19f));
    health_bar_->add_theme_stylebox_override("fill", fill);
    auto back = engine::make_ref<engine::StyleBoxFlat>();
    back->set_bg_color(engine::Color(0.1f, 0.08f, 0.13f));
    health_bar_->add_theme_stylebox_override("background", back);
    // The name on the left and the health numbers right-aligned on the right, both in the small
    // pixel size so their line ends above the bar; a long name is cut at the numbers' edge.
    boss_name_ = create_child<LocalizedLabel>(translations, "BossName");
    boss_name_->set_position(engine::Vector2(NAME_LEFT, 0.0f));
    // The width is 200 - 14 - 64 - 4 - 4 = 114, so the name runs from x 14 to 128. The numbers
    // take 132 to 196, which leaves the 4 pixel gap and ends them level with the health bar, whose
    // right edge is 14 + 182 = 196.
    boss_name_->set_size(engine::Vector2(WIDTH - NAME_LEFT - HP_WIDTH - TEXT_GAP - 4.0f, TEXT_HEIGHT));
    boss_name_->add_theme_font_size_override("font_size", TEXT_SIZE);
    boss_name_->fit_mode = LocalizedLabel::NONE;
    boss_name_->set_clip_text(true);
    boss_name_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    boss_hp_ = create_child<engine::Label>("BossHP");
    boss_hp_->set_position(engine::Vector2(WIDTH - HP_WIDTH - 4.0f, 0.0f));
    boss_hp_->set_size(engine::Vector2(HP_WIDTH, TEXT_HEIGHT));
    boss_hp_->add_theme_font_size_override("font_size", TEXT_SIZE);
    boss_hp_->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    boss_hp_->set_mouse_filter(MOUSE_FILTER_IGNORE);

    // Intro and exit share one player, so starting the exit takes over from an intro that is still
    // running.
    intro_player_ = create_child<engine::AnimationPlayer>("IntroPlayer");
    intro_player_->add_animation(INTRO, ui_anim::opacity(this, {{0.0, 0.0f}, {0.5, 1.0f}}));
    intro_player_->add_animation(EXIT, ui_anim::opacity(this, {{0.0, 1.0f}, {0.5, 0.0f}}));
    intro_player_->animation_finished.connect(this,
                                              [this](const engine::StringName& n) { on_intro_finished(n); });
    size_player_ = create_child<engine::AnimationPlayer>("SizePlayer");
    // Both size animations go between these two scales. While SMALL_SCALE is 1 they are equal, so
    // playing either leaves the bar's size as it is.
    const engine::Vector2 one(1, 1), small(SMALL_SCALE, SMALL_SCALE);
    size_player_->add_animation(SMALL, ui_anim::scale(this, {{0.0, one}, {0.2, small}}));
    size_player_->add_animation(BIG, ui_anim::scale(this, {{0.0, small}, {0.2, one}}));
}

BossBar::~BossBar() {
    // The tween's callbacks use this bar and its children, so it must not run on after them.
    if (counter_tween_) counter_tween_->kill();
}

void BossBar::show_up() {
    arriving = true;
    // The bar is made transparent before it is shown; otherwise it could appear at full opacity
    // until the intro's first step.
    set_modulate(get_modulate().with_alpha(0.0f));
    show();
    intro_player_->play(INTRO);
}

void BossBar::on_intro_finished(const engine::StringName& name) {
    if (name == INTRO) {
        // Once the bar is leaving, the end of an intro must not set it back to full opacity in the
        // middle of the exit.
        if (leaving) return;
        arriving = false;
        set_modulate(get_modulate().with_alpha(1.0f));
    } else if (name == EXIT) {
        // Listeners are told first, while the bar is still whole; queue_free puts the deletion off
        // until later.
        hp_bar_left.emit();
        queue_free();
    }
}

void BossBar::leave() {
    // A second call would restart the exit from full opacity.
    if (leaving) return;
    leaving = true;
    intro_player_->play(EXIT);
}

void BossBar::get_small() {
    if (!is_big) return;
    // The flag changes even while the bar is leaving; just the animation is skipped, so that the
    // exit plays undisturbed. get_big does the same the other way round.
    is_big = false;
    if (!leaving) size_player_->play(SMALL);
}

void BossBar::get_big() {
    if (is_big) return;
    is_big = true;
    if (!leaving) size_player_->play(BIG);
}

void BossBar::_on_area_2d_mouse_entered() {
    // Only the alpha is replaced, so a tint on the bar is kept.
    set_modulate(get_modulate().with_alpha(HOVER_OPACITY));
}

void BossBar::_on_area_2d_mouse_exited() {
    set_modulate(get_modulate().with_alpha(1.0f));
}

void BossBar::set_name(const std::string& key, const std::string& suffix) {
    // The suffix is stored first, so whatever set_key does with the text already finds the new
    // one.
    boss_name_->suffix = suffix;
    boss_name_->set_key(key);
}

void BossBar::set_health_text(const std::string& text) {
    boss_hp_->set_text(text);
}

void BossBar::set_health_percent(double percent) {
    // Values out of range are held at the ends: 130 shows as 100 and -5 as 0.
    health_bar_->set_value(std::clamp(percent, 0.0, 100.0));
}

std::string BossBar::pair_text(double a, double b) const {
    const NumberStyle style = GameManager::number_style_of(game_manager);
    return DataCatalog::num_to_string(a, style) + " / " + DataCatalog::num_to_string(b, style);
}

void BossBar::tween_two_numbers(double a_from, double b_from, double a_to, double b_to, double duration) {
    // A count still running would keep writing its own numbers over the new ones.
    if (counter_tween_) counter_tween_->kill();
    set_health_text(pair_text(a_from, b_from));
    // Outside the tree no count is played: the final numbers and a full bar are set at once.
    if (!is_inside_tree()) {
        set_health_text(pair_text(a_to, b_to));
        set_health_percent(100.0);
        return;
    }
    counter_tween_ = create_tween();
    // The numbers and the fill run side by side over the same duration. The pause mode lets them
    // go on counting while the tree is paused.
    counter_tween_->set_parallel(true);
    counter_tween_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    // The end points are captured by value, because the tween calls this long after the method has
    // returned. From 0 / 100 to 500 / 1000, a t of 0.5 shows 250 and 550.
    auto progress = [this, a_from, b_from, a_to, b_to](const double& t) {
        set_health_text(pair_text(a_from + (a_to - a_from) * t, b_from + (b_to - b_from) * t));
    };
    counter_tween_->tween_method<double>(progress, 0.0, 1.0, duration, this)
        ->set_trans(engine::Tween::TRANS_SINE)
        ->set_ease(engine::Tween::EASE_OUT);
    // The fill starts from wherever the bar stands now and rises to 100: from 40 it passes 70 at
    // the half-way value. It does not depend on the numbers passed in.
    const double start = health_bar_->get_value();
    engine::ProgressBar* bar = health_bar_;
    counter_tween_
        ->tween_method<double>([bar](const double& v) { bar->set_value(v); }, start, 100.0, duration, this)
        ->set_trans(engine::Tween::TRANS_SINE)
        ->set_ease(engine::Tween::EASE_OUT);
    // chain() makes this step wait for both parallel ones. It writes the exact target numbers, so
    // the text does not end on a rounded in-between value.
    counter_tween_->chain()->tween_callback([this, a_to, b_to] { set_health_text(pair_text(a_to, b_to)); },
                                            this);
}

} // namespace game
