/*
 * Builds the settings window, applies many changes live, and settles on closing whether they are
 * stored or undone. The constructor lays out and wires the controls; _ready loads them from the
 * audio buses, the settings and the real window, then captures the result as the state to return
 * to. Volumes, frame cap, language and window changes act as soon as a control moves, while the
 * boxes, the map effects slider and the effects cap are read by Apply. Apply writes the controls
 * to the settings and saves; Close restores the capture. Meanwhile _process compares controls with
 * capture to label the Close button, and times the held profile reset.
 */
#include "scenes/screens/settings_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_math.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/polyphonic_player.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input_events.h"
#include "engine/os/display.h"
#include "engine/os/os.h"
#include "engine/os/time.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/clarity_menu.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/menu_support.h"
#include "services/audio_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Variant;
using engine::Vector2;

namespace {

// The window's two columns: captions and their controls on the left, the gameplay boxes on the right.
constexpr float LEFT = 16.0f;
constexpr float CAPTION_WIDTH = 136.0f;
// Works out at 16 + 136 + 4 = 156. Controls 96 wide end at 252, 6 points before the right column
// at 258, so widening a caption or a control uses up that gap.
constexpr float LEFT_CONTROL = LEFT + CAPTION_WIDTH + 4.0f;
constexpr float CONTROL_WIDTH = 96.0f;
constexpr float RIGHT = 258.0f;
constexpr float RIGHT_WIDTH = 206.0f;
constexpr float TOP = 26.0f;
// A list stands 20 points tall: its row takes a little more than a line.
constexpr float LIST_GAP = 5.0f;
// Height of a plain row, and the distance MenuRows moves down for each one.
constexpr float ROW = 16.0f;

// The six gameplay boxes and their keys, in the order the window captures them.
constexpr std::array<std::string_view, 6> OPTION_KEYS{
    keys::setting::AUTO_SYNERGY,      keys::setting::FASTER_SPEEDS,     keys::setting::NUMERIC_DIFFICULTY,
    keys::setting::REDUCE_SPEED_BOSS, keys::setting::DISABLE_QUICKTIME, keys::setting::USE_SCI_NOTATION};
// Matched by index with OPTION_KEYS and with the `boxes` arrays in _ready, Apply and
// has_unapplied_changes. A box added or moved in one of them has to be added or moved in all, or a
// setting is stored under another's key.
constexpr std::array<const char*, 6> OPTION_CAPTIONS{
    "SETTINGS_AUTO_SYNERGY",      "SETTINGS_FASTER_SPEEDS",     "SETTINGS_NUMERIC_DIFFICULTY",
    "SETTINGS_REDUCE_SPEED_BOSS", "SETTINGS_DISABLE_QUICKTIME", "SETTINGS_SCI_NOTATION"};
// Keys that Close writes back besides the ones the controls capture.
constexpr std::array<std::string_view, 4> UNCONTROLLED_KEYS{
    keys::setting::SHOW_ABILITY_TEXT, keys::setting::SHOW_DAMAGE_NUMBERS, keys::setting::DISABLE_SLOW_MO,
    keys::setting::DISABLE_SCREEN_SHAKE};
// The index is also the audio bus number: 0 master, 1 music, 2 effects, 3 small effects. The
// `sliders` arrays below keep the same order.
constexpr std::array<std::string_view, 4> VOLUME_KEYS{keys::setting::MASTER, keys::setting::MUSIC,
                                                      keys::setting::SFX, keys::setting::SMALL_SFX};

LocalizedLabel* caption(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                        const char* key, Vector2 at, float width = CAPTION_WIDTH) {
    LocalizedLabel* label = menu_label(texts, parent, name, key, at, Vector2(width, 16));
    label->fit_mode = LocalizedLabel::NONE;
    return label;
}

engine::HSlider* slider(engine::Node* parent, const char* name, Vector2 at) {
    return menu_slider(parent, name, at, Vector2(CONTROL_WIDTH, 12), 0.0, 1.0, 0.01);
}

engine::OptionButton* options(engine::Node* parent, const char* name, Vector2 at) {
    return menu_options(parent, name, at, Vector2(CONTROL_WIDTH, 13));
}

// A box and its caption beside it; a caption longer than the width goes on to more lines, and a row
// holding the box (its parent) grows to them.
engine::CheckBox* box(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                      const char* key, Vector2 at, float width) {
    // The box is 12 wide and its caption starts 16 to its right. The caption is a sibling of the
    // box and not its child, which is how fit_gameplay_rows finds it in the row.
    engine::CheckBox* b = menu_box(parent, name, at, 12.0f);
    LocalizedLabel* label =
        caption(texts, parent, (std::string(name) + "Label").c_str(), key, at + Vector2(16, 0), width);
    label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    label->set_vertical_alignment(engine::VerticalAlignment::TOP);
    return b;
}

AudioButton* button(engine::TranslationServer& texts, engine::Node* parent, const char* name, const char* key,
                    Vector2 at, Vector2 size) {
    return menu_button(texts, parent, name, key, at, size);
}

// Gives the fallback in two cases: the key is absent, or the stored value isn't a number. A
// settings file holding text under this key therefore can't break a slider.
double setting_float(const engine::Dictionary& s, std::string_view key, double fallback) {
    const Variant v = s.get(key, fallback);
    return v.is_num() ? v.as_float() : fallback;
}

// Stricter than the number readers: only a real boolean counts, so a stored 1 gives the fallback
// and not true.
bool setting_bool(const engine::Dictionary& s, std::string_view key, bool fallback) {
    const Variant v = s.get(key, fallback);
    return v.get_type() == Variant::BOOL ? v.as_bool() : fallback;
}

// Any number is accepted, so a value that was stored as a float is converted and not replaced by
// the fallback.
int64_t setting_int(const engine::Dictionary& s, std::string_view key, int64_t fallback) {
    const Variant v = s.get(key, fallback);
    return v.is_num() ? v.as_int() : fallback;
}

} // namespace

// services_ is filled before the body runs, which matters because build() takes its texts from it.
SettingsMenu::SettingsMenu(ScreenServices services, std::string name)
    : engine::Control(std::move(name)),
      delete_wipe_enabled(GameManager::CHEAT_MODE || GameManager::DEBUG_MODE),
      services_(std::move(services)) {
    // A missing service is reported, but the window is still built. That is why the methods below
    // check the game and the sound service for null each time they use them.
    services_.require(ScreenServices::GAME | ScreenServices::AUDIO, "the settings window");
    // It works while the pause menu holds the game paused.
    set_process_mode(PROCESS_MODE_ALWAYS);
    build();
}

SettingsMenu::~SettingsMenu() = default;

// --- Layout ---------------------------------------------------------------------------------------

