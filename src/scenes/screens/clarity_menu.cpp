/*
 * Builds the settings sub-window in the constructor, then fills it in _ready, where
 * align_to_settings copies the stored values into captured, reset_options moves the controls to
 * them and update_visuals draws the preview. From then on the controls hold the pending choice:
 * their signals lead to update_visuals, which reads the controls and never the settings. Apply
 * copies the controls into the game manager's settings, while Reset writes the defaults there and
 * runs the same three steps again. The order of those steps matters, because each reads what the
 * one before it has set.
 */
#include "scenes/screens/clarity_menu.h"

#include <algorithm>

#include "engine/i18n/translation_server.h"
#include "engine/render/atlas_texture.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/check_box.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/menu_support.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Variant;
using engine::Vector2;

namespace {

// Captions and their controls on the left, the preview on the right. A box stands before its caption
// (which then has the column's whole width); a slider or a list after its caption.
constexpr float LEFT = 16.0f;
// The controls start at 172, so a caption of the default width, 172 - 16 - 4 = 152, runs from 16
// to 168 and ends 4 short of them.
constexpr float CONTROL_X = 172.0f;
constexpr float ROW = 16.0f;
constexpr float TOP = 26.0f;
// A list is taller than a line: its rows take a little more.
constexpr float LIST_ROW = 21.0f;
// The left column has to end before this x: lists are cut to 300 - 4 - 172 = 124 wide, and the
// captions beside boxes stop at 292.
constexpr float PREVIEW_X = 300.0f;
constexpr float PREVIEW_WIDTH = 164.0f;

LocalizedLabel* caption(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                        const char* key, Vector2 at, float width = CONTROL_X - LEFT - 4) {
    LocalizedLabel* label = menu_label(texts, parent, name, key, at, Vector2(width, 16));
    label->fit_mode = LocalizedLabel::NONE;
    return label;
}

// The sliders made here share one size, so callers give just the place and the range. The aura
// slider calls menu_slider itself with the same 100 by 11.
engine::HSlider* slider(engine::Node* parent, const char* name, Vector2 at, double min, double max,
                        double step) {
    return menu_slider(parent, name, at, Vector2(100, 11), min, max, step);
}

// The order of keys is the meaning of the setting: Apply stores the selected index, and
// update_visuals compares gauge indexes by number. Adding an entry in the middle would shift the
// meaning of values already saved. The texts are translated once, while the window is being built.
engine::OptionButton* options(engine::Node* parent, const char* name, Vector2 at,
                              std::initializer_list<const char*> keys,
                              const engine::TranslationServer& texts) {
    engine::OptionButton* o = menu_options(parent, name, at, Vector2(PREVIEW_X - 4 - CONTROL_X, 13));
    for (const char* key : keys)
        o->add_item(texts.translate(key));
    return o;
}

} // namespace

// This dictionary decides which keys align_to_settings captures and which Reset writes. A new
// setting has to be in it, and also needs its own line in reset_options and in
// _on_applyand_close_pressed, since those two name their keys one by one.
engine::Dictionary ClarityMenu::defaults() {
    return keys::settings_reset_by(keys::CLARITY_WINDOW);
}

// The game service is required before anything is built. The controls exist once the constructor
// returns, but they hold no stored values until _ready has run.
ClarityMenu::ClarityMenu(ScreenServices services, std::string name)
    : engine::Control(std::move(name)), services_(std::move(services)) {
    services_.require(ScreenServices::GAME, "the clarity window");
    set_process_mode(PROCESS_MODE_ALWAYS);
    build();
}

// The backdrop is made first and the foot last. build_foot connects signals on the controls made
// by build_options, so it can't run before that; otherwise it would go through null pointers.
void ClarityMenu::build() {
    engine::TranslationServer& texts = services_.translations_for("ClarityMenu");
    menu_window_backdrop(*this, Color(0.02f, 0.02f, 0.05f, 0.75f), services_.textures);
    caption(texts, this, "Title", "CLARITY_TITLE", Vector2(LEFT, 8), 240.0f);
    build_options();
    build_preview();
    build_foot();
}

