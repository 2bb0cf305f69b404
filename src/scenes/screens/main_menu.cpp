#include "scenes/screens/main_menu.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/input/input_events.h"
#include "engine/io/path.h"
#include "engine/os/display.h"
#include "engine/random/global_rng.h"
#include "engine/render/image.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/adventure_manager_interface.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/credits_screen.h"
#include "scenes/screens/menu_support.h"
#include "scenes/screens/settings_menu.h"
#include "scenes/screens/strategy_map.h"
#include "services/audio_manager.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/save_system.h"
#include "services/strategy_map_state.h"

namespace game {

using engine::Color;
using engine::Vector2;

namespace {

// The column of buttons, wide enough for the longest caption of any language at the font's size, on
// a panel of its own.
constexpr float BUTTON_X = 24.0f;
constexpr float BUTTON_TOP = 92.0f;
constexpr float BUTTON_W = 180.0f;
constexpr float BUTTON_H = 20.0f;
constexpr float BUTTON_GAP = 2.0f;

} // namespace

MainMenu::MainMenu(Collaborators collaborators, std::string name)
    : engine::Control(std::move(name)), collaborators_(std::move(collaborators)) {
    collaborators_.services.require(ScreenServices::GAME | ScreenServices::AUDIO | ScreenServices::FADE |
                                        ScreenServices::FILES,
                                    "the main menu");
    add_to_group(engine::StringName(GROUP));
    build();
}

MainMenu::~MainMenu() = default;

// --- Layout ---------------------------------------------------------------------------------------

void MainMenu::build() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("MainMenu");
    set_size(Vector2(480, 270));
    set_mouse_filter(MOUSE_FILTER_IGNORE);

    background = create_child<engine::TextureRect>("Background");
    background->set_texture(
        baked_texture(collaborators_.services.textures, "res://assets/ui/main_menu/background.png"));
    background->set_size(Vector2(480, 270));
    background->set_mouse_filter(MOUSE_FILTER_IGNORE);

    lit_bolt = create_child<engine::TextureRect>("LitBolt");
    lit_bolt->set_texture(
        baked_texture(collaborators_.services.textures, "res://assets/ui/main_menu/lightning.png"));
    lit_bolt->set_position(Vector2(300, 0));
    lit_bolt->set_size(Vector2(96, 160));
    lit_bolt->set_mouse_filter(MOUSE_FILTER_IGNORE);
    lit_bolt->set_modulate(Color(1, 1, 1, 0));

    auto* title = create_child<engine::TextureRect>("Title");
    title->set_texture(
        baked_texture(collaborators_.services.textures, "res://assets/ui/main_menu/title.png"));
    title->set_position(Vector2(24, 20));
    title->set_size(Vector2(200, 56));
    title->set_mouse_filter(MOUSE_FILTER_IGNORE);

    auto* button_panel = create_child<engine::Panel>("ButtonPanel");
    button_panel->set_position(Vector2(BUTTON_X - 8, BUTTON_TOP - 8));
    button_panel->set_size(Vector2(BUTTON_W + 16, 7 * (BUTTON_H + BUTTON_GAP) + 12));
    button_panel->set_mouse_filter(MOUSE_FILTER_IGNORE);