void SettingsMenu::build() {
    // The order matters twice. The sound and language block returns the height at which the window
    // options start, and connect_handlers comes last because it dereferences controls made by all
    // the steps before it.
    engine::TranslationServer& texts = services_.translations_for("SettingsMenu");
    menu_window_backdrop(*this, Color(0.03f, 0.02f, 0.06f, 0.7f), services_.textures);

    auto* title = caption(texts, this, "Title", "SETTINGS_TITLE", Vector2(LEFT, 8), 124.0f);
    title->set_horizontal_alignment(engine::HorizontalAlignment::LEFT);
    const float window_y = build_sound_and_language();
    build_window_options(window_y);
    build_gameplay_boxes();
    build_header_and_foot();
    build_reset_profile();
    connect_handlers();
}

// Fills the left column from the top and returns the y below the language list, so a row added
// here pushes the window options down without any other change.
float SettingsMenu::build_sound_and_language() {
    engine::TranslationServer& texts = services_.translations_for("SettingsMenu");
    // Left: sound, caps and effects, the language, the window. Every caption has its whole width at the
    // font's own size; the language list, as wide as its longest name, has a row of its own.
    MenuRows rows(services_.translations_for("SettingsMenu"), this, LEFT, LEFT_CONTROL, TOP, ROW,
                  CAPTION_WIDTH);
    parts_.volume.master_slider = slider(this, "master_slider", rows.next("MasterLabel", "SETTINGS_MASTER"));
    parts_.volume.music_slider = slider(this, "music_slider", rows.next("MusicLabel", "SETTINGS_MUSIC"));
    parts_.volume.sfx_slider = slider(this, "sfx_slider", rows.next("SfxLabel", "SETTINGS_SFX"));
    parts_.volume.small_sfx_slider =
        slider(this, "small_sfx_slider", rows.next("SmallSfxLabel", "SETTINGS_SMALL_SFX"));
    parts_.reduce_map_fx_slider =
        slider(this, "reduce_map_fx_slider", rows.next("MapFxLabel", "SETTINGS_MAP_FX"));
    // Coarser than the 0.01 that slider() gives the volume controls.
    parts_.reduce_map_fx_slider->set_step(0.05);

    parts_.display.fps_limit = options(this, "fps_limit", rows.next("FpsLabel", "SETTINGS_FPS_LIMIT"));
    rows.skip(LIST_GAP);
    // Entry 0 is written in words and stands for FPS_LIMITS[0]. The loop starts at 1 for that
    // reason, so a list position is also an index into FPS_LIMITS, as _get_fps_limit_value and
    // _get_fps_limit_index expect.
    parts_.display.fps_limit->add_item(
        services_.translations_for("the settings window").translate("SETTINGS_NO_CAP"), 0);
    for (size_t i = 1; i < FPS_LIMITS.size(); ++i)
        parts_.display.fps_limit->add_item(std::to_string(FPS_LIMITS[i]), int(i));
    parts_.display.vfx_limit = options(this, "vfx_limit", rows.next("VfxLabel", "SETTINGS_VFX_LIMIT"));
    // It is the position and not the number that gets stored: choosing "100" saves 1. Reordering
    // these entries changes the meaning of settings already saved.
    for (const char* n : {"50", "100", "150"})
        parts_.display.vfx_limit->add_item(n);
    rows.skip(LIST_GAP + 1);
    caption(texts, this, "LanguageLabel", "SETTINGS_LANGUAGE", Vector2(LEFT, rows.y()), CAPTION_WIDTH);
    rows.skip(ROW);
    parts_.language_option =
        menu_options(this, "language_option", Vector2(LEFT + 16, rows.y()), Vector2(200, 13));
    // The names have to stand in the order of LANGUAGE_LOCALES, since _ready and the selection
    // handler use the list position as the index there.
    for (const char* n : LANGUAGE_NAMES)
        parts_.language_option->add_item(n);
    rows.skip(ROW + LIST_GAP + 1);
    return rows.y();
}

void SettingsMenu::build_window_options(float y) {
    engine::TranslationServer& texts = services_.translations_for("SettingsMenu");
    // Window (PC only).
    parts_.display.pc_only_settings = create_child<engine::Control>("pc_only_settings");
    // The window options share one holder, so _ready can hide them all together when the system
    // isn't a PC. Positions inside it count from the holder's corner and not from the window's.
    parts_.display.pc_only_settings->set_position(Vector2(0, y));
    // The height is 3 * 16 + 2 * 5 + 2 = 60: three rows, the extra for two lists, and a small
    // margin.
    parts_.display.pc_only_settings->set_size(Vector2(RIGHT - 8, 3 * ROW + 2 * LIST_GAP + 2));
    parts_.display.pc_only_settings->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.display.full_screen_mode = box(texts, parts_.display.pc_only_settings, "full_screen_mode",
                                          "SETTINGS_FULLSCREEN", Vector2(LEFT, 0), CAPTION_WIDTH);
    // The window's actual size, on the full-screen row beside the list's column.
    parts_.display.resolution_text =
        parts_.display.pc_only_settings->create_child<engine::Label>("ResolutionText");
    parts_.display.resolution_text->set_position(Vector2(LEFT_CONTROL, 0));
    parts_.display.resolution_text->set_size(Vector2(CONTROL_WIDTH, 12));
    parts_.display.resolution_text->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    parts_.display.resolution_text->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // A second row counter, local to the holder. It starts at 17, under the full-screen row, and
    // steps by 21, so the resolution list stands at 17 and the vsync list at 38.
    MenuRows window_rows(services_.translations_for("SettingsMenu"), parts_.display.pc_only_settings, LEFT,
                         LEFT_CONTROL, ROW + 1, ROW + LIST_GAP, CAPTION_WIDTH);
    parts_.display.resolution_option_button =
        options(parts_.display.pc_only_settings, "resolution_option_button",
                window_rows.next("ResolutionLabel", "SETTINGS_RESOLUTION"));
    parts_.display.vsync_selector = options(parts_.display.pc_only_settings, "vsync_selector",
                                            window_rows.next("VsyncLabel", "SETTINGS_VSYNC"));
    // The position is what gets stored and what vsync_mode() turns into a display mode, so this
    // order has to agree with that function.
    for (const char* key : {"SETTINGS_VSYNC_ADAPTIVE", "SETTINGS_VSYNC_ON", "SETTINGS_VSYNC_OFF"})
        parts_.display.vsync_selector->add_item(
            services_.translations_for("the settings window").translate(key));
}