// Lays the rows out from top to bottom with one running y. From 26, lists add 21 and other rows
// 16: the cursor list is at 26, the shake box at 47, the effect slider at 63, and the last list at
// 212 ends at 233. Moving a call moves the rows below it.
void ClarityMenu::build_options() {
    engine::TranslationServer& texts = services_.translations_for("ClarityMenu");
    float y = TOP;
    // Places the caption, moves y on to the next row and returns the control's position from
    // before that move. The caption is centred in a taller row: for a list it sits (21 - 16) / 2 =
    // 2.5 lower than the control. As an argument it runs before the control is made, so the
    // caption becomes the earlier child.
    const auto row = [&y, &texts](engine::Node* parent, const char* name, const char* key,
                                  float height = ROW) {
        caption(texts, parent, name, key, Vector2(LEFT, y + (height - ROW) / 2));
        const Vector2 at(CONTROL_X, y);
        y += height;
        return at;
    };
    // Puts the box at the left edge and its caption 16 further right, at 32. The default width is
    // 300 - 8 - 16 - 16 = 260, which ends at 292; a row with a second control in it passes a
    // smaller width.
    const auto box_row = [&y, &texts, this](const char* name, const char* caption_name, const char* key,
                                            float width = PREVIEW_X - 8 - LEFT - 16) {
        engine::CheckBox* b = menu_box(this, name, Vector2(LEFT, y), 11.0f);
        caption(texts, this, caption_name, key, Vector2(LEFT + 16, y), width);
        y += ROW;
        return b;
    };
    cursor_size_button =
        options(this, "cursor_size_button", row(this, "CursorLabel", "CLARITY_CURSOR", LIST_ROW),
                {"CLARITY_CURSOR_LARGE", "CLARITY_CURSOR_BIGGER", "CLARITY_CURSOR_EXTRA"}, texts);
    disable_screen_shake = box_row("disable_screen_shake", "ShakeLabel", "CLARITY_NO_SHAKE");
    ability_effect_slider = slider(this, "ability_effect_slider",
                                   row(this, "EffectLabel", "CLARITY_EFFECT_SCALE"), 0.5, 1.5, 0.05);
    show_abilities_box = box_row("show_abilities_box", "AbilityTextLabel", "CLARITY_SHOW_ABILITIES");
    ability_text_slider = slider(this, "ability_text_slider",
                                 row(this, "AbilityScaleLabel", "CLARITY_ABILITY_SCALE"), 0.25, 1.5, 0.05);
    // The three kinds of numbers, a row each.
    // The three kinds of numbers: damage and healing side by side, the critical hits under them.
    const float numbers_y = y;
    show_damage_box =
        box_row("show_damage_box", "DamageLabel", "CLARITY_SHOW_DAMAGE", CONTROL_X - 20 - LEFT - 16);
    // Made with menu_box directly because box_row would advance y and place it at the left edge.
    // Its caption then starts at 172, in line with the controls.
    show_healing_box = menu_box(this, "show_healing_box", Vector2(CONTROL_X - 16, numbers_y), 11.0f);
    caption(texts, this, "HealingLabel", "CLARITY_SHOW_HEALING", Vector2(CONTROL_X, numbers_y),
            PREVIEW_X - 8 - CONTROL_X);
    show_crits_box = box_row("show_crits_box", "CritLabel", "CLARITY_SHOW_CRITS");
    damage_text_slider = slider(this, "damage_text_slider",
                                row(this, "DamageScaleLabel", "CLARITY_DAMAGE_SCALE"), 0.25, 1.5, 0.05);
    gauge_button = options(
        this, "gauge_button", row(this, "GaugeLabel", "CLARITY_GAUGES", LIST_ROW),
        {"CLARITY_GAUGE_BOTH", "CLARITY_GAUGE_CHARGE", "CLARITY_GAUGE_ULTIMATE", "CLARITY_GAUGE_NONE"},
        texts);
    hp_bar_slider = slider(this, "hp_bar_slider", row(this, "HpLabel", "CLARITY_HP_OPACITY"), 0.0, 1.0, 0.05);
    // The aura box and its opacity share a row.
    const float aura_y = y;
    show_auras_box = box_row("show_auras_box", "AuraLabel", "CLARITY_SHOW_AURAS");
    aura_slider =
        menu_slider(this, "aura_slider", Vector2(CONTROL_X, aura_y), Vector2(100, 11), 0.0, 1.0, 0.05);
    ultimate_vfx =
        options(this, "ultimate_vfx", row(this, "UltLabel", "CLARITY_ULTIMATE", LIST_ROW),
                {"CLARITY_ULT_BOTH", "CLARITY_ULT_SLOW", "CLARITY_ULT_ZOOM", "CLARITY_ULT_NONE"}, texts);
}