    buttons = create_child<engine::Control>("Buttons");
    buttons->set_mouse_filter(MOUSE_FILTER_IGNORE);
    buttons->set_size(Vector2(480, 270));
    const std::pair<AudioButton**, std::pair<const char*, const char*>> rows[] = {
        {&play_button, {"Play", "MENU_PLAY"}},
        {&load_button, {"Load", "MENU_LOAD"}},
        {&skill_tree_button, {"SkillTree", "MENU_SKILL_TREE"}},
        {&appendix_button, {"Appendix", "MENU_APPENDIX"}},
        {&settings_button, {"Settings", "MENU_SETTINGS"}},
        {&credits_button, {"Credits", "MENU_CREDITS"}},
        {&exit_button, {"Exit", "MENU_EXIT"}},
    };
    float y = BUTTON_TOP;
    for (const auto& [slot, names] : rows) {
        auto* button = buttons->add_child(std::make_unique<AudioButton>(texts, names.first));
        button->set_key(names.second);
        button->set_position(Vector2(BUTTON_X, y));
        button->set_size(Vector2(BUTTON_W, BUTTON_H));
        *slot = button;
        y += BUTTON_H + BUTTON_GAP;
    }
    play_button->pressed.connect(this, [this] { _on_play_pressed(); });
    load_button->pressed.connect(this, [this] { _on_load_pressed(); });
    skill_tree_button->pressed.connect(this, [this] { _on_skill_tree_pressed(); });
    appendix_button->pressed.connect(this, [this] { _on_appendix_pressed(); });
    settings_button->pressed.connect(this, [this] { _on_settings_pressed(); });
    credits_button->pressed.connect(this, [this] { _on_credits_button_pressed(); });
    credits_button->mouse_entered.connect(this, [this] { credits_text->show(); });
    credits_button->mouse_exited.connect(this, [this] { credits_text->hide(); });
    exit_button->pressed.connect(this, [this] { _on_exit_pressed(); });
    // Below the column, on the ground: the developers' way into the debug room.
    debug_button = buttons->add_child(std::make_unique<AudioButton>(texts, "Debug"));
    debug_button->set_key("Debug");
    debug_button->set_position(Vector2(BUTTON_X, y + 2.0f));
    debug_button->set_size(Vector2(BUTTON_W, BUTTON_H - 4.0f));
    debug_button->pressed.connect(this, [this] { _on_debug_pressed(); });
    debug_button->set_visible(collaborators_.developer_entry || GameManager::DEBUG_MODE ||
                              GameManager::CHEAT_MODE);

    credits_text = add_child(std::make_unique<LocalizedLabel>(texts, "CreditsText"));
    credits_text->set_key("MENU_CREDITS_HOVER");
    credits_text->set_position(Vector2(BUTTON_X + BUTTON_W + 8, credits_button->get_position().y + 2));
    credits_text->set_size(Vector2(240, 16));
    credits_text->fit_mode = LocalizedLabel::NONE;
    credits_text->set_mouse_filter(MOUSE_FILTER_IGNORE);
    credits_text->hide();

    damaged_note = add_child(std::make_unique<LocalizedLabel>(texts, "DamagedNote"));
    damaged_note->set_position(Vector2(4, 252));
    damaged_note->set_size(Vector2(384, 16));
    damaged_note->fit_mode = LocalizedLabel::NONE;
    damaged_note->set_mouse_filter(MOUSE_FILTER_IGNORE);
    damaged_note->hide();

    version_label = create_child<engine::Label>("Version");
    version_label->set_text(version_text());
    version_label->set_position(Vector2(396, 252));
    version_label->set_size(Vector2(80, 16));
    version_label->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    version_label->set_mouse_filter(MOUSE_FILTER_IGNORE);

    build_intro();
}