void SettingsMenu::build_gameplay_boxes() {
    engine::TranslationServer& texts = services_.translations_for("SettingsMenu");
    // Right: the gameplay boxes, one under the other, each as tall as its caption's lines.
    auto* gameplay = create_child<engine::VBoxContainer>("Gameplay");
    gameplay->set_position(Vector2(RIGHT, TOP));
    gameplay->set_size(Vector2(RIGHT_WIDTH, 0));
    gameplay->add_theme_constant_override("separation", 1);
    gameplay->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Makes one named row and returns it for box() to fill. The 16 points are a starting height;
    // fit_gameplay_rows raises it when the caption wraps.
    auto row = [&](const char* name) {
        auto* holder = gameplay->create_child<engine::Control>(name);
        holder->set_custom_minimum_size(Vector2(RIGHT_WIDTH, 16));
        holder->set_mouse_filter(MOUSE_FILTER_IGNORE);
        return holder;
    };
    // Kept as a member, unlike the other rows, because _ready hides this one outside a PC.
    parts_.auto_syn_holder = row("auto_syn_holder");
    parts_.auto_syn =
        box(texts, parts_.auto_syn_holder, "auto_syn", OPTION_CAPTIONS[0], Vector2(0, 0), RIGHT_WIDTH - 16);
    parts_.enable_faster = box(texts, row("enable_faster_row"), "enable_faster", OPTION_CAPTIONS[1],
                               Vector2(0, 0), RIGHT_WIDTH - 16);
    parts_.numeric_difficulty = box(texts, row("numeric_difficulty_row"), "numeric_difficulty",
                                    OPTION_CAPTIONS[2], Vector2(0, 0), RIGHT_WIDTH - 16);
    parts_.reduce_speed_boss = box(texts, row("reduce_speed_boss_row"), "reduce_speed_boss",
                                   OPTION_CAPTIONS[3], Vector2(0, 0), RIGHT_WIDTH - 16);
    parts_.disable_quicktimes = box(texts, row("disable_quicktimes_row"), "disable_quicktimes",
                                    OPTION_CAPTIONS[4], Vector2(0, 0), RIGHT_WIDTH - 16);
    parts_.use_sci_box =
        box(texts, row("use_sci_row"), "use_sci_box", OPTION_CAPTIONS[5], Vector2(0, 0), RIGHT_WIDTH - 16);
    // Not one of OPTION_KEYS: it is a request and not a stored setting. It starts unticked and
    // acts only if it is ticked when Apply is pressed.
    parts_.reset_tutorial = box(texts, row("reset_tutorial_row"), "reset_tutorial", "SETTINGS_RESET_TUTORIAL",
                                Vector2(0, 0), RIGHT_WIDTH - 16);
    // Remembered for fit_gameplay_rows, which walks the rows each frame.
    gameplay_rows_ = gameplay;
}

void SettingsMenu::build_header_and_foot() {
    engine::TranslationServer& texts = services_.translations_for("SettingsMenu");
    // The two buttons of the right column stand at its foot, under the longest list of boxes.
    parts_.clarity_button =
        button(texts, this, "ClarityButton", "SETTINGS_CLARITY", Vector2(RIGHT, 200), Vector2(200, 20));
    // Opens the reset question and doesn't reset anything itself. _ready hides it unless the
    // window was opened from the main menu.
    parts_.profile_reset.reset_button =
        button(texts, this, "ResetButton", "SETTINGS_RESET_PROFILE", Vector2(RIGHT, 222), Vector2(200, 20));

    parts_.version_label = create_child<engine::Label>("Version");
    parts_.version_label->set_position(Vector2(384, 8));
    parts_.version_label->set_size(Vector2(76, 16));
    parts_.version_label->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    parts_.version_label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.compat_label =
        caption(texts, this, "CompatLabel", "SETTINGS_COMPAT_BUILD", Vector2(152, 10), 150.0f);
    // Starts hidden, like the cheat button below; _ready shows each of them when its condition
    // holds.
    parts_.compat_label->hide();
    parts_.cheat_button = button(texts, this, "Cheat", "SETTINGS_CHEAT", Vector2(306, 6), Vector2(74, 20));
    parts_.cheat_button->hide();

    const MenuWindowButtons foot = menu_window_buttons(services_.translations_for("SettingsMenu"), this);
    parts_.apply_button = foot.apply;
    parts_.reset_default_button = foot.reset;
    parts_.close_button = foot.close;
}

void SettingsMenu::build_reset_profile() {
    engine::TranslationServer& texts = services_.translations_for("SettingsMenu");
    // The profile reset: a confirmation, then Yes held.
    parts_.profile_reset.reset_profile_box = create_child<engine::Control>("ResetProfile");
    // Covers the whole 480 by 270 canvas, so the question and its dimmed background are shown and
    // hidden as one node.
    parts_.profile_reset.reset_profile_box->set_size(Vector2(480, 270));
    auto* dim = parts_.profile_reset.reset_profile_box->create_child<engine::ColorRect>("Dim");
    dim->set_color(Color(0, 0, 0, 0.6f));
    dim->set_size(Vector2(480, 270));
    auto* box_panel = parts_.profile_reset.reset_profile_box->create_child<engine::Panel>("Panel");
    box_panel->set_position(Vector2(80, 80));
    box_panel->set_size(Vector2(320, 104));
    box_panel->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* question = caption(texts, parts_.profile_reset.reset_profile_box, "Question",
                             "SETTINGS_RESET_PROFILE_ASK", Vector2(90, 88), 300.0f);
    question->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    auto* hint = caption(texts, parts_.profile_reset.reset_profile_box, "Hint", "SETTINGS_RESET_PROFILE_HOLD",
                         Vector2(90, 106), 300.0f);
    hint->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    parts_.profile_reset.reset_progress_bar = menu_bar(
        parts_.profile_reset.reset_profile_box, "ResetProgressBar", Vector2(110, 130), Vector2(260, 8), 0.0);
    parts_.profile_reset.reset_progress_bar->hide();
    parts_.profile_reset.yes_button = button(texts, parts_.profile_reset.reset_profile_box, "YesButton",
                                             "SETTINGS_YES", Vector2(130, 152), Vector2(90, 20));
    // Yes takes no mouse input until _on_reset_button_pressed opens the question, and loses it
    // again when No closes it.
    parts_.profile_reset.yes_button->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.profile_reset.no_button = button(texts, parts_.profile_reset.reset_profile_box, "NoButton",
                                            "SETTINGS_NO", Vector2(260, 152), Vector2(90, 20));
    parts_.profile_reset.reset_profile_box->hide();

    parts_.anim_player = add_child(std::make_unique<engine::AnimationPlayer>("AnimationPlayer"));
    // The flash that follows a reset: the panel's tint goes from red to white in 0.6 seconds.
    // White leaves the panel's own colours unchanged, so nothing has to be restored afterwards.
    auto flash = engine::make_ref<engine::Animation>(0.6);
    engine::Control* panel_ref = box_panel;
    const int track =
        flash->add_value_track<Color>([panel_ref](const Color& c) { panel_ref->set_modulate(c); }, panel_ref);
    flash->value_track_insert_key(track, 0.0, Color(1.0f, 0.4f, 0.4f, 1.0f));
    flash->value_track_insert_key(track, 0.6, Color(1, 1, 1, 1));
    parts_.anim_player->add_animation(engine::StringName("reset_profile"), flash);
}