// Creates the preview pieces with fixed places; what is visible, how large and how opaque is left
// to update_visuals. The pieces are children of the window, not of the panel, so their coordinates
// are the window's and have to be moved along with PREVIEW_X by hand.
void ClarityMenu::build_preview() {
    engine::TranslationServer& texts = services_.translations_for("ClarityMenu");
    // The preview, on the right.
    auto* preview = create_child<engine::Panel>("Preview");
    preview->set_position(Vector2(PREVIEW_X, TOP));
    preview->set_size(Vector2(PREVIEW_WIDTH, 204));
    // The mouse is ignored here and on the pictures below, since they are only for show and should
    // not take input.
    preview->set_mouse_filter(MOUSE_FILTER_IGNORE);
    cursor_sprite = create_child<engine::TextureRect>("cursor_sprite");
    cursor_sprite->set_position(Vector2(PREVIEW_X + 8, 34));
    cursor_sprite->set_size(Vector2(24, 24));
    cursor_sprite->set_mouse_filter(MOUSE_FILTER_IGNORE);
    for (int i = 0; i < 2; ++i) {
        // The two figures stand at 324 and 400, and their bars are 40 wide, so both fit inside the
        // panel, which ends at 464.
        const float x = PREVIEW_X + 24.0f + float(i) * 76.0f;
        health_bars.push_back(
            menu_bar(this, "HealthBar" + std::to_string(i), Vector2(x, 70), Vector2(40, 4), 0.8));
        // The green goes into the self modulate because update_visuals overwrites the whole
        // modulate with white and the chosen opacity. Set there, the colour would be lost at the
        // first redraw.
        health_bars.back()->set_self_modulate(Color(0.3f, 0.9f, 0.3f, 1.0f));
        action_bars.push_back(
            menu_bar(this, "ActionBar" + std::to_string(i), Vector2(x, 76), Vector2(40, 3), 0.5));
        // The half bar and the ultimate bar below share the same y. That works because
        // update_visuals shows the half bars for gauge 0 and the ultimate bars for gauge 2, never
        // both.
        half_bars.push_back(
            menu_bar(this, "HalfBar" + std::to_string(i), Vector2(x, 80), Vector2(20, 2), 0.6));
        ultimate_bars.push_back(
            menu_bar(this, "UltimateBar" + std::to_string(i), Vector2(x, 80), Vector2(40, 4), 0.3));
        auto* figure = create_child<engine::TextureRect>("Figure" + std::to_string(i));
        const engine::Ref<engine::Texture> strip =
            baked_texture(services_.textures, i == 0 ? "res://assets/characters/heroes/warrior.png"
                                                     : "res://assets/characters/heroes/wizard.png");
        // A figure whose strip doesn't load stays in place without a texture. Otherwise one 32
        // wide frame of the strip is shown, and it sits 4 in from x so that it is centred under
        // the 40 wide bars.
        if (strip) figure->set_texture(engine::AtlasTexture::create(strip, strip_frame(strip, 0, 32.0f)));
        figure->set_position(Vector2(x + 4, 86));
        figure->set_size(Vector2(32, 32));
        figure->set_mouse_filter(MOUSE_FILTER_IGNORE);
    }
    aura_indicator = create_child<engine::TextureRect>("aura_indicator");
    aura_indicator->set_texture(baked_texture(services_.textures, "res://assets/ui/settings/aura.png"));
    aura_indicator->set_position(Vector2(PREVIEW_X + 14, 120));
    aura_indicator->set_size(Vector2(60, 24));
    aura_indicator->set_mouse_filter(MOUSE_FILTER_IGNORE);
    for (int i = 0; i < 2; ++i) {
        auto* effect = create_child<engine::TextureRect>("AbilityEffect" + std::to_string(i));
        effect->set_texture(baked_texture(services_.textures, "res://assets/ui/settings/spark.png"));
        effect->set_position(Vector2(PREVIEW_X + 104.0f + float(i) * 24.0f, 124));
        effect->set_size(Vector2(16, 16));
        // Half of the 16 by 16 size, so the effect grows and shrinks around its centre instead of
        // away from its top left corner.
        effect->set_pivot_offset(Vector2(8, 8));
        effect->set_mouse_filter(MOUSE_FILTER_IGNORE);
        ability_effects.push_back(effect);
    }
    // The sample texts a line each: they grow with their sliders.
    ability_label = caption(texts, this, "ability_label", "CLARITY_SAMPLE_ABILITY",
                            Vector2(PREVIEW_X + 8, 148), PREVIEW_WIDTH - 16);
    ult_label = caption(texts, this, "ult_label", "CLARITY_SAMPLE_ULTIMATE", Vector2(PREVIEW_X + 8, 166),
                        PREVIEW_WIDTH - 16);
    // Damage, healing, critical hits: the colours below and the boxes listed in update_visuals use
    // the same order, so a change here has to be made in all three places.
    const char* number_keys[] = {"CLARITY_SAMPLE_DAMAGE", "CLARITY_SAMPLE_HEALING", "CLARITY_SAMPLE_CRIT"};
    const Color number_colors[] = {Color(1, 1, 1, 1), Color(0.4f, 1.0f, 0.4f, 1), Color(1.0f, 0.8f, 0.2f, 1)};
    for (int i = 0; i < 3; ++i) {
        // The numbers start at 308, 360 and 412, each 48 wide, so the last one ends at 460, inside
        // the panel. The temporary name string lives until the caption call returns.
        damage_numbers[size_t(i)] =
            caption(texts, this, ("DamageNumber" + std::to_string(i)).c_str(), number_keys[i],
                    Vector2(PREVIEW_X + 8 + float(i) * 52.0f, 190), 48.0f);
        damage_numbers[size_t(i)]->set_self_modulate(number_colors[i]);
    }
    // With the pivot at x 0 the texts keep their left edge when scaled and grow to the right.
    for (LocalizedLabel* l :
         {ability_label, ult_label, damage_numbers[0], damage_numbers[1], damage_numbers[2]})
        l->set_pivot_offset(Vector2(0, 6));
}

