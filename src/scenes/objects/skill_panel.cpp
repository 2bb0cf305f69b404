/*
 * Sells skill levels for skill points at a price worked out from the level, and gives the points
 * back when levels go down. The levels live in the game manager's saved progress, so reads here go
 * through skill_level and writes through skill_set_level, which also rebuilds the skill tags. A
 * press on a row's button becomes one or more calls of step, and the labels are then refreshed
 * from the stored levels. A held left button repeats the step, timed by _process.
 */
#include "scenes/objects/skill_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/i18n/translation_server.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "resources/data_catalog.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/skill_node_art.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Vector2;

namespace {

constexpr float WIDTH = 200.0f;
constexpr float ROW_HEIGHT = 18.0f;
constexpr float TOP = 6.0f;
// Above this a price can no longer be written as a 64-bit integer; no player can hold that many points.
constexpr double PRICE_LIMIT = 9.0e18;

// The saved levels are keyed by Variant, so lookup, write and erase all build the key here and
// meet the same entry.
engine::Variant key_of(std::string_view key) {
    return engine::Variant(std::string(key));
}

} // namespace

SkillPanel::SkillPanel(engine::WeakRef<GameManager> game, ServiceRef<AudioManagerInterface> audio,
                       engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)), game_(std::move(game)), audio_(std::move(audio)) {
    build(translations);
}

SkillPanel::~SkillPanel() = default;

// Runs in the constructor, so the widget pointers are set before any other method uses them. The
// height follows the number of keys: five rows give 6 * 2 + 18 * 5 = 102.
void SkillPanel::build(engine::TranslationServer& texts) {
    const float height = TOP * 2 + ROW_HEIGHT * float(SKILL_KEYS.size());
    set_size(Vector2(WIDTH, height));
    auto* back = create_child<engine::Panel>("Back");
    back->set_size(get_size());
    back->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Node names by row. Entry i belongs to SKILL_KEYS[i] and CAPTION_KEYS[i], so the three lists
    // must keep the same order, and a sixth key needs a sixth pair here.
    static constexpr std::array<std::pair<const char*, const char*>, 5> LABELS{{
        {"CurrentPercent", "CurrentCost"},
        {"ActionSpeedPercent", "ActionSpeedCost"},
        {"UltSpeedPercent", "UltSpeedCost"},
        {"DamageMitPercent", "DamageMitCost"},
        {"CoinGainPercent", "CoinGainCost"},
    }};
    for (size_t i = 0; i < SKILL_KEYS.size(); ++i) {
        const std::string key(SKILL_KEYS[i]);
        const float y = TOP + ROW_HEIGHT * float(i);
        auto* caption = create_child<LocalizedLabel>(texts, std::string(LABELS[i].first) + "Caption");
        caption->set_position(Vector2(6, y));
        caption->set_size(Vector2(78, ROW_HEIGHT - 2));
        caption->set_key(std::string(CAPTION_KEYS[i]));
        Row row;
        row.percent = create_child<LocalizedLabel>(texts, LABELS[i].first);
        row.percent->set_position(Vector2(86, y));
        row.percent->set_size(Vector2(36, ROW_HEIGHT - 2));
        row.percent->fit_mode = LocalizedLabel::NONE;
        row.cost = create_child<LocalizedLabel>(texts, LABELS[i].second);
        row.cost->set_position(Vector2(124, y));
        row.cost->set_size(Vector2(36, ROW_HEIGHT - 2));
        row.cost->fit_mode = LocalizedLabel::NONE;
        row.down = create_child<engine::Button>(std::string(LABELS[i].first) + "Down", "-");
        row.down->set_position(Vector2(162, y));
        row.down->set_size(Vector2(15, ROW_HEIGHT - 3));
        row.up = create_child<engine::Button>(std::string(LABELS[i].first) + "Up", "+");
        row.up->set_position(Vector2(180, y));
        row.up->set_size(Vector2(15, ROW_HEIGHT - 3));
        // The key is captured by value because the local string ends with this loop pass, while
        // the handler lives on with the button.
        row.down->gui_input.connect(
            this, [this, key](const engine::InputEvent& e) { on_step_button_input(key, -1, e); });
        row.up->gui_input.connect(
            this, [this, key](const engine::InputEvent& e) { on_step_button_input(key, +1, e); });
        ui[key] = row;
    }
    nova_holder = create_child<engine::Node2D>("NovaHolder");
    nova_holder->set_position(Vector2(WIDTH * 0.5f, height * 0.5f));
    // Stays hidden here; show_effect reads its radius for each burst it makes.
    nova_sprite = nova_holder->create_child<SkillNodeArt>("NovaSprite", 4.0f, 1.0f);
    nova_sprite->hide();
    disable_rect = create_child<engine::ColorRect>("DisableRect");
    disable_rect->set_size(get_size());
    disable_rect->set_color(engine::Color(0.0f, 0.0f, 0.0f, 0.6f));
    loop_player = create_child<engine::AnimationPlayer>("LoopPlayer");
    auto loop = engine::make_ref<engine::Animation>(2.0, engine::Animation::LOOP_LINEAR);
    const int track = loop->add_value_track<float>(
        [this](const float& a) { nova_holder->set_modulate(engine::Color(1, 1, 1, a)); }, this);
    // The first and last keys hold the same alpha, so the loop restarts without a jump: 1.0, down
    // to 0.7 after one second, back to 1.0 after two.
    loop->value_track_insert_key(track, 0.0, 1.0f);
    loop->value_track_insert_key(track, 1.0, 0.7f);
    loop->value_track_insert_key(track, 2.0, 1.0f);
    loop_player->add_animation(engine::StringName("loop"), loop);
}

