/*
 * Runs the spell panel: a column of spell buttons, a mana pool that refills on a timer, and nine
 * number shortcuts. Spells enter through current_magics or add_spell and become buttons in
 * add_button. current_buttons mirrors the column's order and assigned_shortcuts maps slots to the
 * same buttons, so code that moves a button or a slot has to update both sides. Selecting a button
 * emits magic_pressed and costs nothing by itself: try_cast tests the price and spell_cast deducts
 * it. Every mana change goes through set_mana, which leaves the buttons alone, so update_visuals
 * has to follow it. Saved settings that arrive before the panel enters the tree wait until its
 * buttons exist.
 */
#include "scenes/objects/magic_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/input/input_event.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/v_box_container.h"
#include "resources/connection_faults.h"
#include "resources/keys/profile_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/magic_button.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::Ref;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {
// The position in this table is the slot number: index 0 is the action "magic_shortcut1", and the
// same index is used in assigned_shortcuts. Reordering the entries would make keys fire the wrong
// slots.
const StringName SHORTCUT_ACTIONS[MagicPanel::SHORTCUTS] = {
    StringName("magic_shortcut1"), StringName("magic_shortcut2"), StringName("magic_shortcut3"),
    StringName("magic_shortcut4"), StringName("magic_shortcut5"), StringName("magic_shortcut6"),
    StringName("magic_shortcut7"), StringName("magic_shortcut8"), StringName("magic_shortcut9")};

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char. The text is handled byte by byte, so letters encoded in several bytes
    // are not folded as letters.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads an array under key, then under fallback when the first is absent or of another type. The
// result is an empty array if neither fits, so callers can loop over it without a type check.
engine::Array array_of(const Dictionary& d, const char* key, const char* fallback) {
    Variant v = d.get(StringName(key), Variant());
    if (v.get_type() != Variant::ARRAY) v = d.get(StringName(fallback), Variant());
    return v.get_type() == Variant::ARRAY ? v.as_array() : engine::Array();
}
} // namespace

const std::vector<std::string>& MagicPanel::catalogue_paths() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order here is the catalogue order, which decides between several partial
    // matches in find_spell.
    static const std::vector<std::string> paths{
        "resources/spells/comet",      "resources/spells/healing_light",   "resources/spells/lightning_bolt",
        "resources/spells/frost_nova", "resources/spells/entangle",        "resources/spells/haste",
        "resources/spells/aegis",      "resources/spells/lightning_storm", "resources/spells/chain_lightning",
        "resources/spells/empower",    "resources/spells/mind_control",    "resources/spells/simulacrum",
        "resources/spells/confusion",  "resources/spells/hex_of_weakness", "resources/spells/sanctuary"};
    return paths;
}

// A record that fails to load is left out, so the result can be shorter than catalogue_paths and
// its indices need not line up with that list.
std::vector<Ref<MagicResource>> MagicPanel::load_catalogue(RecordLoader& records) {
    std::vector<Ref<MagicResource>> out;
    for (const std::string& path : catalogue_paths())
        if (Ref<MagicResource> spell = records.load<MagicResource>(path)) out.push_back(spell);
    return out;
}