// Wires up the whole window. It has to run after build_options, and the lists of controls here
// must include a new control for it to redraw the preview.
void ClarityMenu::build_foot() {
    const MenuWindowButtons foot = menu_window_buttons(services_.translations_for("ClarityMenu"), this);
    apply_button = foot.apply;
    reset_button = foot.reset;
    close_button = foot.close;

    // The buttons call the same public handlers that other code can call, so a press and a direct
    // call behave alike.
    apply_button->pressed.connect(this, [this] { _on_applyand_close_pressed(); });
    close_button->pressed.connect(this, [this] { _on_close_pressed(); });
    reset_button->pressed.connect(this, [this] { _on_reset_to_default_pressed(); });
    // Every control redraws the preview.
    for (engine::OptionButton* o : {cursor_size_button, gauge_button, ultimate_vfx})
        o->item_selected.connect(this, [this](int) { update_visuals(); });
    for (engine::CheckBox* b : {disable_screen_shake, show_abilities_box, show_damage_box, show_healing_box,
                                show_crits_box, show_auras_box})
        b->toggled.connect(this, [this](bool) { update_visuals(); });
    for (engine::HSlider* s :
         {ability_effect_slider, ability_text_slider, damage_text_slider, hp_bar_slider, aura_slider})
        s->value_changed.connect(this, [this](double) { update_visuals(); });
}

// The values are put into the controls without signals for boxes and sliders, so the first picture
// needs the explicit update_visuals at the end. It also applies the stored pointer size on
// opening.
void ClarityMenu::_ready() {
    if (GameManager* gm = services_.game.get()) gm->open_window(this);
    align_to_settings();
    reset_options();
    update_visuals();
}

// Covers the window leaving the tree by a way other than close_window. After a normal close it
// tells the game manager a second time about the same window.
void ClarityMenu::_exit_tree() {
    if (GameManager* gm = services_.game.get()) gm->close_window(this);
}