void SettingsMenu::connect_handlers() {
    // The handlers are connected before _ready loads the values, so setting a slider there can
    // already run its handler. For master and music that only repeats the volume in force; the two
    // effect handlers hold back until sliders_ready. The boxes, the map effects slider and the
    // effects list have no handler here because they are read when needed.
    parts_.volume.master_slider->value_changed.connect(
        this, [this](double v) { _on_master_slider_value_changed(v); });
    parts_.volume.music_slider->value_changed.connect(
        this, [this](double v) { _on_music_slider_value_changed(v); });
    parts_.volume.sfx_slider->value_changed.connect(
        this, [this](double v) { _on_sound_effects_slider_value_changed(v); });
    parts_.volume.small_sfx_slider->value_changed.connect(
        this, [this](double v) { _on_small_sound_effects_slider_value_changed(v); });
    parts_.display.full_screen_mode->toggled.connect(
        this, [this](bool on) { _on_full_screen_mode_item_selected(on); });
    parts_.display.resolution_option_button->item_selected.connect(
        this, [this](int i) { _on_resolution_option_button_item_selected(i); });
    parts_.display.vsync_selector->item_selected.connect(
        this, [this](int i) { _on_v_sync_option_button_item_selected(i); });
    parts_.display.fps_limit->item_selected.connect(this, [this](int i) { _on_fps_limit_item_selected(i); });
    parts_.language_option->item_selected.connect(this,
                                                  [this](int i) { _on_language_option_item_selected(i); });
    parts_.apply_button->pressed.connect(this, [this] { _on_applyand_close_pressed(); });
    parts_.close_button->pressed.connect(this, [this] { _on_close_pressed(); });
    parts_.reset_default_button->pressed.connect(this, [this] { _on_reset_to_default_pressed(); });
    parts_.clarity_button->pressed.connect(this, [this] { _on_clarity_screen_pressed(); });
    parts_.profile_reset.reset_button->pressed.connect(this, [this] { _on_reset_button_pressed(); });
    parts_.profile_reset.no_button->pressed.connect(this, [this] { _on_no_button_pressed(); });
    // Yes listens to press and release instead of the finished click, as the reset depends on how
    // long it is held.
    parts_.profile_reset.yes_button->button_down.connect(this, [this] { _on_yes_button_button_down(); });
    parts_.profile_reset.yes_button->button_up.connect(this, [this] { _on_yes_button_button_up(); });
    parts_.cheat_button->pressed.connect(this, [this] { _on_button_pressed(); });
}

// --- Opening --------------------------------------------------------------------------------------

void SettingsMenu::_ready() {
    GameManager* gm = services_.game.get();
    // Without the game nothing is loaded or captured, and processing isn't switched on at the end.
    if (gm == nullptr) return;
    const bool pc = gm->session().system == "PC";
    // 1. Version, notice, developer button.
    if (GameManager::CHEAT_MODE) parts_.cheat_button->show();
    parts_.version_label->set_text(version_text());
    if (engine::OS::has_feature("compatibility_build")) parts_.compat_label->show();
    // 2. The resolutions.
    if (pc) {
        // The list has to be filled before step 8 below, which looks up the stored size among its
        // entries.
        Add_Resolutions();
        Set_Resolution_Text();
    }
    // 3. The profile reset only from the main menu.
    if (!main_menu) parts_.profile_reset.reset_button->hide();
    // 4. The language of the moment.
    const std::string locale = tree_texts(*this, "SettingsMenu").get_locale();
    // A locale that isn't in the list leaves the selection as it was.
    for (size_t i = 0; i < LANGUAGE_LOCALES.size(); ++i)
        if (locale == LANGUAGE_LOCALES[i]) parts_.language_option->select(int(i));
    // 5. In front.
    gm->open_window(this);
    // 6. Controls from the buses and the settings.
    engine::AudioServer* audio = tree_audio(*this, "SettingsMenu");
    // In bus order, 0 to 3, because the loops here use one index for the slider, the bus and the
    // key.
    engine::HSlider* sliders[] = {parts_.volume.master_slider, parts_.volume.music_slider,
                                  parts_.volume.sfx_slider, parts_.volume.small_sfx_slider};
    // The sliders show the volumes in force on the buses and not the stored settings. Without an
    // audio server they stand at full.
    for (int bus = 0; bus < 4; ++bus)
        sliders[bus]->set_value(audio != nullptr ? audio->get_bus_volume_linear(bus) : 1.0);
    const engine::Dictionary& s = gm->settings();
    engine::CheckBox* boxes[] = {parts_.auto_syn,           parts_.enable_faster,
                                 parts_.numeric_difficulty, parts_.reduce_speed_boss,
                                 parts_.disable_quicktimes, parts_.use_sci_box};
    // Set without a signal, since loading a value isn't a change by the player.
    for (size_t i = 0; i < OPTION_KEYS.size(); ++i)
        boxes[i]->set_pressed_no_signal(setting_bool(s, OPTION_KEYS[i], false));
    parts_.reduce_map_fx_slider->set_value(setting_float(
        s, keys::setting::REDUCE_BG_EFFECTS, keys::setting_default(keys::setting::REDUCE_BG_EFFECTS)));
    // The cap as a number. It is applied now and captured below, while the list can show only the
    // caps it has an entry for.
    const int64_t stored_fps =
        setting_int(s, keys::setting::FPS_LIMIT, int64_t(keys::setting_reset(keys::setting::FPS_LIMIT)));
    parts_.display.fps_limit->select(int(_get_fps_limit_index(s.get(keys::setting::FPS_LIMIT, stored_fps))));
    _apply_fps_limit_value(stored_fps);
    // The setting's own row gives the reset value and the bounds, so a stored position outside the
    // list is pulled back to an entry that exists.
    const keys::SettingKey& vfx = keys::setting_row(keys::setting::VFX_LIMIT);
    parts_.display.vfx_limit->select(int(
        std::clamp<int64_t>(setting_int(s, keys::setting::VFX_LIMIT, int64_t(vfx.reset)), vfx.min, vfx.max)));
    // 7. The effect sliders act from the next frame on.
    start_task(ready_next_frame());
    // 8. Window controls.
    if (pc) {
        // The controls show the window as it is: a mode, size or vsync chosen here and closed without
        // Apply stays in effect until the next start, and the next opening must not show the stored
        // value over it. Without a window the stored values stand.
        const bool real = engine::Display::has_window();
        const bool fullscreen =
            real ? engine::Display::is_fullscreen()
                 : setting_bool(s, keys::setting::FULLSCREEN_MODE,
                                keys::setting_default_flag(keys::setting::FULLSCREEN_MODE));
        // Set without a signal: the handler would switch the mode and resize the window just
        // because the settings were opened.
        parts_.display.full_screen_mode->set_pressed_no_signal(fullscreen);
        // A window size has no effect in full screen, so the list is locked until that is switched
        // off.
        parts_.display.resolution_option_button->set_disabled(fullscreen);
        // A window standing at a listed size shows that entry; otherwise the stored one.
        int entry = parts_.display.resolution_option_button->get_item_index(
            int(setting_int(s, keys::setting::RESOLUTION, MainMenu::DEFAULT_RESOLUTION)));
        // In full screen the window's size is the screen's, so only a windowed size is compared
        // with the list. Here i is an index into the stored sizes, which is the entry's id, and
        // get_item_index turns it into the position shown.
        if (real && !fullscreen) {
            const engine::Vector2i size = engine::Display::get_window_size();
            for (size_t i = 0; i < MainMenu::resolutions.size(); ++i)
                if (MainMenu::resolutions[i] == size)
                    entry = parts_.display.resolution_option_button->get_item_index(int(i));
        }
        // A negative entry means the id isn't listed; the list then keeps whatever Add_Resolutions
        // selected.
        if (entry >= 0) parts_.display.resolution_option_button->select(entry);
        int64_t vsync = setting_int(s, keys::setting::VSYNC, 0);
        // With a real window the mode in force replaces the stored one: the first entry that
        // stands for the current mode wins. If none does, the stored position stays.
        if (real)
            for (int i = 0; i < parts_.display.vsync_selector->get_item_count(); ++i)
                if (vsync_mode(i) == engine::Display::get_vsync_mode()) {
                    vsync = i;
                    break;
                }
        // The stored number may lie outside the three entries, so it is checked before it is
        // selected.
        if (vsync >= 0 && vsync < parts_.display.vsync_selector->get_item_count())
            parts_.display.vsync_selector->select(int(vsync));
    } else {
        parts_.auto_syn_holder->hide();
        parts_.display.pc_only_settings->hide();
    }
    // 9. The capture.
    captured = engine::Dictionary();
    // These four have no control in this window. They are read as booleans, false when absent or
    // of another type, and Close writes them back in that form.
    for (std::string_view key : UNCONTROLLED_KEYS)
        captured.set(key, setting_bool(s, key, false));
    // Taken from the slider after loading and not from the bus. A slider with a step of 0.01 can
    // hold 0.33 for a volume of 0.333, and capturing the source would make the window look changed
    // as soon as it opened.
    for (int bus = 0; bus < 4; ++bus)
        captured.set(VOLUME_KEYS[size_t(bus)], sliders[bus]->get_value());
    for (size_t i = 0; i < OPTION_KEYS.size(); ++i)
        captured.set(OPTION_KEYS[i], boxes[i]->is_pressed());
    captured.set(keys::setting::REDUCE_BG_EFFECTS, parts_.reduce_map_fx_slider->get_value());
    // The number is kept for Close to restore, and the list entry is captured separately below. A
    // stored cap without an entry of its own shows as entry 0, and going by the entry alone would
    // lose the real number.
    captured.set(keys::setting::FPS_LIMIT, stored_fps);
    captured.set(keys::setting::VFX_LIMIT, int64_t(parts_.display.vfx_limit->get_selected()));
    captured_locale = locale;
    captured_fps_entry_ = parts_.display.fps_limit->get_selected();
    // Only meaningful after step 8, which puts the window controls in their opening state.
    captured_window_ = window_state();
    // Comes last because _process compares the controls with the capture and would otherwise see
    // half of it.
    set_process(true);
    set_process_unhandled_input(true);
}

