/*
 * Builds the pause window over a run and drives the ways out of it. The constructor lays out and
 * wires all the parts without any game state; _ready then fills them from the game manager, which
 * has to be set before the menu enters the tree, registers the menu as an open window and pauses
 * the tree. Return closes at once, while the two leaving buttons record a choice in last_button
 * and ask first. adventure_mode_in_menu, decided once in _ready, picks both the confirmation
 * window shown and whether Yes saves the adventure.
 */
#include "scenes/screens/pause_menu.h"

#include <cmath>

#include "engine/core/weak_ref.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/adventure_manager_interface.h"
#include "resources/data_catalog.h"
#include "resources/tree_servers.h"
#include "scenes/managers/balance_utils.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/menu_support.h"
#include "scenes/screens/settings_menu.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;

namespace {

LocalizedLabel* label(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                      const std::string& key, Vector2 at, Vector2 size = Vector2(100, 12)) {
    return menu_label(texts, parent, name, key, at, size);
}

AudioButton* button(engine::TranslationServer& texts, engine::Node* parent, const char* name, const char* key,
                    Vector2 at, Vector2 size = Vector2(120, 18)) {
    return menu_button(texts, parent, name, key, at, size);
}

// Expects a bonus of zero or more, since the plus sign is fixed: 25 becomes "+25%".
std::string percent(int64_t value) {
    return "+" + std::to_string(value) + "%";
}

} // namespace

PauseMenu::PauseMenu(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    // It lives in the HUD and works while the run is paused.
    set_process_mode(PROCESS_MODE_ALWAYS);
    // From here on every part pointer is set, so other code may use the parts before the menu is
    // in a tree. Textures and the run's values need the tree and the game manager and wait for
    // _ready.
    build(translations);
}

// The factory keeps a weak reference, because the registry may go on making menus after the game
// manager is gone. The reference is resolved anew for each menu, and a null result leaves that
// menu without a run to show.
void PauseMenu::register_scene(engine::SceneRegistry& registry, GameManager* game) {
    const engine::WeakRef<GameManager> state(game);
    registry.register_scene(PATH, [state] {
        // A registry without the game's services has no texts for it: the fault, and the keys shown.
        auto menu = std::make_unique<PauseMenu>(texts_or_fault(nullptr, "PauseMenu"));
        // Must come before the menu is handed out: _ready reads the manager once, on entering the
        // tree.
        menu->set_game_manager(state.get());
        return menu;
    });
}

// --- Layout ---------------------------------------------------------------------------------------