// Rebuilds captured from nothing, going through the default keys so that each of them has an entry
// afterwards, whatever the settings hold. Without a game manager the defaults alone are used.
void ClarityMenu::align_to_settings() {
    const GameManager* gm = services_.game.get();
    const engine::Dictionary fallback = defaults();
    captured = engine::Dictionary();
    for (const Variant& key : fallback.keys()) {
        const Variant def = fallback.get(key, Variant());
        Variant value = gm != nullptr ? gm->settings().get(key, def) : def;
        // A stored value of another kind reads as the default.
        if (def.get_type() == Variant::BOOL ? value.get_type() != Variant::BOOL : !value.is_num())
            value = def;
        captured.set(key, value);
    }
}

// Moves the controls to captured and does not touch the settings. The caller has to run
// align_to_settings before it and update_visuals after it.
void ClarityMenu::reset_options() {
    // Keeps a stored index within the list: with three entries, 7 selects 2 and -1 selects 0. The
    // count comes from the list itself, so it follows when entries are added.
    auto index = [this](std::string_view key, int count) {
        return int(std::clamp<int64_t>(keys::read_setting(captured, key).as_int(), 0, count - 1));
    };
    cursor_size_button->select(index(keys::setting::CURSOR_SIZE, cursor_size_button->get_item_count()));
    gauge_button->select(index(keys::setting::GAUGE_SETTING, gauge_button->get_item_count()));
    ultimate_vfx->select(index(keys::setting::ULTIMATE_VFX, ultimate_vfx->get_item_count()));
    const std::pair<engine::CheckBox*, std::string_view> boxes[] = {
        {disable_screen_shake, keys::setting::DISABLE_SCREEN_SHAKE},
        {show_abilities_box, keys::setting::SHOW_ABILITY_TEXT},
        {show_damage_box, keys::setting::SHOW_DAMAGE_NUMBERS},
        {show_healing_box, keys::setting::SHOW_HEALING_NUMBERS},
        {show_crits_box, keys::setting::SHOW_CRIT_NUMBERS},
        {show_auras_box, keys::setting::SHOW_OTHER_AURAS}};
    for (const auto& [b, key] : boxes)
        b->set_pressed_no_signal(keys::read_setting(captured, key).as_bool());
    const std::pair<engine::HSlider*, std::string_view> sliders[] = {
        {ability_effect_slider, keys::setting::ABILITY_VFX_SCALE},
        {ability_text_slider, keys::setting::ABILITY_TEXT_SCALE},
        {damage_text_slider, keys::setting::DAMAGE_TEXT_SCALE},
        {hp_bar_slider, keys::setting::HP_BAR_TRANSPARENCY},
        {aura_slider, keys::setting::AURA_TRANSPARENCY}};
    for (const auto& [s, key] : sliders)
        s->set_value_no_signal(keys::read_setting(captured, key).as_float());
}

// Redraws the whole preview from the controls on each change, whichever control it was. It keeps
// no state besides previewed_cursor, so calling it again with unchanged controls gives the same
// picture.
void ClarityMenu::update_visuals() {
    // 1. The pointer, everywhere at once.
    previewed_cursor = cursor_size_button->get_selected();
    cursor_sprite->set_texture(
        baked_texture(services_.textures, MainMenu::cursor_image_path(previewed_cursor)));
    // Unlike the rest of the preview this reaches beyond the window: the real pointer changes
    // along with the picture, before Apply is pressed.
    MainMenu::apply_cursor(previewed_cursor);
    // 2. Effects.
    const float effect = float(ability_effect_slider->get_value());
    for (engine::TextureRect* e : ability_effects)
        e->set_scale(Vector2(effect, effect));
    // 3. Ability and ultimate texts.
    const float text = float(ability_text_slider->get_value());
    ability_label->set_scale(Vector2(text, text));
    ability_label->set_visible(show_abilities_box->is_pressed());
    // The ultimate text follows the same slider but never goes below ULT_TEXT_FLOOR. At 0.25 the
    // ability text is scaled to 0.25 and this one to 0.75; at 1.2 both are at 1.2. The ability box
    // doesn't hide it.
    const float ult = std::max(text, float(ULT_TEXT_FLOOR));
    ult_label->set_scale(Vector2(ult, ult));
    // 4. Numbers.
    const float numbers = float(damage_text_slider->get_value());
    // Matches damage_numbers by index, so both need the same order and the same length of three.
    const engine::CheckBox* shown[] = {show_damage_box, show_healing_box, show_crits_box};
    for (size_t i = 0; i < damage_numbers.size(); ++i) {
        damage_numbers[i]->set_scale(Vector2(numbers, numbers));
        damage_numbers[i]->set_visible(shown[i]->is_pressed());
    }
    // 5. Gauges.
    const int gauge = gauge_button->get_selected();
    for (engine::ProgressBar* b : action_bars)
        b->set_visible(gauge == 0 || gauge == 1);
    for (engine::ProgressBar* b : half_bars)
        b->set_visible(gauge == 0);
    for (engine::ProgressBar* b : ultimate_bars)
        b->set_visible(gauge == 2);
    // 6. Health bars.
    for (engine::ProgressBar* b : health_bars)
        b->set_modulate(Color(1, 1, 1, float(hp_bar_slider->get_value())));
    // 7. The aura.
    aura_indicator->set_visible(show_auras_box->is_pressed());
    aura_indicator->set_modulate(Color(1, 1, 1, float(aura_slider->get_value())));
}