engine::Task SettingsMenu::ready_next_frame() {
    // By the next frame the set_value calls of _ready are over, so opening the window doesn't play
    // effect samples.
    co_await engine::next_frame();
    sliders_ready = true;
}

void SettingsMenu::_exit_tree() {
    // Also covers the window being freed along with its parent. After an ordinary close it is the
    // second call, as close_window() has made the first.
    if (GameManager* gm = services_.game.get()) gm->close_window(this);
}

// --- Frame caps and resolutions --------------------------------------------------------------------

int64_t SettingsMenu::_get_fps_limit_value(int64_t index) {
    // An index outside the table gives -1. That includes the -1 of a list with nothing selected.
    if (index < 0 || index >= int64_t(FPS_LIMITS.size())) return -1;
    return FPS_LIMITS[size_t(index)];
}

// The reverse of _get_fps_limit_value. Comparing doubles exactly is enough, as the caps are whole
// numbers; a value that isn't a number or isn't in the table falls back to entry 0.
int64_t SettingsMenu::_get_fps_limit_index(const Variant& value) {
    if (!value.is_num()) return 0;
    const double v = value.as_float();
    for (size_t i = 0; i < FPS_LIMITS.size(); ++i)
        if (double(FPS_LIMITS[i]) == v) return int64_t(i);
    return 0;
}

void SettingsMenu::_apply_fps_limit_value(int64_t value) {
    // Clamped while still 64 bits wide, so a huge stored number can't wrap when it becomes an int:
    // -5 gives -1, and anything above the limit gives the limit.
    engine::Display::set_max_fps(int(std::clamp<int64_t>(value, -1, engine::Display::MAX_FPS_LIMIT)));
}

void SettingsMenu::Add_Resolutions() {
    // Cleared first, so a second call rebuilds the list and doesn't double it.
    parts_.display.resolution_option_button->clear();
    const engine::Vector2i current = engine::Display::get_window_size();
    // Shown from the largest to the smallest; each entry's id stays the size's index in the stored list.
    for (const int64_t i : MainMenu::resolutions_by_size()) {
        const engine::Vector2i r = MainMenu::resolutions[size_t(i)];
        parts_.display.resolution_option_button->add_item(std::to_string(r.x) + "x" + std::to_string(r.y),
                                                          int(i));
        // The entry just added is the last one, hence count minus 1. This is a position and not
        // the id: the size with index 2, if shown first, has position 0 and id 2.
        if (r == current)
            parts_.display.resolution_option_button->select(
                parts_.display.resolution_option_button->get_item_count() - 1);
    }
}

void SettingsMenu::Set_Resolution_Text() {
    // Without a window there is no size worth showing, so the label is hidden.
    parts_.display.resolution_text->set_visible(engine::Display::has_window());
    const engine::Vector2i size = engine::Display::get_window_size();
    parts_.display.resolution_text->set_text(std::to_string(size.x) + "x" + std::to_string(size.y));
}

void SettingsMenu::Centre_Window() {
    engine::Display::center_window();
    // The position changes at once; the size text is read again a moment later.
    start_task(refresh_resolution_text_later());
}

engine::Task SettingsMenu::refresh_resolution_text_later() {
    // A size or mode change need not be complete when the display call returns, so the size is
    // read again after 0.05 seconds. The wait runs on real time, because the pause menu may be
    // holding the game paused.
    co_await engine::wait_seconds(0.05, engine::Clock::REAL);
    Set_Resolution_Text();
}

// --- Live changes -----------------------------------------------------------------------------------

void SettingsMenu::set_bus_linear(int bus, double value) const {
    // Turns a slider's 0 to 1 into decibels: 1.0 gives 0 dB, 0.5 about -6 dB. The lower clamp of
    // 0.001 gives -60 dB and keeps log10 away from zero, where it is minus infinity.
    engine::AudioServer* audio = tree_audio(*this, "SettingsMenu");
    if (audio == nullptr) return;
    audio->set_bus_volume_db(bus, 20.0 * std::log10(std::clamp(value, 0.001, 1.0)));
}