void MainMenu::build_intro() {
    anim_player = add_child(std::make_unique<engine::AnimationPlayer>("MainAnimPlayer"));
    auto anim = engine::make_ref<engine::Animation>(INTRO_LENGTH);
    engine::Control* title = get_node_as<engine::Control>("Title");
    const int title_track = anim->add_value_track<float>(
        [title](const float& a) { title->set_modulate(Color(1, 1, 1, a)); }, title);
    anim->value_track_insert_key(title_track, 0.0, 0.0f);
    anim->value_track_insert_key(title_track, 1.2, 1.0f);
    engine::Control* column = buttons;
    const int buttons_track = anim->add_value_track<float>(
        [column](const float& a) { column->set_modulate(Color(1, 1, 1, a)); }, column);
    anim->value_track_insert_key(buttons_track, 0.0, 0.0f);
    anim->value_track_insert_key(buttons_track, 1.6, 0.0f);
    anim->value_track_insert_key(buttons_track, 2.6, 1.0f);
    engine::Control* bolt = lit_bolt;
    const int bolt_track =
        anim->add_value_track<float>([bolt](const float& a) { bolt->set_modulate(Color(1, 1, 1, a)); }, bolt);
    for (const double strike : {0.9, 2.2}) {
        anim->value_track_insert_key(bolt_track, strike - 0.01, 0.0f);
        anim->value_track_insert_key(bolt_track, strike, 1.0f);
        anim->value_track_insert_key(bolt_track, strike + 0.3, 0.0f);
    }
    const int calls = anim->add_method_track(this);
    anim->method_track_insert_key(calls, 0.1, [this] { play_audio(0); });
    anim->method_track_insert_key(calls, 0.9, [this] { play_lit(); });
    anim->method_track_insert_key(calls, 1.6, [this] { play_audio(1); });
    anim->method_track_insert_key(calls, 2.2, [this] { play_lit(); });
    anim->method_track_insert_key(calls, INTRO_DONE, [this] { game_opened(); });
    anim_player->add_animation(engine::StringName(INTRO), anim);
}

// --- Opening --------------------------------------------------------------------------------------

void MainMenu::_ready() {
    GameManager* gm = collaborators_.services.game.get();
    set_process_input(true);
    anim_player->play(engine::StringName(INTRO));
    // 1. A later visit stands complete at once; the first applies the saved settings.
    if (gm != nullptr && gm->session().game_opened) {
        anim_player->seek(INTRO_DONE, true);
    } else if (gm != nullptr) {
        apply_settings(*gm);
    }
    if (gm != nullptr) {
        // 2. The last run's bans go when the skill that allows them is gone or allows fewer.
        const engine::Variant* disable = gm->progress().skill_tags.getptr(engine::Variant("disable"));
        const int64_t allowed = disable != nullptr && disable->is_num() ? disable->as_int() : -1;
        if (allowed < 0 || gm->setup().disabled_heroes.size() > allowed) gm->setup().disabled_heroes.clear();
        // 3. A clean run state, the earned classes, an empty window stack.
        gm->run().evil_mode = false;
        gm->run().active_map_mods.clear();
        gm->restart_game();
        check_glossary_unlocks();
        gm->session().windows_open.clear();
    }
    // 4. Load only with a saved adventure.
    FileManager* files = collaborators_.services.files.get();
    load_button->set_disabled(files == nullptr || !files->has_adventure_data());
    show_kept_damaged_files(files);
    // 5. The music a moment later.
    start_task(start_music());
}

void MainMenu::show_kept_damaged_files(const FileManager* files) {
    const std::vector<std::string> kept =
        files != nullptr ? files->kept_damaged_files() : std::vector<std::string>{};
    if (kept.empty()) {
        damaged_note->hide();
        return;
    }
    // The file names alone: the whole paths are in the log.
    std::string names;
    for (const std::string& path : kept) {
        if (!names.empty()) names += ", ";
        names += std::filesystem::path(path).filename().string();
    }
    engine::Array args;
    args.push_back(engine::Variant(names));
    damaged_note->set_key("MENU_DAMAGED_FILES_KEPT", args);
    damaged_note->show();
}

engine::Task MainMenu::start_music() {
    co_await engine::wait_seconds(MUSIC_DELAY);
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_music(MUSIC);
}

void MainMenu::check_glossary_unlocks() {
    GameManager* gm = collaborators_.services.game.get();
    if (gm != nullptr && collaborators_.check_glossary_unlocks) collaborators_.check_glossary_unlocks(*gm);
}

void MainMenu::disable_adventure() {
    load_button->set_disabled(true);
}

// --- Settings -------------------------------------------------------------------------------------

engine::Vector2i MainMenu::resolution_size(int64_t index) {
    if (index < 0 || index >= int64_t(resolutions.size())) index = DEFAULT_RESOLUTION;
    return resolutions[size_t(index)];
}