// Does nothing without a game manager, in which case the window stays open, or once closing has
// begun. Otherwise each control is written, changed or not.
void ClarityMenu::_on_applyand_close_pressed() {
    GameManager* gm = services_.game.get();
    if (gm == nullptr || closing_) return;
    engine::Dictionary& s = gm->settings();
    // Indexes are stored as integers, boxes as bools and sliders as floating values. The kinds
    // matter, because align_to_settings drops a value whose kind doesn't fit its default.
    s.set(keys::setting::CURSOR_SIZE, int64_t(cursor_size_button->get_selected()));
    s.set(keys::setting::GAUGE_SETTING, int64_t(gauge_button->get_selected()));
    s.set(keys::setting::ULTIMATE_VFX, int64_t(ultimate_vfx->get_selected()));
    s.set(keys::setting::DISABLE_SCREEN_SHAKE, disable_screen_shake->is_pressed());
    s.set(keys::setting::SHOW_ABILITY_TEXT, show_abilities_box->is_pressed());
    s.set(keys::setting::SHOW_DAMAGE_NUMBERS, show_damage_box->is_pressed());
    s.set(keys::setting::SHOW_HEALING_NUMBERS, show_healing_box->is_pressed());
    s.set(keys::setting::SHOW_CRIT_NUMBERS, show_crits_box->is_pressed());
    s.set(keys::setting::SHOW_OTHER_AURAS, show_auras_box->is_pressed());
    s.set(keys::setting::ABILITY_VFX_SCALE, ability_effect_slider->get_value());
    s.set(keys::setting::ABILITY_TEXT_SCALE, ability_text_slider->get_value());
    s.set(keys::setting::DAMAGE_TEXT_SCALE, damage_text_slider->get_value());
    s.set(keys::setting::HP_BAR_TRANSPARENCY, hp_bar_slider->get_value());
    s.set(keys::setting::AURA_TRANSPARENCY, aura_slider->get_value());
    // Sent after the last value is set, so listeners never see a half written set, and before the
    // profile is saved and the window goes.
    gm->settings_changed.emit();
    gm->save_profile();
    close_window();
}

void ClarityMenu::_on_close_pressed() {
    close_window();
}

// Takes the same path as the Close button, so Escape discards the pending choices too.
void ClarityMenu::esc_pressed() {
    _on_close_pressed();
}

// queue_free removes the window later, not at once, so a press can still arrive in between.
// closing_ is set first to make Apply ignore it.
void ClarityMenu::close_window() {
    closing_ = true;
    if (GameManager* gm = services_.game.get()) gm->close_window(this);
    queue_free();
}

// Writes the defaults into the live settings without waiting for Apply, then reads them back
// through align_to_settings so that captured, the controls and the preview agree. Without a game
// manager the write is skipped, and the same calls still bring the controls to the defaults.
void ClarityMenu::_on_reset_to_default_pressed() {
    if (GameManager* gm = services_.game.get()) {
        const engine::Dictionary fallback = defaults();
        for (const Variant& key : fallback.keys())
            gm->settings().set(key, fallback.get(key, Variant()));
    }
    align_to_settings();
    reset_options();
    update_visuals();
}

} // namespace game