void SettingsMenu::_on_master_slider_value_changed(double value) {
    set_bus_linear(0, value);
    // The volume alone bottoms out at -60 dB, which is not silence, so a master slider at exactly
    // 0 mutes the bus as well. Moving it up again lifts the mute.
    if (engine::AudioServer* audio = tree_audio(*this, "SettingsMenu")) audio->set_bus_mute(0, value == 0.0);
}

void SettingsMenu::_on_music_slider_value_changed(double value) {
    set_bus_linear(1, value);
}

void SettingsMenu::_on_sound_effects_slider_value_changed(double value) {
    // Ignores the value that _ready sets. The bus already has that volume, and a sample would
    // sound each time the window opens.
    if (!sliders_ready) return;
    set_bus_linear(2, value);
    play_sample(false);
}

void SettingsMenu::_on_small_sound_effects_slider_value_changed(double value) {
    if (!sliders_ready) return;
    set_bus_linear(3, value);
    play_sample(true);
}

double SettingsMenu::now_seconds() {
    return double(engine::Time::ticks_msec()) / 1000.0;
}

// Lets the player hear the new effect volume. Dragging a slider sends many changes, so samples
// closer together than SAMPLE_DELAY are dropped; the two effect sliders share that one timer.
void SettingsMenu::play_sample(bool small) {
    const double now = now_seconds();
    if (now - last_sample_time <= SAMPLE_DELAY) return;
    // The time and the counter advance before the sound service is checked, so they record samples
    // asked for, even when nothing can be played.
    last_sample_time = now;
    ++samples_played;
    AudioManager* audio = services_.audio.get();
    engine::AudioServer* server = tree_audio(*this, "SettingsMenu");
    if (audio == nullptr || server == nullptr) return;
    engine::PolyphonicPlayer* player = small ? audio->small_sfx_playback : audio->sfx_playback;
    if (player == nullptr) return;
    player->play_stream(server->load_stream(std::string(AudioManager::SFX_FOLDER) + SAMPLE_SOUND), 0.0, 1.0);
}

void SettingsMenu::_on_full_screen_mode_item_selected(bool fullscreen) {
    if (fullscreen) {
        engine::Display::set_fullscreen(true);
        parts_.display.resolution_option_button->set_disabled(true);
    } else {
        // Leaving full screen also has to give the window a size. The stored one is used, or the
        // default when there is no game or the stored id isn't in the list.
        engine::Display::set_fullscreen(false);
        parts_.display.resolution_option_button->set_disabled(false);
        const GameManager* gm = services_.game.get();
        const int64_t stored = gm != nullptr ? setting_int(gm->settings(), keys::setting::RESOLUTION,
                                                           MainMenu::DEFAULT_RESOLUTION)
                                             : MainMenu::DEFAULT_RESOLUTION;
        int entry = parts_.display.resolution_option_button->get_item_index(int(stored));
        if (entry < 0)
            entry =
                parts_.display.resolution_option_button->get_item_index(int(MainMenu::DEFAULT_RESOLUTION));
        if (entry >= 0) {
            parts_.display.resolution_option_button->select(entry);
            // Called by hand so that the chosen size is set and the window centred, which select()
            // is not relied on to do.
            _on_resolution_option_button_item_selected(entry);
        }
    }
    start_task(refresh_resolution_text_later());
}

void SettingsMenu::_on_resolution_option_button_item_selected(int index) {
    // The chosen size, made to fit the desktop.
    engine::Display::set_window_size(
        MainMenu::windowed_size(parts_.display.resolution_option_button->get_item_id(index)));
    // Shows the size as reported right now; Centre_Window then starts the delayed second reading.
    Set_Resolution_Text();
    Centre_Window();
}

void SettingsMenu::_on_v_sync_option_button_item_selected(int index) {
    // Acts at once and touches no setting. The position is stored only by Apply.
    engine::Display::set_vsync_mode(vsync_mode(index));
}

void SettingsMenu::_on_fps_limit_item_selected(int index) {
    // Position to cap to display, without storing it; Close puts the captured cap back the same
    // way.
    _apply_fps_limit_value(_get_fps_limit_value(index));
}

void SettingsMenu::_on_language_option_item_selected(int index) {
    // Guards the table lookup: a cleared selection arrives as -1.
    if (index < 0 || index >= int(LANGUAGE_LOCALES.size())) return;
    // The language changes in two places at once, the live texts and the settings, so that labels
    // follow immediately. Close has to restore both for the same reason.
    tree_texts(*this, "SettingsMenu").set_locale(LANGUAGE_LOCALES[size_t(index)]);
    if (GameManager* gm = services_.game.get())
        gm->settings().set(keys::setting::LOCALE, LANGUAGE_LOCALES[size_t(index)]);
}

// --- Apply, close, reset ---------------------------------------------------------------------------

void SettingsMenu::_on_applyand_close_pressed() {
    GameManager* gm = services_.game.get();
    // closing_ blocks a second press. The window stays alive until its queued deletion, and its
    // buttons could still fire in between.
    if (gm == nullptr || closing_) return;
    engine::Dictionary& s = gm->settings();
    // Volumes are stored as slider positions from 0 to 1 and not in decibels.
    s.set(keys::setting::MASTER, parts_.volume.master_slider->get_value());
    s.set(keys::setting::MUSIC, parts_.volume.music_slider->get_value());
    s.set(keys::setting::SFX, parts_.volume.sfx_slider->get_value());
    s.set(keys::setting::SMALL_SFX, parts_.volume.small_sfx_slider->get_value());
    // The window controls are only loaded on a PC; elsewhere the stored values stay.
    if (gm->session().system == "PC") {
        s.set(keys::setting::FULLSCREEN_MODE, parts_.display.full_screen_mode->is_pressed());
        // The entry's id is the size's place in the stored list, whatever the order shown.
        const int chosen = parts_.display.resolution_option_button->get_selected_id();
        // Nothing selected gives -1, which becomes the default size. The vsync line below does the
        // same, turning -1 into the first entry.
        s.set(keys::setting::RESOLUTION, int64_t(chosen >= 0 ? chosen : MainMenu::DEFAULT_RESOLUTION));
        s.set(keys::setting::VSYNC, int64_t(std::max(0, parts_.display.vsync_selector->get_selected())));
    }
    engine::CheckBox* boxes[] = {parts_.auto_syn,           parts_.enable_faster,
                                 parts_.numeric_difficulty, parts_.reduce_speed_boss,
                                 parts_.disable_quicktimes, parts_.use_sci_box};
    for (size_t i = 0; i < OPTION_KEYS.size(); ++i)
        s.set(OPTION_KEYS[i], boxes[i]->is_pressed());
    s.set(keys::setting::REDUCE_BG_EFFECTS, parts_.reduce_map_fx_slider->get_value());
    // The cap is stored as a number of frames, unlike the effects cap two lines down, which is
    // stored as a list position.
    const int64_t fps = _get_fps_limit_value(parts_.display.fps_limit->get_selected());
    s.set(keys::setting::FPS_LIMIT, fps);
    s.set(keys::setting::VFX_LIMIT, int64_t(std::max(0, parts_.display.vfx_limit->get_selected())));
    _apply_fps_limit_value(fps);
    // Changes the progress and not a setting, so it has to happen before save_profile to be part
    // of the same save.
    if (parts_.reset_tutorial->is_pressed()) gm->progress().tutorial = GameManager::default_tutorial();
    // Sent once all the values are in place, so that a listener reads a complete set and not a
    // mixture of old and new.
    gm->settings_changed.emit();
    gm->save_profile();
    // Flushed at once, so the applied settings don't wait in the file manager for a later write.
    if (FileManager* files = gm->get_file_manager()) files->flush_saves();
    close_window();
}