void PauseMenu::build(engine::TranslationServer& texts) {
    // Positions are in a 480 by 270 canvas. The nodes belong to the menu as its children; the
    // member pointers only borrow them.
    set_size(Vector2(480, 270));
    auto* dim = create_child<engine::ColorRect>("Dim");
    dim->set_color(Color(0.02f, 0.02f, 0.05f, 0.6f));
    dim->set_size(Vector2(480, 270));
    auto* frame = create_child<engine::TextureRect>("Frame");
    frame->set_position(Vector2(80, 20));
    frame->set_size(Vector2(320, 230));
    frame->set_mouse_filter(MOUSE_FILTER_IGNORE);
    label(texts, this, "Title", "PAUSE_TITLE", Vector2(90, 26), Vector2(300, 14))
        ->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);

    auto* gem = create_child<engine::TextureRect>("GemIcon");
    gem->set_position(Vector2(94, 46));
    gem->set_size(Vector2(16, 16));
    gem->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // The "0" is a placeholder passed as a key. A key without a translation is shown as its own
    // text, and _ready relies on the same rule when it sets the formatted count.
    skill_gem_count = label(texts, this, "SkillGemCount", "0", Vector2(114, 48));

    // The column is as wide as the frame leaves beside the panel on the right; the two buttons that
    // save first have two lines, their captions wrapping at the font's own size.
    const float x = 92.0f;
    // The column runs from 92 to 222, which leaves 6 points before the panels that start at 228.
    const Vector2 one_line(130, 18), two_lines(130, 38);
    // y is the top of the next button. One-line buttons step by 24 and a two-line one by 44,
    // giving 70, 94, 118, 142 and 186; the last ends at 224, inside the frame, which ends at 250.
    float y = 70.0f;
    return_button = button(texts, this, "ReturnButton", "PAUSE_RETURN", Vector2(x, y), one_line);
    y += 24;
    settings_button = button(texts, this, "SettingsButton", "PAUSE_SETTINGS", Vector2(x, y), one_line);
    y += 24;
    glossary_button = button(texts, this, "GlossaryButton", "PAUSE_GLOSSARY", Vector2(x, y), one_line);
    y += 24;
    main_menu_button = button(texts, this, "main_menu_button", "PAUSE_MAIN_MENU", Vector2(x, y), two_lines);
    y += 44;
    quit_button = button(texts, this, "quit_button", "PAUSE_QUIT", Vector2(x, y), two_lines);
    for (AudioButton* b : {main_menu_button, quit_button})
        b->set_autowrap_mode(engine::AutowrapMode::WORD);
    // Stands outside the frame, in the corner of the screen, and shares the return button's
    // handler. On a PC _ready hides it.
    pause_menu_button =
        button(texts, this, "PauseMenuButton", "PAUSE_RETURN", Vector2(440, 4), Vector2(36, 18));

    // The skills of this adventure.
    skill_panel = create_child<engine::Control>("SkillPanel");
    // The skills and the difficulty bonuses take the same corner. fill_skills shows this panel
    // only in an adventure and fill_difficulty shows the other only outside one, so the two don't
    // overlap once _ready has run.
    skill_panel->set_position(Vector2(228, 46));
    skill_panel->set_size(Vector2(144, 190));
    skill_panel->set_mouse_filter(MOUSE_FILTER_IGNORE);
    label(texts, skill_panel, "SkillsTitle", "PAUSE_SKILLS", Vector2(0, 0), Vector2(144, 12));
    skill_holder = skill_panel->add_child(std::make_unique<engine::VBoxContainer>("skill_holder"));
    skill_holder->set_position(Vector2(0, 16));
    skill_holder->set_size(Vector2(144, 170));
    skill_holder->set_mouse_filter(MOUSE_FILTER_IGNORE);
    skill_default_label =
        label(texts, skill_panel, "skill_default_label", "", Vector2(0, 0), Vector2(144, 12));
    skill_default_label->hide();
    skill_panel->hide();

    // What the difficulty adds.
    stats_holder = create_child<engine::Control>("stats_holder");
    stats_holder->set_position(Vector2(228, 46));
    stats_holder->set_size(Vector2(160, 100));
    stats_holder->set_mouse_filter(MOUSE_FILTER_IGNORE);
    label(texts, stats_holder, "StatsTitle", "PAUSE_BONUSES", Vector2(0, 0), Vector2(144, 12));
    // The order is a contract with fill_difficulty, which writes stat_values by index: 0
    // experience up to 5 enemy speed. A row added or moved here has to move there too.
    const char* names[] = {"PAUSE_EXP_BONUS", "PAUSE_COIN_BONUS", "PAUSE_GEM_BONUS",
                           "PAUSE_MOB_BONUS", "PAUSE_BOSS_BONUS", "PAUSE_SPEED_BONUS"};
    for (size_t i = 0; i < stat_values.size(); ++i) {
        // Rows start under the title and step by 14: the first is at 16, the sixth at 86, ending
        // at 98 in a holder 100 tall.
        const float row = 16.0f + float(i) * 14.0f;
        // A caption of two words in es and pt keeps three quarters of the font's size; the value beside.
        label(texts, stats_holder, std::string(names[i]) + "_caption", names[i], Vector2(0, row),
              Vector2(118, 12));
        stat_values[i] = label(texts, stats_holder, std::string(names[i]) + "_value", "+0%",
                               Vector2(120, row), Vector2(40, 12));
    }

    // The confirmations.
    cover = create_child<engine::ColorRect>("Cover");
    cover->set_color(Color(0, 0, 0, 0.55f));
    cover->set_size(Vector2(480, 270));
    cover->hide();
    // Both windows are made now and stay hidden; open_confirmation shows one of them. Each call
    // hands its question label back through the last argument.
    confirm_window = build_confirm(texts, "ConfirmWindow", false, confirm_text);
    adventure_confirm_window = build_confirm(texts, "AdventureConfirmWindow", true, adventure_confirm_text);

    return_button->pressed.connect(this, [this] { _on_return_pressed(); });
    pause_menu_button->pressed.connect(this, [this] { _on_return_pressed(); });
    settings_button->pressed.connect(this, [this] { _on_settings_pressed(); });
    glossary_button->pressed.connect(this, [this] { _on_glossary_pressed(); });
    main_menu_button->pressed.connect(this, [this] { _on_main_menu_pressed(); });
    quit_button->pressed.connect(this, [this] { _on_quit_pressed(); });
}