void SkillPanel::_ready() {
    // The refund comes before the refresh so that the first labels already show the level after
    // it.
    refund_legacy_coin_gain_if_present();
    refresh_all_ui();
    loop_player->play(engine::StringName("loop"));
    set_process(true);
    set_process_unhandled_input(true);
}

// --- Cover ----------------------------------------------------------------------------------------

void SkillPanel::enable() {
    refresh_all_ui();
    disable_rect->hide();
}

// Covering the panel also sells every level of the keys in SKILL_KEYS. enable only lifts the cover
// and does not buy them back.
void SkillPanel::disable() {
    refund_all_skills_all();
    disable_rect->show();
}

bool SkillPanel::is_covered() const {
    return disable_rect->is_visible();
}

// --- Levels and prices ----------------------------------------------------------------------------

int64_t SkillPanel::skill_level(std::string_view skill_key) const {
    const GameManager* gm = game_.get();
    if (gm == nullptr) return 0;
    const engine::Variant* v = gm->progress().infinite_skill_levels.getptr(key_of(skill_key));
    // A missing entry, a value that is not a number and a negative number all count as level 0, so
    // callers never see a level below zero.
    return v != nullptr && v->is_num() ? std::max<int64_t>(0, v->as_int()) : 0;
}

void SkillPanel::skill_set_level(std::string_view skill_key, int64_t level) {
    GameManager* gm = game_.get();
    if (gm == nullptr) return;
    // Level 0 is stored as no entry at all, which skill_level reads back as 0.
    if (level <= 0) {
        gm->progress().infinite_skill_levels.erase(key_of(skill_key));
    } else {
        gm->progress().infinite_skill_levels.set(key_of(skill_key), level);
    }
    // Sent after the level is stored, so a listener that asks skill_level gets the new value, but
    // before the skill tags are rebuilt.
    if (skill_key == EXTRA_KEYSTONES_KEY) extra_keystones_changed.emit(std::max<int64_t>(0, level));
    gm->rebuild_skill_tags_from_saved_skills();
}

// The price of going from this level to the next: base * rate^level, rounded up. At level 0 the
// power is 1, so the first purchase costs the base itself, rounded up.
int64_t SkillPanel::cost_for_level(std::string_view skill_key, int64_t level) {
    if (level < 0) return 0;
    const bool keystone = skill_key == EXTRA_KEYSTONES_KEY;
    const double base = keystone ? KEYSTONE_BASE_COST : BASE_COST;
    const double rate = keystone ? KEYSTONE_RATE : RATE;
    const double price = std::ceil(base * std::pow(rate, double(level)));
    // Written as a negated comparison so that infinity and NaN from the power also end here.
    // Converting a double beyond the 64-bit range to an integer would be undefined.
    if (!(price < PRICE_LIMIT)) return std::numeric_limits<int64_t>::max();
    return int64_t(price);
}

bool SkillPanel::level_up_skill(std::string_view skill_key) {
    GameManager* gm = game_.get();
    if (gm == nullptr) return false;
    const int64_t level = skill_level(skill_key);
    // The points go first and the level rises only if they were taken, so a failed payment changes
    // nothing.
    if (!gm->spend_resource("skill_points", cost_for_level(skill_key, level))) return false;
    skill_set_level(skill_key, level + 1);
    // A purchase is written at once, as a sale is, so quitting right after it keeps it.
    gm->save_profile();
    return true;
}