void SettingsMenu::_on_close_pressed() {
    GameManager* gm = services_.game.get();
    if (gm == nullptr || closing_) return;
    // Undoes the language in both places the selection handler changed, as locale isn't part of
    // the captured dictionary.
    tree_texts(*this, "SettingsMenu").set_locale(captured_locale);
    gm->settings().set(keys::setting::LOCALE, captured_locale);
    // Puts back each captured key, which also undoes what Reset to default wrote under those keys.
    for (const Variant& key : captured.keys())
        gm->settings().set(key, captured.get(key, Variant()));
    // Writing the settings back doesn't change what is heard, so the buses are set again as well.
    // A key absent from the capture takes its reset value.
    for (int bus = 0; bus < 4; ++bus)
        set_bus_linear(
            bus, captured.get(VOLUME_KEYS[size_t(bus)], keys::setting_reset_value(VOLUME_KEYS[size_t(bus)]))
                     .as_float());
    // The same rule as in the master slider's handler: only a volume of exactly 0 is muted.
    // Without this, dragging master to 0 and closing would leave the game silent.
    if (engine::AudioServer* audio = tree_audio(*this, "SettingsMenu"))
        audio->set_bus_mute(
            0, captured.get(keys::setting::MASTER, keys::setting_reset_value(keys::setting::MASTER))
                       .as_float() == 0.0);
    _apply_fps_limit_value(
        captured.get(keys::setting::FPS_LIMIT, keys::setting_reset_value(keys::setting::FPS_LIMIT)).as_int());
    close_window();
    // Saved after everything is restored, because the settings already held changes such as the
    // language. gm is still valid, as closing only queued this window for deletion.
    gm->save_profile();
}

void SettingsMenu::esc_pressed() {
    // Esc counts as Close and so discards what wasn't applied.
    _on_close_pressed();
}

void SettingsMenu::close_window() {
    // Set before anything else, so that Apply and Close ignore further presses until the queued
    // deletion happens.
    closing_ = true;
    if (GameManager* gm = services_.game.get()) gm->close_window(this);
    queue_free();
}

// Acts on the settings immediately, without waiting for Apply, but saves nothing and leaves the
// capture alone. Close can therefore still return to the values from before, and its button says
// so once a control differs from the capture.
void SettingsMenu::_on_reset_to_default_pressed() {
    GameManager* gm = services_.game.get();
    if (gm == nullptr) return;
    for (int bus = 0; bus < 4; ++bus)
        if (engine::AudioServer* audio = tree_audio(*this, "SettingsMenu"))
            audio->set_bus_volume_db(bus, 0.0);
    // Only the settings listed as reset by this window are written; any others keep their values.
    const engine::Dictionary reset = keys::settings_reset_by(keys::SETTINGS_WINDOW);
    for (const Variant& key : reset.keys())
        gm->settings().set(key, reset.get(key));
    // Seven boxes here and not six: the tutorial request is cleared too, or a later Apply would
    // still carry it out.
    engine::CheckBox* boxes[] = {
        parts_.auto_syn,           parts_.enable_faster, parts_.numeric_difficulty, parts_.reduce_speed_boss,
        parts_.disable_quicktimes, parts_.use_sci_box,   parts_.reset_tutorial};
    for (engine::CheckBox* b : boxes)
        b->set_pressed_no_signal(false);
    parts_.display.fps_limit->select(0);
    _apply_fps_limit_value(0);
    parts_.display.vfx_limit->select(int(keys::setting_reset(keys::setting::VFX_LIMIT)));
    engine::HSlider* sliders[] = {parts_.volume.master_slider, parts_.volume.music_slider,
                                  parts_.volume.sfx_slider, parts_.volume.small_sfx_slider};
    // Setting the sliders can run their handlers, so the buses end up at the reset volumes.
    for (size_t bus = 0; bus < VOLUME_KEYS.size(); ++bus)
        sliders[bus]->set_value(keys::setting_reset(VOLUME_KEYS[bus]));
}

void SettingsMenu::_on_clarity_screen_pressed() {
    // The clarity window gets its own copy of the services and is freed with this window, being
    // its child.
    add_child(std::make_unique<ClarityMenu>(services_));
}

// --- Profile reset ---------------------------------------------------------------------------------

void SettingsMenu::_on_reset_button_pressed() {
    parts_.profile_reset.reset_profile_box->show();
    // Only now can Yes be pressed; build_reset_profile left it without mouse input.
    parts_.profile_reset.yes_button->set_mouse_filter(MOUSE_FILTER_STOP);
}