// Turns a tag into the text find_spell compares with spell names: "frost_nova" becomes "frost
// nova". "spell_haste" is the exception, mapped to a fixed key with its underscore kept.
std::string MagicPanel::convert_spell_tag(const std::string& spell_tag) {
    if (spell_tag == "spell_haste") return "HASTE_SPELL";
    std::string out = spell_tag;
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

// An exact, case-sensitive name wins wherever it stands in the catalogue. Otherwise the tag has to
// contain the spell's name, ignoring case: the tag "spell frost nova" would match a spell named
// "Frost Nova", but the tag "frost" would not. Among several partial matches the last one in the
// catalogue is returned, and null if there is none.
Ref<MagicResource> MagicPanel::find_spell(const std::vector<Ref<MagicResource>>& catalogue,
                                          const std::string& converted_tag) {
    Ref<MagicResource> found;
    const std::string tag_lower = lower(converted_tag);
    for (const Ref<MagicResource>& spell : catalogue) {
        if (!spell) continue;
        if (spell->magic_name == converted_tag) return spell;
        // An empty name has to be skipped here, because find reports an empty string as present in
        // any text and such a spell would match every tag.
        if (!spell->magic_name.empty() && tag_lower.find(lower(spell->magic_name)) != std::string::npos)
            found = spell;
    }
    return found;
}

// Builds the whole widget tree in code. The containers ignore the mouse, so a click beside the
// buttons is not swallowed by the panel's background. Spell buttons are not made here; they come
// in _enter_tree or add_spell.
MagicPanel::MagicPanel(engine::TranslationServer& translations) : engine::Control("MagicPanel") {
    set_position(Vector2(REST_X, REST_Y));
    set_size(Vector2(150, FOLDED_HEIGHT));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    box_ = create_child<engine::Control>("PanelBox");
    box_->set_size(Vector2(150, FOLDED_HEIGHT));
    box_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* back = box_->create_child<engine::ColorRect>("Back");
    back->set_color(engine::Color(0.10f, 0.08f, 0.14f, 0.75f));
    back->set_size(Vector2(42, FOLDED_HEIGHT));
    back->set_mouse_filter(MOUSE_FILTER_IGNORE);
    clip_ = box_->create_child<engine::Control>("Clip");
    clip_->set_position(Vector2(3, 3));
    // The clip is 6 shorter than the box, a margin of 3 above and below. The fold and unfold code
    // relies on the same 6.
    clip_->set_size(Vector2(MagicButton::SIZE, FOLDED_HEIGHT - 6));
    clip_->set_clip_contents(true);
    clip_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    column_ = clip_->create_child<engine::VBoxContainer>("Column");
    column_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    column_->add_theme_constant_override("separation", 2);

    needed_bar_ = box_->create_child<engine::ProgressBar>("NeededManaBar");
    needed_bar_->set_position(Vector2(46, 4));
    needed_bar_->set_size(Vector2(100, 7));
    needed_bar_->set_max(MAX_MANA);
    needed_bar_->set_value(0);
    needed_bar_->set_show_percentage(false);
    // Alpha 0 keeps this bar unseen until the refusal animation raises it. It shares its place and
    // scale with the mana bar, so a price and the pool can be compared by length.
    needed_bar_->set_modulate(engine::Color(1.0f, 0.3f, 0.3f, 0.0f));
    mana_bar_ = box_->create_child<engine::ProgressBar>("ManaBar");
    mana_bar_->set_position(Vector2(46, 4));
    mana_bar_->set_size(Vector2(100, 7));
    mana_bar_->set_max(MAX_MANA);
    mana_bar_->set_value(MAX_MANA);
    mana_bar_->set_show_percentage(false);
    mana_bar_->set_modulate(engine::Color(0.55f, 0.65f, 1.0f, 1.0f));
    mana_label_ = box_->create_child<engine::Label>("ManaLabel");
    mana_label_->set_position(Vector2(46, 12));
    mana_label_->set_size(Vector2(100, 12));
    mana_label_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    warning_ = box_->create_child<LocalizedLabel>(translations, "NotEnoughMana");
    static_cast<LocalizedLabel*>(warning_)->set_key("NOT_ENOUGH_MANA");
    warning_->set_position(Vector2(46, 24));
    warning_->set_size(Vector2(100, 12));
    warning_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    warning_->add_theme_color_override("font_color", engine::Color(1.0f, 0.45f, 0.45f, 1.0f));
    warning_->hide();

    expand_button_ = create_child<engine::Button>("ExpandButton");
    expand_button_->set_text("v");
    expand_button_->set_size(Vector2(30, 10));
    expand_button_->set_focus_mode(FOCUS_NONE);
    expand_button_->pressed.connect(this, [this] { _on_expand_button_pressed(); });

    details_ = create_child<engine::ColorRect>("DetailsBox");
    static_cast<engine::ColorRect*>(details_)->set_color(engine::Color(0.08f, 0.06f, 0.12f, 0.9f));
    details_->set_position(Vector2(46, 40));
    details_->set_size(Vector2(130, 48));
    details_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    details_name_ = details_->create_child<LocalizedLabel>(translations, "Name");
    details_name_->set_position(Vector2(3, 1));
    details_name_->set_size(Vector2(100, 12));
    details_cost_ = details_->create_child<engine::Label>("Cost");
    details_cost_->set_position(Vector2(104, 1));
    details_cost_->set_size(Vector2(24, 12));
    details_cost_->add_theme_color_override("font_color", engine::Color(0.55f, 0.65f, 1.0f, 1.0f));
    details_desc_ = details_->create_child<LocalizedLabel>(translations, "Description");
    details_desc_->set_position(Vector2(3, 14));
    details_desc_->set_size(Vector2(124, 32));
    details_desc_->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);

    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    build_animations();
    regen_timer_ = create_child<engine::Timer>("RegenTimer");
    regen_timer_->set_clock(engine::Clock::GAME);
    // One tick per second is the pace at normal speed; change_speed_scale replaces it when the
    // game runs faster or slower.
    regen_timer_->set_wait_time(1.0);
    regen_timer_->set_autostart(true);
    regen_timer_->timeout.connect(this, [this] { regenerate(); });
    set_process(true);
    set_process_unhandled_input(true);
    // Has to come after the label and the mana bar are created, since set_mana writes to the one
    // and tweens the other.
    set_mana(MAX_MANA);
}