// Makes one hidden question window and returns it. The Yes and No of both windows run the same two
// handlers, which can't tell the windows apart and go by last_button instead. The question's label
// comes back through `text`, as its wording is set each time the window opens.
engine::Control* PauseMenu::build_confirm(engine::TranslationServer& texts, const char* name,
                                          bool with_header, LocalizedLabel*& text) {
    auto* window = create_child<engine::Control>(name);
    window->set_position(Vector2(150, 90));
    window->set_size(Vector2(180, 90));
    auto* panel = window->create_child<engine::Panel>("Panel");
    panel->set_size(Vector2(180, 90));
    panel->set_mouse_filter(MOUSE_FILTER_IGNORE);
    float y = 12.0f;
    if (with_header) {
        label(texts, window, "Header", "PAUSE_ADVENTURE_HEADER", Vector2(10, 8), Vector2(160, 12))
            ->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
        // The header fills 8 to 20, so the question moves down from 12 to 26; it then ends at 40,
        // clear of the buttons at 62.
        y = 26.0f;
    }
    text = label(texts, window, "Text", "Are you sure?", Vector2(10, y), Vector2(160, 14));
    text->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    AudioButton* yes = button(texts, window, "YesButton", "PAUSE_YES", Vector2(16, 62), Vector2(68, 18));
    AudioButton* no = button(texts, window, "NoButton", "PAUSE_NO", Vector2(96, 62), Vector2(68, 18));
    yes->pressed.connect(this, [this] { _on_yes_pressed(); });
    no->pressed.connect(this, [this] { _on_no_pressed(); });
    window->hide();
    return window;
}

// --- Opening --------------------------------------------------------------------------------------

void PauseMenu::_ready() {
    // The panel's art, from the tree's texture cache.
    if (auto* frame = get_node_as<engine::TextureRect>("Frame"))
        frame->set_texture(baked_texture(*this, "res://assets/ui/settings/pause_panel.png"));
    if (auto* gem = get_node_as<engine::TextureRect>("GemIcon"))
        gem->set_texture(baked_texture(*this, "res://assets/sprites/status/skill_gem.png"));
    GameManager* gm = game_manager_;
    // Without a game manager the menu keeps its art and placeholders, joins no window stack and
    // leaves the tree running.
    if (gm == nullptr) return;
    skill_gem_count->set_key(DataCatalog::num_to_separated_string(double(gm->progress().skill_points)));
    // Paired with the close_window call in _exit_tree, which covers the menu being freed by any
    // route.
    gm->open_window(this);
    if (engine::SceneTree* tree = get_tree()) tree->set_paused(true);
    if (gm->session().system == "PC") pause_menu_button->hide();
    // In an adventure but not in a battle means the route screen, where leaving keeps the
    // adventure. The captions then say that the way out saves first.
    if (gm->run().game_mode == GameManager::ADVENTURE && !gm->battle().in_battle) {
        adventure_mode_in_menu = true;
        main_menu_button->set_key("Save and Return to Menu");
        quit_button->set_key("Save and Quit Game");
    }
    fill_skills();
    fill_difficulty();
}

void PauseMenu::_exit_tree() {
    // Runs after _on_return_pressed and _on_yes_pressed have already closed the window, so
    // close_window has to accept a menu that has left the stack.
    if (GameManager* gm = game_manager_) gm->close_window(this);
}

void PauseMenu::fill_skills() {
    // Adds one line per skill and removes none, so it expects a single call per menu. Without a
    // manager, outside an adventure or with no skills gained, the list is empty and the panel
    // stays hidden.
    const GameManager* gm = game_manager_;
    AdventureManagerInterface* adventure = gm != nullptr ? gm->get_adventure_manager() : nullptr;
    const engine::Dictionary skills =
        gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE && adventure != nullptr
            ? adventure->skill_list()
            : engine::Dictionary();
    if (skills.is_empty()) {
        skill_panel->hide();
        return;
    }
    for (const engine::Variant& name : skills.keys()) {
        const engine::Variant entry = skills.get(name, engine::Variant());
        // An entry of another type is skipped rather than ending the list, so the remaining skills
        // still show.
        if (!entry.is_dictionary()) continue;
        const engine::Dictionary d = entry.as_dictionary();
        auto* line = skill_holder->add_child(
            std::make_unique<LocalizedLabel>(tree_texts(*this, "PauseMenu"), name.as_string()));
        line->set_custom_minimum_size(Vector2(144, 12));
        line->set_mouse_filter(MOUSE_FILTER_IGNORE);
        const engine::Variant amount = d.get("skill_amount", int64_t{0});
        // An amount that isn't a number counts as 0.
        line->amt = amount.is_num() ? amount.as_int() : 0;
        line->set_key(d.get("skill_description", "").as_string());
    }
    skill_panel->show();
}