engine::Vector2i MainMenu::windowed_size(int64_t index) {
    return engine::Display::fit_window_size(resolution_size(index), engine::Display::usable_desktop_size());
}

std::vector<int64_t> MainMenu::resolutions_by_size() {
    std::vector<int64_t> order;
    for (size_t i = 0; i < resolutions.size(); ++i)
        order.push_back(int64_t(i));
    std::stable_sort(order.begin(), order.end(), [](int64_t a, int64_t b) {
        const engine::Vector2i& l = resolutions[size_t(a)];
        const engine::Vector2i& r = resolutions[size_t(b)];
        return l.x != r.x ? l.x > r.x : l.y > r.y;
    });
    return order;
}

std::string MainMenu::cursor_image_path(int64_t size_index) {
    if (size_index < 0 || size_index >= int64_t(CURSOR_IMAGES.size())) size_index = 0;
    return std::string(CURSOR_FOLDER) + CURSOR_IMAGES[size_t(size_index)];
}

bool MainMenu::apply_cursor(int64_t size_index) {
    if (!engine::Display::has_window()) return false;
    for (const std::string& file : engine::path::candidates(cursor_image_path(size_index))) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        const engine::Image image = engine::Image::load_from_file(file);
        if (image.is_empty()) continue;
        return engine::Display::set_custom_cursor(image.get_data(), image.get_width(), image.get_height(),
                                                  engine::Vector2i(1, 1));
    }
    engine::push_warning("No pointer picture " + cursor_image_path(size_index));
    return false;
}

void MainMenu::apply_settings(const GameManager& gm) {
    const engine::Dictionary& s = gm.settings();
    if (gm.session().system == "PC") {
        apply_cursor(keys::read_setting(s, keys::setting::CURSOR_SIZE).as_int());
        if (keys::read_setting(s, keys::setting::FULLSCREEN_MODE).as_bool()) {
            engine::Display::set_fullscreen(true);
        } else {
            engine::Display::set_fullscreen(false);
            engine::Display::set_window_size(
                windowed_size(keys::read_setting(s, keys::setting::RESOLUTION).as_int()));
        }
        engine::Display::set_vsync_mode(vsync_mode(keys::read_setting(s, keys::setting::VSYNC).as_int()));
    }
    engine::Display::set_max_fps(
        int(std::clamp<int64_t>(keys::read_setting(s, keys::setting::FPS_LIMIT).as_int(), -1, 100000)));
    if (engine::AudioServer* audio = tree_audio(gm, "MainMenu")) {
        const double master = keys::read_setting(s, keys::setting::MASTER).as_float();
        audio->set_bus_mute(0, master < 0.001);
        audio->set_bus_volume_linear(0, master);
        audio->set_bus_volume_linear(1, keys::read_setting(s, keys::setting::MUSIC).as_float());
        audio->set_bus_volume_linear(2, keys::read_setting(s, keys::setting::SFX).as_float());
        audio->set_bus_volume_linear(3, keys::read_setting(s, keys::setting::SMALL_SFX).as_float());
    }
}

// --- Intro ----------------------------------------------------------------------------------------

void MainMenu::_input(const engine::InputEvent& event) {
    if (event.is_action_pressed(engine::StringName(SLOT_LOADER_ACTION))) {
        load_file(SLOT_LOADER_SLOT);
        set_input_as_handled();
        return;
    }
    if (!anim_player->is_playing() || anim_player->get_current_animation() != engine::StringName(INTRO))
        return;
    if (anim_player->get_current_animation_position() >= INTRO_DONE) return;
    bool skip = false;
    if (const auto* mb = dynamic_cast<const engine::InputEventMouseButton*>(&event))
        skip = mb->pressed && mb->button_index == engine::MOUSE_BUTTON_LEFT;
    else if (const auto* touch = dynamic_cast<const engine::InputEventScreenTouch*>(&event))
        skip = touch->pressed;
    if (!skip) return;
    // The click that skips the intro presses nothing underneath.
    set_input_as_handled();
    skip_intro();
}