bool SkillPanel::level_down_skill(std::string_view skill_key) {
    GameManager* gm = game_.get();
    const int64_t level = skill_level(skill_key);
    if (gm == nullptr || level <= 0) return false;
    // The level goes down before the refund writes the profile, so the saved profile never holds both
    // the points and the level they paid for.
    skill_set_level(skill_key, level - 1);
    // Pays back the price of the step being undone: going from 3 to 2 returns cost_for_level(2),
    // the same sum that buying level 3 took.
    gm->change_resource("skill_points", cost_for_level(skill_key, level - 1));
    return true;
}

bool SkillPanel::refund_skill_all(std::string_view skill_key) {
    GameManager* gm = game_.get();
    const int64_t level = skill_level(skill_key);
    if (gm == nullptr || level <= 0) return false;
    int64_t total = 0;
    // Adds up the price of each step from 0, so level 3 returns the prices for levels 0, 1 and 2.
    // The sum saturates because a single price can already be the largest 64-bit value.
    for (int64_t i = 0; i < level; ++i)
        total = GameManager::saturating_add(total, cost_for_level(skill_key, i));
    skill_set_level(skill_key, 0);
    gm->change_resource("skill_points", total);
    return true;
}

void SkillPanel::refund_all_skills_all() {
    for (std::string_view key : SKILL_KEYS)
        refund_skill_all(key);
    refresh_all_ui();
}

// Does nothing once the level is 0, so running it at each _ready pays out no second time.
void SkillPanel::refund_legacy_coin_gain_if_present() {
    refund_skill_all(COIN_GAIN_KEY);
}

// --- Rows -----------------------------------------------------------------------------------------

double SkillPanel::display_per_level(std::string_view skill_key) {
    if (skill_key == SPEED_UP_KEY || skill_key == DMG_RED_KEY || skill_key == ULT_UP_KEY)
        return SMALL_DISPLAY_PER_LEVEL_PERCENT;
    return DEFAULT_DISPLAY_PER_LEVEL_PERCENT;
}

// These are the same three keys that display_per_level gives the smaller step; change both lists
// together, or a fractional step may be rounded away in the label.
int SkillPanel::display_decimals(std::string_view skill_key) {
    return skill_key == SPEED_UP_KEY || skill_key == DMG_RED_KEY || skill_key == ULT_UP_KEY ? 1 : 0;
}

int SkillPanel::display_mode(std::string_view skill_key) {
    return skill_key == EXTRA_KEYSTONES_KEY ? DISPLAY_MODE_COUNT : DISPLAY_MODE_PERCENT;
}

std::string SkillPanel::_format_percent(double value, int decimals, std::string_view locale) {
    if (decimals <= 0) return std::to_string(int64_t(std::llround(value)));
    const double step = std::pow(10.0, -decimals);
    const double snapped = std::round(value / step) * step;
    std::string text = fmt::format("{:.{}f}", snapped, decimals);
    // Stripping zeros is correct only because decimals is above 0 here and the text has a point;
    // without one, "10" would become "1". So "3.0" turns into "3" and "2.5" stays.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    // A small negative value such as -0.04 at one decimal rounds to negative zero, prints as
    // "-0.0" and is "-0" by now.
    if (text == "-0") text = "0";
    // The decimal separator the number formatter writes in the locale ("es_ES" and "de" a comma).
    if (DataCatalog::get_seps(locale).decimal == ",") std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

void SkillPanel::refresh_skill_ui(std::string_view skill_key) {
    const auto it = ui.find(skill_key);
    if (it == ui.end()) return;
    const int64_t level = skill_level(skill_key);
    // The price shown is the one level_up_skill will charge next, not the one last paid.
    const int64_t price = cost_for_level(skill_key, level);
    const Row& row = it->second;
    if (display_mode(skill_key) == DISPLAY_MODE_COUNT) {
        row.percent->prefix.clear();
        row.percent->suffix.clear();
        row.percent->set_key(std::to_string(level));
    } else {
        row.percent->prefix = "+";
        row.percent->suffix = "%";
        row.percent->set_key(_format_percent(double(level) * display_per_level(skill_key),
                                             display_decimals(skill_key),
                                             tree_texts(*this, "SkillPanel").get_locale()));
    }
    row.cost->set_key(std::to_string(price));
}

void SkillPanel::refresh_all_ui() {
    for (std::string_view key : SKILL_KEYS)
        refresh_skill_ui(key);
    // The pulse runs faster with the all-stats level, starting from normal speed at level 0.
    loop_player->set_speed_scale(1.0 + double(skill_level(ALL_STATS_KEY)) * PER_LEVEL_BONUS);
}

void SkillPanel::show_effect() {
    ++effects_shown_;
    if (AudioManagerInterface* audio = audio_.get()) audio->play_skill_sfx(0);
    if (GameManager* gm = game_.get()) gm->screen_shake(EFFECT_SHAKE);
    // Sound, shake and the counter work without a scene tree; only the animated burst needs one.
    if (!is_inside_tree()) return;
    auto* burst = nova_holder->create_child<SkillNodeArt>("Nova", nova_sprite->get_radius(), 1.0f);
    burst->show();
    engine::Ref<engine::Tween> tween = burst->create_tween();
    tween->tween_property(burst->scale_property(), Vector2(12.0f, 12.0f), 0.25)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN);
    // Each burst is a node of its own, so quick repeats can overlap, and it frees itself when its
    // tween ends.
    tween->tween_callback([burst] { burst->queue_free(); }, burst);
}