void PauseMenu::fill_difficulty() {
    const GameManager* gm = game_manager_;
    if (gm == nullptr) return;
    const double mod = gm->run().difficulty_mod;
    // Converting a double that is infinite, not a number or too large to int64_t is undefined in
    // C++, hence the check and the clamp before the cast. 3.7 gives 3, 1e12 gives 1000000000, and
    // a value that isn't finite gives 1.
    const int64_t d = std::isfinite(mod) ? int64_t(std::clamp(std::floor(mod), -1e9, 1e9)) : 1;
    const std::string turbo = gm->run().turbo_mode ? "+50%" : "+0%";
    // Turbo alone sets the experience and coin bonuses; the other four come from the whole-number
    // difficulty.
    stat_values[0]->set_key(turbo);
    stat_values[1]->set_key(turbo);
    stat_values[2]->set_key(percent(BalanceUtils::skill_gems_bonus_percent(d)));
    stat_values[3]->set_key(percent(BalanceUtils::mob_stat_bonus_percent(d)));
    stat_values[4]->set_key(percent(BalanceUtils::boss_stat_bonus_percent(d)));
    stat_values[5]->set_key(percent(BalanceUtils::enemy_speed_bonus_percent(d)));
    stats_holder->set_visible(gm->run().game_mode != GameManager::ADVENTURE);
}

// --- Buttons --------------------------------------------------------------------------------------

void PauseMenu::_on_return_pressed() {
    // The window leaves the stack first, then listeners are told while the menu still exists, as
    // queue_free only marks it for deletion.
    if (GameManager* gm = game_manager_) gm->close_window(this);
    pause_menu_closed.emit();
    queue_free();
}

void PauseMenu::_on_settings_pressed() {
    // The settings window becomes a child of this menu, so it is freed with it, and works with the
    // services handed over here.
    add_child(std::make_unique<SettingsMenu>(settings_services));
}

void PauseMenu::_on_glossary_pressed() {
    if (GameManager* gm = game_manager_) gm->show_glossary();
}

// Besides naming the choice, last_button marks that a question is open: esc_pressed and the Yes
// handler both read it. The text goes to both labels, so it is right whichever window is shown.
void PauseMenu::open_confirmation(const char* which, const char* text) {
    last_button = which;
    confirm_text->set_key(text);
    adventure_confirm_text->set_key(text);
    cover->show();
    (adventure_mode_in_menu ? adventure_confirm_window : confirm_window)->show();
}

void PauseMenu::_on_main_menu_pressed() {
    open_confirmation(MAIN_MENU, "Are you sure?");
}

void PauseMenu::_on_quit_pressed() {
    open_confirmation(QUIT_GAME, "Quit Game?");
}

void PauseMenu::_on_no_pressed() {
    // Hides both windows without asking which was open. Setting last_button back to NONE makes the
    // next Esc close the menu itself.
    cover->hide();
    confirm_window->hide();
    adventure_confirm_window->hide();
    last_button = NONE;
}

void PauseMenu::_on_yes_pressed() {
    // Ignores a Yes with no question pending, including a second press while the menu waits to be
    // freed, because the first one resets last_button below. last_button is a std::string, so this
    // compares the text and not the pointers.
    if (last_button == NONE) return;
    GameManager* gm = game_manager_;
    if (gm == nullptr) return;
    // 1. The adventure: kept from the route screen, given up in its battle.
    if (adventure_mode_in_menu) {
        // Three cases: on the route screen the adventure is saved, in an adventure battle its data
        // is deleted, and in any other mode neither branch runs. This has to precede the signal
        // and the close request, after which the run may be gone.
        if (AdventureManagerInterface* adventure = gm->get_adventure_manager()) adventure->save_adventure();
    } else if (gm->run().game_mode == GameManager::ADVENTURE) {
        if (FileManager* files = gm->get_file_manager()) files->delete_adventure_data();
    }
    // Copied because last_button is cleared before the choice is acted on.
    const std::string choice = last_button;
    last_button = NONE;
    // 4 first: the menu leaves the window stack before anything else opens; the game stays paused.
    gm->close_window(this);
    // Deletion is deferred, so the signal and get_tree() below still work on a live menu.
    queue_free();
    if (choice == MAIN_MENU) {
        return_to_menu.emit();
    } else if (engine::SceneTree* tree = get_tree()) {
        // Quitting asks the tree to close instead of ending the process here.
        tree->notify_close_request();
    }
}

void PauseMenu::esc_pressed() {
    // Esc steps back one level: it first takes back an open question, and only with none open
    // closes the menu.
    if (last_button != NONE) {
        _on_no_pressed();
        return;
    }
    _on_return_pressed();
}

} // namespace game