MagicPanel::~MagicPanel() = default;

GameManager* MagicPanel::gm() const {
    return game_manager;
}

// Registers the two animations by name. Their tracks call back into this panel while playing, so
// the widgets they touch have to live as long as the player does.
void MagicPanel::build_animations() {
    // "other_spells": the expand button blinks to say more spells wait in the column.
    Ref<engine::Animation> other(new engine::Animation());
    other->set_length(0.6);
    const int blink = other->add_value_track<engine::Color>(
        [this](const engine::Color& c) { expand_button_->set_modulate(c); }, this);
    other->value_track_insert_key(blink, 0.0, engine::Color(1.0f, 1.0f, 0.4f, 1.0f));
    other->value_track_insert_key(blink, 0.3, engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    other->value_track_insert_key(blink, 0.6, engine::Color(1.0f, 1.0f, 0.4f, 1.0f));
    anim_->add_animation(StringName(OTHER_SPELLS), other);
    // "not_enough_mana": the needed-mana bar and the warning flash red over the pool.
    Ref<engine::Animation> refused(new engine::Animation());
    refused->set_length(0.8);
    const int bar = refused->add_value_track<engine::Color>(
        [this](const engine::Color& c) { needed_bar_->set_modulate(c); }, this);
    refused->value_track_insert_key(bar, 0.0, engine::Color(1.0f, 0.3f, 0.3f, 1.0f));
    refused->value_track_insert_key(bar, 0.8, engine::Color(1.0f, 0.3f, 0.3f, 0.0f));
    const int calls = refused->add_method_track(this);
    refused->method_track_insert_key(calls, 0.0, [this] { warning_->show(); });
    // Placed just inside the 0.8-second length, so the key is reached before playback ends and the
    // warning does not stay on screen.
    refused->method_track_insert_key(calls, 0.79, [this] { warning_->hide(); });
    anim_->add_animation(StringName(NOT_ENOUGH_MANA), refused);
}

void MagicPanel::_enter_tree() {
    engine::Control::_enter_tree();
    // The setup below runs once. Entering the tree again keeps the buttons, their order and the
    // shortcuts as they are.
    if (started_) return;
    started_ = true;
    if (!on_screen) {
        hide();
        // A panel that is not yet on screen waits hidden, SLIDE above its resting place, which is
        // where show_up starts its slide.
        set_position(Vector2(REST_X, REST_Y - SLIDE));
    }
    details_->hide();
    const std::vector<Ref<MagicResource>> authored = current_magics;
    for (const Ref<MagicResource>& spell : authored)
        if (spell && button_named(spell->magic_name) == nullptr) add_button(spell);
    expand_button_->set_visible(current_buttons.size() > 1);
    // Comes after the buttons are made, because applying settings can only place buttons that
    // exist. The stored copy is emptied first, leaving nothing to be applied twice.
    if (!pending_settings_.is_empty()) {
        const Dictionary pending = pending_settings_;
        pending_settings_ = Dictionary();
        apply_magic_settings(pending);
    }
    update_visuals();
}

void MagicPanel::_process(double /*delta*/) {
    // The box moves only while it slides or grows; a still button is not laid out again.
    const Vector2 at = box_->get_position() + Vector2(6, box_->get_size().y);
    if (at != expand_button_->get_position()) expand_button_->set_position(at);
}

// Slides the panel in, or places it at once when instant is set. The spell_lesson callback runs
// only at the end of the slide, so an instant appearance does not trigger it.
void MagicPanel::show_up(bool instant) {
    on_screen = true;
    if (instant) {
        set_position(Vector2(REST_X, REST_Y));
        show();
        return;
    }
    show();
    Ref<engine::Tween> tween = create_tween();
    tween->tween_property(position_property(), Vector2(REST_X, REST_Y), SLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    tween->tween_callback(
        [this] {
            if (spell_lesson) spell_lesson();
        },
        this);
}

// Adds a spell during play. An unknown tag or a spell that already has a button changes nothing,
// so repeating a call is harmless.
void MagicPanel::add_spell(const std::string& spell_tag) {
    const Ref<MagicResource> spell = find_spell(possible_spells, convert_spell_tag(spell_tag));
    if (!spell) return;
    if (button_named(spell->magic_name) != nullptr) return;
    current_magics.push_back(spell);
    add_button(spell);
    // Holds only when the second button arrives while the expand button is still hidden, so the
    // blink plays once for that moment and not for each later spell.
    if (current_buttons.size() > 1 && !expand_button_->is_visible()) {
        expand_button_->show();
        anim_->play(StringName(OTHER_SPELLS));
        ++other_spells_played_;
    }
    update_visuals();
}

// Creates the button, wires its signals and gives it the lowest free shortcut slot. The column
// owns the button; current_buttons and assigned_shortcuts hold plain pointers to it. With all nine
// slots taken the button keeps NO_SHORTCUT and can still be clicked. current_magics is left to the
// caller.
void MagicPanel::add_button(const Ref<MagicResource>& spell) {
    if (GameManager* g = gm()) g->unlock_glossary(spell->magic_name);
    auto* button = column_->add_child(std::make_unique<MagicButton>(spell));
    button->magic_selected.connect(this,
                                   [this](MagicButton* b, Ref<MagicResource> s) { on_magic_selected(b, s); });
    button->magic_mouseover.connect(this, [this](Ref<MagicResource> s) { show_details(s); });
    button->magic_mouse_left.connect(this, [this] { details_->hide(); });
    current_buttons.push_back(button);
    int64_t slot = MagicButton::NO_SHORTCUT;
    for (int64_t i = 0; i < SHORTCUTS; ++i)
        if (assigned_shortcuts[static_cast<size_t>(i)] == nullptr) {
            slot = i;
            break;
        }
    if (slot >= 0) assigned_shortcuts[static_cast<size_t>(slot)] = button;
    button->set_shortcut_number(slot);
    button->new_shortcut_requested.connect(
        this, [this](MagicButton* b, int64_t n) { button_shortcut_change(b, n); });
}

MagicButton* MagicPanel::button_named(const std::string& name) const {
    for (MagicButton* b : current_buttons)
        if (name_of(b) == name) return b;
    return nullptr;
}

// The spell's name identifies a button in lookups and in saved settings; a button without a spell
// falls back to its node name, and null gives an empty name.
std::string MagicPanel::name_of(const MagicButton* button) {
    if (button == nullptr) return {};
    return button->magic_resource ? button->magic_resource->magic_name : button->get_name();
}

// Clamps to 0..MAX_MANA, so callers may pass a sum or difference that overshoots. The number
// changes at once while the bar glides to it.
void MagicPanel::set_mana(int64_t mana) {
    current_mana = std::clamp<int64_t>(mana, 0, MAX_MANA);
    mana_label_->set_text(std::to_string(current_mana) + " / " + std::to_string(MAX_MANA));
    // A tween still running would keep pulling the bar towards the old amount, so it is stopped
    // before the new one starts.
    if (mana_tween_) mana_tween_->kill();
    mana_tween_ = create_tween();
    mana_tween_
        ->tween_property<double>(
            mana_bar_, [this](const double& v) { mana_bar_->set_value(v); },
            [this] { return mana_bar_->get_value(); }, static_cast<double>(current_mana), MANA_TWEEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

void MagicPanel::update_visuals() {
    for (MagicButton* b : current_buttons)
        b->set_affordable(b->magic_resource && b->magic_resource->mana_cost <= current_mana);
}

// Adds one tick of mana. The bonuses are summed before multiplying, and the fraction is dropped: a
// base of 5 with a modifier of 1.5 gives 7, not 7.5. A full pool returns early and starts no
// tween.
void MagicPanel::regenerate() {
    if (current_mana >= MAX_MANA) return;
    double modifier = 1.0;
    if (GameManager* g = gm()) {
        const Variant skill = g->progress().active_skill_tags.get(StringName("mana_regen"), Variant());
        if (!skill.is_nil()) modifier += SKILL_REGEN_PER_POINT * skill.as_float();
    }
    if (mana_frenzy_active) modifier += FRENZY_BONUS;
    const auto gain = static_cast<int64_t>(static_cast<double>(mana_regen) * modifier);
    set_mana(std::min<int64_t>(MAX_MANA, current_mana + gain));
    update_visuals();
}

// Converts game speed to the regeneration period: speed 2 gives a tick every 0.5 seconds.
// MIN_SPEED_FACTOR keeps the division away from zero, and a speed of zero or less pauses the timer
// instead.
void MagicPanel::change_speed_scale(double new_speed_scale) {
    // The new pace starts at once (a countdown at the old pace would hold a faster game back).
    const double period = 1.0 / std::max(new_speed_scale, MIN_SPEED_FACTOR);
    // Restarts only when the period really changes or the timer is stopped. Restarting on every
    // call would reset the countdown, and frequent calls with the same speed could hold
    // regeneration back.
    if (std::abs(period - regen_timer_->get_wait_time()) > 1e-12 || regen_timer_->is_stopped()) {
        regen_timer_->set_wait_time(period);
        if (regen_timer_->is_inside_tree()) regen_timer_->start(period);
    }
    regen_timer_->set_paused(new_speed_scale <= 0.0);
}

// Answers whether the pool covers the price, without spending anything. A price equal to the pool
// is enough: 30 mana pays for a cost of 30.
bool MagicPanel::try_cast(const MagicResource& what_spell) {
    if (current_mana >= what_spell.mana_cost) return true;
    // While an animation of the panel is running, another refusal still returns false but does not
    // restart the flash or change the price shown.
    if (!anim_->is_playing()) {
        needed_bar_->set_value(static_cast<double>(what_spell.mana_cost));
        anim_->play(StringName(NOT_ENOUGH_MANA));
        ++not_enough_played_;
    }
    return false;
}

// Takes the price from the pool, stopping at zero. It does not test whether the spell is
// affordable; that is the job of try_cast beforehand.
void MagicPanel::spell_cast(const MagicResource& what_spell) {
    // Moves the bar straight to the new amount, so the tween that set_mana starts next begins
    // where it ends. A payment therefore drops at once, while regeneration glides.
    mana_bar_->set_value(static_cast<double>(std::max<int64_t>(0, current_mana - what_spell.mana_cost)));
    set_mana(std::max<int64_t>(0, current_mana - what_spell.mana_cost));
    update_visuals();
}

// Picks a spell for automatic play and returns null when there is nothing to cast. It spends no
// mana. The returned pointer is not an owning one: current_magics keeps the spell alive, so it
// should not be held after the spell could leave that list.
MagicResource* MagicPanel::try_auto_cast() {
    if (current_magics.empty() || current_mana < AUTO_CAST_MIN_MANA) return nullptr;
    std::vector<Ref<MagicResource>> candidates;
    for (const Ref<MagicResource>& spell : current_magics)
        if (spell && spell->mana_cost <= current_mana) candidates.push_back(spell);
    if (candidates.empty()) return nullptr;
    GameManager* g = gm();
    const engine::Array priority =
        g != nullptr
            ? g->setup()
                  .autoplay_settings.get(StringName(keys::autoplay::SPELLS_PRIORITY), engine::Array())
                  .as_array()
            : engine::Array();
    if (priority.is_empty()) {
        // Without a priority list the choice is random. Indices are shuffled in place of the
        // spells, and the first index then selects the candidate: an order of 2, 0, 1 returns
        // candidates[2].
        engine::Array order;
        for (size_t i = 0; i < candidates.size(); ++i)
            order.append(static_cast<int64_t>(i));
        if (rng == nullptr) {
            ConnectionFaults::missing("random streams", "the spell panel");
            return nullptr;
        }
        rng->shuffle(RNG::COMBAT, order);
        return candidates[static_cast<size_t>(order[0].as_int())].get();
    }
    // The game manager needs no check here, because a priority list that is not empty can only
    // have come from it.
    const engine::Array disabled =
        g->setup()
            .autoplay_settings.get(StringName(keys::autoplay::IDLE_DISABLED_SPELLS), engine::Array())
            .as_array();
    // The first listed name that is enabled and affordable wins. Spells missing from the list are
    // not chosen, so null is possible even with affordable candidates.
    for (const Variant& name : priority) {
        if (disabled.has(name)) continue;
        const std::string n = name.as_string();
        for (const Ref<MagicResource>& spell : candidates)
            if (spell->magic_name == n) return spell.get();
    }
    return nullptr;
}

// Brings the chosen button to the top, where it stays in view when the column is folded. The
// column child and the current_buttons entry move together to keep both orders equal. Shortcut
// slots do not change.
void MagicPanel::on_magic_selected(MagicButton* button, const Ref<MagicResource>& spell) {
    column_->move_child(button, 0);
    current_buttons.erase(std::remove(current_buttons.begin(), current_buttons.end(), button),
                          current_buttons.end());
    current_buttons.insert(current_buttons.begin(), button);
    magic_pressed.emit(spell.get());
    if (expanded) reduce_panel();
}

void MagicPanel::_unhandled_input(const engine::InputEvent& event) {
    if (!is_visible()) return;
    for (int64_t n = 0; n < SHORTCUTS; ++n) {
        if (!event.is_action_pressed(SHORTCUT_ACTIONS[n])) continue;
        // With the pointer over a button, the number key assigns that slot to the button instead
        // of using the spell already there. This test has to come before the normal shortcut,
        // which would otherwise fire.
        for (MagicButton* b : current_buttons)
            if (b->moused_over) {
                b->request_new_shortcut_number(n);
                if (engine::SceneTree* tree = get_tree()) tree->set_input_as_handled();
                return;
            }
        if (MagicButton* b = assigned_shortcuts[static_cast<size_t>(n)]) b->magic_pressed();
        return;
    }
}

// Gives slot n to the button and finds a new place for the one it displaces. With A in slot 0, B
// in 2, C in 3 and slot 1 free, moving C to 0 clears slot 3 and sends A to 1, the lowest free
// slot, not to C's old one.
void MagicPanel::button_shortcut_change(MagicButton* button, int64_t n) {
    if (button == nullptr || n < 0 || n >= SHORTCUTS) return;
    MagicButton*& slot = assigned_shortcuts[static_cast<size_t>(n)];
    if (slot == button) return;
    // The button's old slot is released before it takes the new one. This keeps a button in at
    // most one slot and, when all nine are full, leaves a gap for the displaced button.
    for (MagicButton*& s : assigned_shortcuts)
        if (s == button) s = nullptr;
    MagicButton* previous = slot;
    slot = button;
    button->set_shortcut_number(n);
    if (previous == nullptr) return;
    for (int64_t i = 0; i < SHORTCUTS; ++i)
        if (assigned_shortcuts[static_cast<size_t>(i)] == nullptr) {
            assigned_shortcuts[static_cast<size_t>(i)] = previous;
            previous->set_shortcut_number(i);
            return;
        }
    // Reached when the button that moved in had no slot of its own and the other eight are taken,
    // so no gap was left.
    previous->set_shortcut_number(MagicButton::NO_SHORTCUT);
}

// Toggles the column between folded and unfolded. With fewer than two spells there is nothing to
// unfold.
void MagicPanel::_on_expand_button_pressed() {
    if (current_buttons.size() < 2) return;
    if (fold_tween_) fold_tween_->kill();
    if (expanded) {
        reduce_panel();
        return;
    }
    expanded = true;
    expand_button_->set_text("^");
    clip_->set_custom_minimum_size(Vector2(MagicButton::SIZE, clip_->get_size().y));
    const float whole = column_->get_combined_minimum_size().y;
    // The column opens to its full content height up to UNFOLDED_MAX_HEIGHT; anything longer stays
    // cut off by the clip.
    const float target = std::min(whole, UNFOLDED_MAX_HEIGHT);
    fold_tween_ = create_tween();
    // Clip and box have to grow side by side; run one after the other, the buttons would spill
    // past the box or the box would open empty.
    fold_tween_->set_parallel(true);
    fold_tween_
        ->tween_property<Vector2>(
            clip_,
            [this](const Vector2& v) {
                clip_->set_custom_minimum_size(v);
                clip_->set_size(v);
            },
            [this] { return clip_->get_size(); }, Vector2(MagicButton::SIZE, target), UNFOLD_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    fold_tween_
        ->tween_property<Vector2>(
            box_, [this](const Vector2& v) { box_->set_size(v); }, [this] { return box_->get_size(); },
            Vector2(box_->get_size().x, target + 6.0f), UNFOLD_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

// Folds the panel. The clip snaps to its folded size at once and only the box slides shut. The
// minimum size is cleared first, since unfolding had raised it to the open height.
void MagicPanel::reduce_panel() {
    if (fold_tween_) fold_tween_->kill();
    expanded = false;
    expand_button_->set_text("v");
    clip_->set_custom_minimum_size(Vector2());
    clip_->set_size(Vector2(MagicButton::SIZE, FOLDED_HEIGHT - 6.0f));
    fold_tween_ = create_tween();
    fold_tween_
        ->tween_property<Vector2>(
            box_, [this](const Vector2& v) { box_->set_size(v); }, [this] { return box_->get_size(); },
            Vector2(box_->get_size().x, FOLDED_HEIGHT), FOLD_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

void MagicPanel::show_details(const Ref<MagicResource>& spell) {
    if (!spell) return;
    static_cast<LocalizedLabel*>(details_name_)->set_key(spell->magic_name);
    static_cast<LocalizedLabel*>(details_desc_)->set_key(spell->magic_description);
    details_cost_->set_text(std::to_string(spell->mana_cost));
    details_->show();
}

// Stores the button names in column order and one hotkey entry per slot. Free slots are written as
// well, because the position in the list is the slot number and leaving them out would shift the
// later ones.
Dictionary MagicPanel::save_magic_settings() const {
    Dictionary out;
    engine::Array order;
    for (int i = 0; i < column_->get_child_count(); ++i) {
        auto* b = dynamic_cast<MagicButton*>(column_->get_child(i));
        if (b != nullptr &&
            std::find(current_buttons.begin(), current_buttons.end(), b) != current_buttons.end())
            order.append(name_of(b));
    }
    engine::Array hotkeys;
    for (MagicButton* b : assigned_shortcuts)
        hotkeys.append(b != nullptr ? name_of(b) : std::string());
    out.set(StringName("version"), int64_t{1});
    out.set(StringName("button_order"), order);
    out.set(StringName("hotkeys"), hotkeys);
    return out;
}

// Before the first entry into the tree the settings are kept as a deep copy, so later changes by
// the caller do not reach them; a second call in that time replaces the first. Empty settings
// leave the current layout alone.
void MagicPanel::load_magic_settings(const Dictionary& settings) {
    if (settings.is_empty()) return;
    if (!started_) {
        pending_settings_ = settings.duplicate(true);
        return;
    }
    apply_magic_settings(settings);
}

// Rebuilds order and shortcuts from saved data while keeping every present button. Names without a
// button, repeats and entries that are not text are skipped, so settings saved with another set of
// spells still load.
void MagicPanel::apply_magic_settings(const Dictionary& settings) {
    std::unordered_map<std::string, MagicButton*> by_name;
    for (MagicButton* b : current_buttons)
        by_name.emplace(name_of(b), b);
    std::vector<MagicButton*> order;
    std::unordered_set<MagicButton*> placed;
    for (const Variant& v : array_of(settings, "button_order", "order")) {
        if (v.get_type() != Variant::STRING && v.get_type() != Variant::STRING_NAME) continue;
        const std::string name = v.as_string();
        if (name.empty()) continue;
        auto it = by_name.find(name);
        if (it == by_name.end() || placed.count(it->second)) continue;
        order.push_back(it->second);
        placed.insert(it->second);
    }
    // Buttons the saved order does not mention follow in their present column order. With A, B, C
    // in the column and a saved order of C, A, the result is C, A, B.
    for (int i = 0; i < column_->get_child_count(); ++i) {
        auto* b = dynamic_cast<MagicButton*>(column_->get_child(i));
        if (b != nullptr && by_name.count(name_of(b)) && !placed.count(b)) {
            order.push_back(b);
            placed.insert(b);
        }
    }
    for (MagicButton* b : current_buttons)
        if (!placed.count(b)) {
            order.push_back(b);
            placed.insert(b);
        }
    // Moves run from the top down, so each one settles a position that later moves do not disturb.
    for (size_t i = 0; i < order.size(); ++i)
        column_->move_child(order[i], static_cast<int>(i));
    current_buttons = order;

    // Slots and button numbers are both cleared first. The loop below takes a number of 0 or more
    // as "already placed", and stale numbers would make it skip valid hotkeys.
    assigned_shortcuts.fill(nullptr);
    for (MagicButton* b : current_buttons)
        b->set_shortcut_number(MagicButton::NO_SHORTCUT);
    const engine::Array hotkeys = array_of(settings, "hotkeys", "shortcuts");
    for (int64_t i = 0; i < SHORTCUTS && i < hotkeys.size(); ++i) {
        const Variant& v = hotkeys[i];
        if (v.get_type() != Variant::STRING && v.get_type() != Variant::STRING_NAME) continue;
        auto it = by_name.find(v.as_string());
        // A button named twice keeps its first slot: hotkeys of A, A, B put A in slot 0 and B in
        // slot 2, leaving slot 1 for the pass below.
        if (v.as_string().empty() || it == by_name.end() || it->second->shortcut_number >= 0) continue;
        assigned_shortcuts[static_cast<size_t>(i)] = it->second;
        it->second->set_shortcut_number(i);
    }
    // Buttons still without a slot take the lowest free ones in column order, so a spell unknown
    // to the saved settings gets a key too. Once all nine are taken the rest stay without.
    for (MagicButton* b : current_buttons) {
        if (b->shortcut_number >= 0) continue;
        for (int64_t i = 0; i < SHORTCUTS; ++i)
            if (assigned_shortcuts[static_cast<size_t>(i)] == nullptr) {
                assigned_shortcuts[static_cast<size_t>(i)] = b;
                b->set_shortcut_number(i);
                break;
            }
    }
}

} // namespace game