void MainMenu::skip_intro() {
    game_opened();
    anim_player->seek(INTRO_DONE, true);
}

void MainMenu::game_opened() {
    if (GameManager* gm = collaborators_.services.game.get()) gm->session().game_opened = true;
}

void MainMenu::play_audio(int64_t index) {
    const GameManager* gm = collaborators_.services.game.get();
    if (gm != nullptr && gm->session().game_opened) return;
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_menu_sfx(index);
}

void MainMenu::play_lit() {
    // Which way the bolt strikes is only looks.
    if (engine::global_rng().randf() < 0.5) {
        lit_flipped = !lit_flipped;
        lit_bolt->set_flip_h(lit_flipped);
    }
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_map_sfx(0);
}

// --- Buttons --------------------------------------------------------------------------------------

void MainMenu::fade_to(std::string_view path) {
    if (FadeManager* fade = collaborators_.services.fade.get()) fade->fade_to_scene(path);
}

void MainMenu::_on_play_pressed() {
    fade_to(PARTY_SCENE);
}

void MainMenu::_on_load_pressed() {
    GameManager* gm = collaborators_.services.game.get();
    FileManager* files = collaborators_.services.files.get();
    if (gm == nullptr || files == nullptr || !files->has_adventure_data()) return;
    gm->suspend_idle_buy_switches();
    gm->run().game_mode = GameManager::ADVENTURE;
    const engine::Dictionary data = files->load_adventure_data();
    AdventureManagerInterface* adventure = gm->get_adventure_manager();
    if (adventure == nullptr || !adventure->load_adventure(data)) {
        gm->resume_idle_buy_switches();
        return;
    }
    fade_to(GameManager::TRAVERSE_SCENE);
}

bool MainMenu::load_file(std::string_view slot) {
    GameManager* gm = collaborators_.services.game.get();
    const Collaborators& p = collaborators_;
    if (gm == nullptr || p.saves == nullptr || !p.strategy_map) {
        engine::push_error("The slot loader has no save slots to read");
        return false;
    }
    const engine::Dictionary payload = p.saves->load_game(slot);
    if (payload.is_empty()) return false;
    std::optional<StrategyMapState::Slot> stored = StrategyMapState::read_slot(payload);
    if (!stored) return false;
    gm->run().current_map_data = engine::Variant(stored->map);
    gm->run().party_array = stored->party;
    p.strategy_map->set_current_difficulty(stored->difficulty);
    gm->run().adventure_stats = stored->stats;
    p.strategy_map->points_of_interest = stored->points_of_interest;
    p.strategy_map->adventure_hero_cell = stored->hero_cell;
    p.strategy_map->adventure_enemies = stored->enemies;
    fade_to(StrategyMap::PATH);
    return true;
}

void MainMenu::_on_skill_tree_pressed() {
    fade_to(SKILL_SCENE);
}

void MainMenu::_on_appendix_pressed() {
    if (GameManager* gm = collaborators_.services.game.get()) gm->show_glossary();
}

void MainMenu::_on_settings_pressed() {
    auto window = std::make_unique<SettingsMenu>(collaborators_.services);
    window->main_menu = true;
    add_child(std::move(window));
}

void MainMenu::_on_credits_button_pressed() {
    add_child(std::make_unique<CreditsScreen>(collaborators_.services.translations_for("MainMenu")));
}

void MainMenu::_on_exit_pressed() {
    if (FadeManager* fade = collaborators_.services.fade.get())
        fade->fade_to_exit();
    else if (engine::SceneTree* tree = get_tree())
        tree->notify_close_request();
}

void MainMenu::_on_debug_pressed() {
    GameManager* gm = collaborators_.services.game.get();
    if (gm == nullptr) return;
    gm->run().difficulty_mod = 1.0;
    gm->run().current_map = BattleScene::DEBUG_ROOM_MAP;
    fade_to(BATTLE_SCENE);
}

} // namespace game