void SettingsMenu::_on_no_button_pressed() {
    // Ends any hold first, so that the bar and the timer start from zero when the question is
    // opened again.
    _on_yes_button_button_up();
    parts_.profile_reset.reset_profile_box->hide();
    parts_.profile_reset.yes_button->set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void SettingsMenu::_on_yes_button_button_down() {
    // Starts the hold only. _process counts the time and carries out the reset.
    holding_button = true;
    parts_.profile_reset.reset_progress_bar->show();
}

void SettingsMenu::_on_yes_button_button_up() {
    // Letting go early cancels: the time returns to zero, so several short presses don't add up to
    // a full hold.
    holding_button = false;
    parts_.profile_reset.reset_progress_bar->hide();
    parts_.profile_reset.reset_progress_bar->set_value(0.0);
    reset_time = 0.0;
}

void SettingsMenu::_process(double delta) {
    // Runs each frame because a caption's height changes whenever the language does.
    fit_gameplay_rows();
    // Close says what it does: with changes not applied it discards them.
    const bool changed = has_unapplied_changes();
    // The caption is set only when the answer changes, not on each frame.
    if (changed != close_discards_) {
        close_discards_ = changed;
        parts_.close_button->set_key(changed ? DISCARD_KEY : CLOSE_KEY);
    }
    if (!holding_button) return;
    reset_time += delta;
    // A hold of exactly RESET_HOLD_SECONDS still waits; the first frame beyond it resets. The bar
    // shows the fraction reached, so half the time gives 0.5.
    if (reset_time <= RESET_HOLD_SECONDS) {
        parts_.profile_reset.reset_progress_bar->set_value(reset_time / RESET_HOLD_SECONDS);
        return;
    }
    reset_profile();
    // Ends the hold while the button is still down, so one press resets the profile once and the
    // next reset needs a new press.
    holding_button = false;
    parts_.anim_player->play(engine::StringName("reset_profile"));
    if (AudioManager* audio = services_.audio.get()) audio->play_menu_sfx(3);
    reset_time = 0.0;
}

// Makes each row as tall as its wrapped caption, so the container can place the next row below it.
// A caption needing 27 points gives a row of 27, and one needing 11 stays at the minimum of 16.
void SettingsMenu::fit_gameplay_rows() {
    if (gameplay_rows_ == nullptr) return;
    for (engine::Node* child : gameplay_rows_->get_children()) {
        auto* row = dynamic_cast<engine::Control*>(child);
        if (row == nullptr) continue;
        for (engine::Node* part : row->get_children()) {
            // Picks out the caption; the check box beside it fails the cast and keeps its size.
            auto* label = dynamic_cast<LocalizedLabel*>(part);
            if (label == nullptr) continue;
            const float height = std::max(16.0f, label->get_minimum_size().y);
            // Sizes are written only when they differ, since this runs each frame and a new size
            // makes the layout work again.
            if (label->get_size().y != height) label->set_size(Vector2(label->get_size().x, height));
            if (row->get_custom_minimum_size().y != height)
                row->set_custom_minimum_size(Vector2(RIGHT_WIDTH, height));
        }
    }
}

SettingsMenu::WindowState SettingsMenu::window_state() const {
    // The resolution is kept by id and the vsync mode by position, the same values that Apply
    // stores.
    return {parts_.display.full_screen_mode->is_pressed(),
            parts_.display.resolution_option_button->get_selected_id(),
            parts_.display.vsync_selector->get_selected()};
}

// Compares what the controls show with what _ready captured, and not with the settings, because
// the language and Reset to default write there before Apply.
bool SettingsMenu::has_unapplied_changes() const {
    // Slider values are floating point, so a tiny rounding difference must not count as a change.
    // The tolerance is far below the smallest step, 0.01.
    const auto differs = [](double a, double b) { return std::abs(a - b) > 1e-9; };
    const engine::HSlider* sliders[] = {parts_.volume.master_slider, parts_.volume.music_slider,
                                        parts_.volume.sfx_slider, parts_.volume.small_sfx_slider};
    for (size_t bus = 0; bus < VOLUME_KEYS.size(); ++bus)
        if (differs(sliders[bus]->get_value(),
                    captured.get(VOLUME_KEYS[bus], keys::setting_reset_value(VOLUME_KEYS[bus])).as_float()))
            return true;
    const engine::CheckBox* boxes[] = {parts_.auto_syn,           parts_.enable_faster,
                                       parts_.numeric_difficulty, parts_.reduce_speed_boss,
                                       parts_.disable_quicktimes, parts_.use_sci_box};
    for (size_t i = 0; i < OPTION_KEYS.size(); ++i)
        if (boxes[i]->is_pressed() != captured.get(OPTION_KEYS[i], false).as_bool()) return true;
    if (differs(parts_.reduce_map_fx_slider->get_value(),
                captured
                    .get(keys::setting::REDUCE_BG_EFFECTS,
                         keys::setting_start_value(keys::setting::REDUCE_BG_EFFECTS))
                    .as_float()))
        return true;
    // Compared by list entry and not by number: a stored cap that isn't in the list shows as entry
    // 0 and would otherwise look changed from the start.
    if (parts_.display.fps_limit->get_selected() != captured_fps_entry_) return true;
    if (int64_t(parts_.display.vfx_limit->get_selected()) !=
        captured.get(keys::setting::VFX_LIMIT, keys::setting_reset_value(keys::setting::VFX_LIMIT)).as_int())
        return true;
    // There is no captured value to compare with; a tick here is itself a change waiting for
    // Apply.
    if (parts_.reset_tutorial->is_pressed()) return true;
    if (tree_texts(*this, "SettingsMenu").get_locale() != captured_locale) return true;
    const GameManager* gm = services_.game.get();
    // Elsewhere _ready doesn't load the window controls, and Apply doesn't read them.
    if (gm != nullptr && gm->session().system == "PC") {
        const WindowState now = window_state();
        if (now.fullscreen != captured_window_.fullscreen || now.resolution != captured_window_.resolution ||
            now.vsync != captured_window_.vsync)
            return true;
    }
    return false;
}

void SettingsMenu::reset_profile() {
    if (GameManager* gm = services_.game.get()) gm->reset_profile();
}

void SettingsMenu::_on_button_pressed() {
    // Checked again here although _ready shows the button only in cheat mode, so the handler does
    // nothing in an ordinary build however it is called.
    if (!GameManager::CHEAT_MODE && !GameManager::DEBUG_MODE) return;
    GameManager* gm = services_.game.get();
    if (gm == nullptr) return;
    // Granted and saved at once, so closing the settings without Apply doesn't take the points
    // back.
    gm->change_resource("skill_points", CHEAT_POINTS);
    if (AudioManager* audio = services_.audio.get()) audio->play_resource_sfx(0);
    gm->save_profile();
}

// --- The hidden wipe -------------------------------------------------------------------------------

void SettingsMenu::_unhandled_input(const engine::InputEvent& event) {
    const auto* key = dynamic_cast<const engine::InputEventKey*>(&event);
    // Only a fresh press of the key counts. Echo events come from a key held down, and without
    // this test holding it would pass for repeated taps.
    if (key == nullptr || !key->pressed || key->echo || key->keycode != engine::KEY_DELETE) return;
    _register_delete_tap();
}

void SettingsMenu::_register_delete_tap() {
    // Set in the constructor from the cheat and debug flags; in other builds a tap isn't even
    // recorded.
    if (!delete_wipe_enabled) return;
    const double now = now_seconds();
    delete_press_times_.push_back(now);
    // The times are in order, oldest in front, so dropping from the front leaves just the taps of
    // the last DELETE_WINDOW_SEC. A tap exactly that old still counts, and slow taps fall out one
    // by one without restarting the count.
    while (!delete_press_times_.empty() && now - delete_press_times_.front() > DELETE_WINDOW_SEC)
        delete_press_times_.pop_front();
    if (int(delete_press_times_.size()) < DELETE_TAPS_REQUIRED) return;
    // Emptied once the series is complete, so another wipe needs the full number of taps again.
    delete_press_times_.clear();
    GameManager* gm = services_.game.get();
    if (gm == nullptr) return;
    // Only the skill points go to zero; the rest of the profile is saved as it stands.
    gm->progress().skill_points = 0;
    gm->save_profile();
}

} // namespace game