// --- Buttons and the hold -------------------------------------------------------------------------

bool SkillPanel::step(std::string_view skill_key, int dir) {
    return dir > 0 ? level_up_skill(skill_key) : level_down_skill(skill_key);
}

// Stops at the first step that fails and returns how many succeeded: with 10 asked and points for
// 3, the three are bought and 3 comes back. Each step pays and saves for itself.
int SkillPanel::_apply_steps(std::string_view skill_key, int dir, int steps) {
    int done = 0;
    while (done < steps && step(skill_key, dir))
        ++done;
    return done;
}

void SkillPanel::on_step_button_input(const std::string& skill_key, int dir,
                                      const engine::InputEvent& event) {
    const auto* mb = event.as<engine::InputEventMouseButton>();
    if (mb == nullptr) return;
    if (mb->button_index == engine::MOUSE_BUTTON_RIGHT && mb->pressed) {
        if (_apply_steps(skill_key, dir, RIGHT_CLICK_STEP) > 0) {
            show_effect();
            refresh_all_ui();
        }
        return;
    }
    if (mb->button_index != engine::MOUSE_BUTTON_LEFT) return;
    if (!mb->pressed) {
        _stop_hold();
        return;
    }
    if (step(skill_key, dir)) {
        if (dir > 0) show_effect();
        refresh_all_ui();
    }
    // The hold starts even if the first step failed; a repeat that fails as well ends it. A right
    // press returned earlier, so it never starts a hold.
    hold_active_ = true;
    hold_skill_key_ = skill_key;
    hold_dir_ = dir;
    hold_elapsed_ = 0.0;
    hold_until_next_ = HOLD_START_DELAY;
}

void SkillPanel::_stop_hold() {
    hold_active_ = false;
    hold_skill_key_.clear();
    hold_dir_ = 0;
    hold_elapsed_ = 0.0;
    hold_until_next_ = 0.0;
}

// Takes at most one step per call, however long the frame was, and time past the due moment is not
// carried over. The interval depends on the time since the press, including the start delay, and
// switches to the fast one from HOLD_ACCEL_AFTER on.
void SkillPanel::advance_hold(double delta) {
    if (!hold_active_) return;
    hold_elapsed_ += delta;
    hold_until_next_ -= delta;
    if (hold_until_next_ > 0.0) return;
    hold_until_next_ = hold_elapsed_ >= HOLD_ACCEL_AFTER ? HOLD_FAST_INTERVAL : HOLD_INITIAL_INTERVAL;
    if (step(hold_skill_key_, hold_dir_)) {
        show_effect();
        refresh_all_ui();
    } else {
        _stop_hold();
    }
}

void SkillPanel::_process(double delta) {
    advance_hold(delta);
}

// Ends the hold when the left button's release arrives here instead of at the step button, for
// instance after the pointer has moved off it. Stopping twice does no harm, since _stop_hold only
// resets fields.
void SkillPanel::_unhandled_input(const engine::InputEvent& event) {
    const auto* mb = event.as<engine::InputEventMouseButton>();
    if (mb != nullptr && mb->button_index == engine::MOUSE_BUTTON_LEFT && !mb->pressed) _stop_hold();
}

} // namespace game
