/*
 * Lays a debug layer over a battle: a row of menu buttons, a panel for spawning heroes, mobs,
 * bosses and items, and a console of debug texts. The constructor builds the nodes; entering the
 * tree switches the game's debug_room flag on and subscribes to the texts, and leaving switches
 * the flag off. A spawn menu button copies one list of records into current_array_target and
 * choosing a row sets current_spawn_target; the picture and the Spawn button both read that pair.
 * The antihero team travels between the director, the game's dev state and the store.
 */
#include "scenes/screens/debug_room_overlay.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/item_manager_interface.h"
#include "resources/connection_faults.h"
#include "resources/hero_gen.h"
#include "resources/strip_frames.h"
#include "resources/tree_servers.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/ascension_figure.h"
#include "services/antihero_store.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::StringName;
using engine::Vector2;

namespace {

// The overlay keeps to the parts of the screen the battle's HUD leaves free: the menus in one row on
// the ground below the field (right of the consumables), the spawn panel in the top right corner
// below the top bar's band (right of the boss bars, above the mobs) and the console on the left under
// the difficulty readout (above the heroes).
constexpr float MENU_X = 70.0f;
constexpr float MENU_Y = 244.0f;
// With the gap, one button takes 68 units, so a row of six starts at 70 and ends at 70 + 5 * 68 +
// 66 = 476, inside the 480 wide root. A wider button or a seventh entry would run off the screen.
constexpr float MENU_WIDTH = 66.0f;
constexpr float MENU_GAP = 2.0f;
constexpr float ROW_HEIGHT = 12.0f;
const Vector2 OVERLAY_AT(342.0f, 28.0f);
// From 342 a width of 136 ends at 478, two units short of the right edge. The controls inside are
// placed by fixed numbers that assume this size, so they have to be moved along with it.
const Vector2 OVERLAY_SIZE(136.0f, 74.0f);
constexpr float CHOICE_HEIGHT = 10.0f;
// Under the difficulty readout, ending above the back row's highest point, where a hero is dropped.
const Vector2 CONSOLE_AT(2.0f, 84.0f);
const Vector2 CONSOLE_SIZE(136.0f, 28.0f);
const Color PANEL_COLOR(0.06f, 0.05f, 0.10f, 0.82f);
const Color LINE_COLOR(0.80f, 0.95f, 0.80f, 1.0f);

// Drops the spaces, so "Spawn Hero" names the node SpawnHero. The entry itself is left alone,
// since it also serves as the button's translation key and as the word its handler compares.
std::string node_name(std::string_view entry) {
    std::string out;
    for (char c : entry)
        if (c != ' ') out += c;
    return out;
}

std::string res_path(const std::string& texture) {
    if (texture.empty() || texture.rfind("res://", 0) == 0) return texture;
    return "res://" + texture;
}

} // namespace

DebugRoomOverlay::DebugRoomOverlay(Collaborators collaborators)
    : engine::CanvasLayer("DebugRoomOverlay"), game_(collaborators.game), director_(collaborators.director),
      items_(collaborators.items), store_(std::move(collaborators.store)) {
    set_layer(LAYER);
    // The nodes are built in the constructor, so the public pointers to the panel, the list and
    // the console are set before the overlay enters any tree.
    build(texts_or_fault(collaborators.translations, "DebugRoomOverlay"));
}

DebugRoomOverlay::~DebugRoomOverlay() = default;

// --- Layout ---------------------------------------------------------------------------------------

void DebugRoomOverlay::build(engine::TranslationServer& texts) {
    root = create_child<engine::Control>("DebugRoom");
    root->set_size(Vector2(480, 270));
    // The root covers the whole screen, so it has to let the mouse through; otherwise it would
    // take the clicks meant for the battle below. The buttons and the spawn panel take their own.
    root->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    engine::Ref<engine::Theme> theme = engine::make_ref<engine::Theme>();
    theme->set_default_font_size(8);
    root->set_theme(theme);

    // Spawn and action entries share one row, and the index is the place in that row. The lambda
    // refers to texts by reference, which is fine because it is called during build() and not
    // kept.
    auto add_menu = [this, &texts](std::string_view entry, size_t index) {
        auto* button = root->add_child(std::make_unique<AudioButton>(texts, node_name(entry)));
        button->set_key(std::string(entry));
        button->set_position(Vector2(MENU_X + static_cast<float>(index) * (MENU_WIDTH + MENU_GAP), MENU_Y));
        button->set_size(Vector2(MENU_WIDTH, ROW_HEIGHT));
        return button;
    };
    for (size_t i = 0; i < SPAWN_ENTRIES.size(); ++i) {
        const std::string_view entry = SPAWN_ENTRIES[i];
        AudioButton* button = add_menu(entry, i);
        // The callback keeps the view and not a copy of the text, so the entries must point at
        // characters that live as long as the button, as string literals do.
        button->pressed.connect(this, [this, entry] { spawn_button_pressed(entry); });
        spawn_menu.push_back(button);
    }
    for (size_t i = 0; i < ACTION_ENTRIES.size(); ++i) {
        const std::string_view entry = ACTION_ENTRIES[i];
        // The count goes on after the spawn entries. With four of them, the first action button
        // stands at 70 + 4 * 68 = 342.
        AudioButton* button = add_menu(entry, SPAWN_ENTRIES.size() + i);
        button->pressed.connect(this, [this, entry] { action_button_pressed(entry); });
        action_menu.push_back(button);
    }

    // The spawn panel: choice list and picture, then the level field, spawn and close.
    spawn_panel = root->create_child<engine::Control>("SpawnPanel");
    spawn_panel->set_position(OVERLAY_AT);
    spawn_panel->set_size(OVERLAY_SIZE);
    // Clicks between the panel's controls stop here, so they do not reach the field behind. The
    // coloured back ignores the mouse and leaves that to the panel.
    spawn_panel->set_mouse_filter(engine::Control::MOUSE_FILTER_STOP);
    auto* back = spawn_panel->create_child<engine::ColorRect>("Back");
    back->set_color(PANEL_COLOR);
    back->set_size(OVERLAY_SIZE);
    back->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    spawn_target_select = spawn_panel->create_child<engine::ScrollContainer>("SpawnTargetSelect");
    spawn_target_select->set_position(Vector2(2.0f, 2.0f));
    spawn_target_select->set_size(Vector2(94.0f, 54.0f));
    spawn_target_select->set_horizontal_scroll_mode(engine::ScrollContainer::SCROLL_MODE_DISABLED);
    choices = spawn_target_select->create_child<engine::VBoxContainer>("Choices");
    choices->set_custom_minimum_size(Vector2(86.0f, 0.0f));
    choices->add_theme_constant_override("separation", 1);
    class_picture = spawn_panel->create_child<engine::AnimatedSprite2D>("ClassPicture");
    class_picture->set_position(Vector2(116.0f, 22.0f));
    item_picture = spawn_panel->create_child<engine::TextureRect>("ItemPicture");
    // This square of 32 has its middle at (116, 22), the point given to the class sprite above.
    // Move both together to keep items and characters in the same spot.
    item_picture->set_position(Vector2(100.0f, 6.0f));
    item_picture->set_size(Vector2(32.0f, 32.0f));
    item_picture->set_stretch_mode(engine::TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
    item_picture->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    level_edit = spawn_panel->create_child<engine::LineEdit>("LevelEdit");
    level_edit->set_position(Vector2(2.0f, 60.0f));
    level_edit->set_size(Vector2(42.0f, ROW_HEIGHT));
    level_edit->set_placeholder("Level");
    level_edit->set_max_length(LEVEL_FIELD_LENGTH);
    spawn_button = spawn_panel->add_child(std::make_unique<AudioButton>(texts, "SpawnButton"));
    spawn_button->set_key("Spawn");
    // The level field, this button and Close are each 42 wide with gaps of 3: they start at 2, 47
    // and 92, and the last ends at 134 of the panel's 136.
    spawn_button->set_position(Vector2(47.0f, 60.0f));
    spawn_button->set_size(Vector2(42.0f, ROW_HEIGHT));
    spawn_button->pressed.connect(this, [this] { _on_spawn_target_button_pressed(); });
    close_button = spawn_panel->add_child(std::make_unique<AudioButton>(texts, "CloseButton"));
    close_button->set_key("Close");
    close_button->set_position(Vector2(92.0f, 60.0f));
    close_button->set_size(Vector2(42.0f, ROW_HEIGHT));
    close_button->pressed.connect(this, [this] { _on_close_button_pressed(); });
    spawn_panel->hide();

    // The console.
    auto* console_back = root->create_child<engine::ColorRect>("ConsoleBack");
    console_back->set_color(PANEL_COLOR);
    console_back->set_position(CONSOLE_AT);
    console_back->set_size(CONSOLE_SIZE);
    console_back->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    console = root->create_child<engine::ScrollContainer>("Console");
    console->set_position(CONSOLE_AT + Vector2(2.0f, 1.0f));
    console->set_size(CONSOLE_SIZE - Vector2(3.0f, 2.0f));
    console->set_horizontal_scroll_mode(engine::ScrollContainer::SCROLL_MODE_DISABLED);
    console_lines = console->create_child<engine::VBoxContainer>("Lines");
    // The lines wrap at words and need a width to wrap to: 136 - 12 = 124, which fits the 133 wide
    // console. Sideways scrolling is off, so text wider than the view could not be reached.
    console_lines->set_custom_minimum_size(Vector2(CONSOLE_SIZE.x - 12.0f, 0.0f));
    console_lines->add_theme_constant_override("separation", 1);
    // Never shown: new_debug_text() copies the wrapping mode from it. The colour and the mouse
    // filter are set again on each new line there, so changing those two here alone does not
    // change the console.
    line_template = root->create_child<engine::Label>("LineTemplate");
    line_template->set_autowrap_mode(engine::AutowrapMode::WORD);
    line_template->add_theme_color_override("font_color", LINE_COLOR);
    line_template->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    line_template->hide();
}

// --- Lifetime -------------------------------------------------------------------------------------

void DebugRoomOverlay::_enter_tree() {
    engine::CanvasLayer::_enter_tree();
    GameManager* gm = game_.get();
    // Without a game state the flag is not set and no debug texts arrive, but the nodes stay. A
    // missing director or item manager below is just reported, and the handlers test for them
    // again before use.
    if (gm == nullptr) {
        engine::push_error("The debug room has no game state");
        return;
    }
    gm->dev().debug_room = true;
    gm->debug_emit.connect(this, [this](const std::string& text) { new_debug_text(text); });
    if (!director_.is_valid()) engine::push_error("The debug room has no battle director");
    if (items_ == nullptr) engine::push_error("The debug room has no item manager");
}

void DebugRoomOverlay::_exit_tree() {
    // The room's rules end with its battle: a later battle's lost party ends that battle again.
    if (GameManager* gm = game_.get()) gm->dev().debug_room = false;
    engine::CanvasLayer::_exit_tree();
}

// --- Menus ----------------------------------------------------------------------------------------

void DebugRoomOverlay::spawn_button_pressed(std::string_view entry) {
    // Copies the references, not the records, into one list of a common base type, which is why
    // the later steps cast to find out what a record is. The lambda is generic because the source
    // lists differ in type.
    auto offer = [this](const auto& records) { current_array_target.assign(records.begin(), records.end()); };
    // Entries are matched by their untranslated text, so rewording one in the table without doing
    // the same here makes its button do nothing.
    if (entry == "Spawn Hero") {
        mob = false;
        boss = false;
        offer(possible_heroes);
    } else if (entry == "Spawn Mob") {
        mob = true;
        boss = false;
        offer(possible_enemies);
    } else if (entry == "Spawn Boss") {
        // The mob flag keeps its old value, which does no harm because the spawn handler asks for
        // boss first. A hero or a mob chosen later clears boss again.
        boss = true;
        offer(possible_bosses);
    } else if (entry == "Add Item") {
        // Neither flag is touched, since an item is recognised by its type and handled before the
        // flags are looked at.
        offer(possible_items);
    } else {
        return;
    }
    setup_select_button();
}

void DebugRoomOverlay::action_button_pressed(std::string_view entry) {
    if (entry == "Save Antiheroes") {
        save_antiheroes();
    } else if (entry == "Load Antiheroes") {
        load_antiheroes();
    }
}

// Rebuilds the rows from current_array_target so that row i stands for record i. The other methods
// rely on this match when they turn a row number into a record.
void DebugRoomOverlay::setup_select_button() {
    // The old names go at once, so the list holds only the new ones from here on.
    for (engine::Node* child : choices->get_children())
        choices->remove_child(child).reset();
    for (size_t i = 0; i < current_array_target.size(); ++i) {
        const engine::RefCounted* record = current_array_target[i].get();
        // A record of neither type leaves the name empty but still gets its row; leaving the row
        // out would shift every later row away from its record.
        std::string name;
        if (const auto* cls = dynamic_cast<const CharClass*>(record)) name = cls->char_name;
        if (const auto* item = dynamic_cast<const ItemResource*>(record)) name = item->item_name;
        auto* choice = choices->create_child<engine::Button>("Choice" + std::to_string(i));
        choice->set_text(tree_texts(*this, "the debug room").translate(name));
        choice->set_toggle_mode(true);
        choice->set_custom_minimum_size(Vector2(86.0f, CHOICE_HEIGHT));
        choice->set_text_alignment(engine::HorizontalAlignment::LEFT);
        // The index is captured by value, as the loop variable is gone by the time a row is
        // pressed.
        const auto index = static_cast<int64_t>(i);
        choice->pressed.connect(this, [this, index] { _on_spawn_target_select_item_selected(index); });
    }
    spawn_target_select->set_v_scroll(0.0f);
    // The first row is chosen each time, so a choice made in another list is not carried over.
    // With an empty list the index is still 0, and the range tests in show_picture() and in the
    // spawn handler catch that.
    _on_spawn_target_select_item_selected(0);
    spawn_panel->show();
}

void DebugRoomOverlay::_on_spawn_target_select_item_selected(int64_t index) {
    // Makes the toggle buttons act as a group with one choice: pressing row 2 of 4 sets it and
    // releases 0, 1 and 3. A press on the row already chosen would switch it off, and the loop
    // sets it again. The state is changed without a signal, so no handler runs because of it.
    current_spawn_target = index;
    const std::vector<engine::Node*> rows = choices->get_children();
    for (size_t i = 0; i < rows.size(); ++i)
        if (auto* row = dynamic_cast<engine::Button*>(rows[i]))
            row->set_pressed_no_signal(static_cast<int64_t>(i) == index);
    show_picture();
}

void DebugRoomOverlay::show_picture() {
    // Both pictures are hidden first, so an index out of range or a texture that cannot be found
    // leaves the place empty and does not keep the picture of the previous choice.
    class_picture->hide();
    item_picture->hide();
    if (current_spawn_target < 0 || current_spawn_target >= static_cast<int64_t>(current_array_target.size()))
        return;
    const engine::RefCounted* record = current_array_target[static_cast<size_t>(current_spawn_target)].get();
    if (const auto* cls = dynamic_cast<const CharClass*>(record)) {
        if (engine::Ref<engine::Texture> strip =
                AscensionFigure::texture_of(*this, engine::Variant(cls->art.char_texture))) {
            // The class art is one horizontal strip, which has to be cut into frames before the
            // sprite can play it. An item has a single picture and goes to the plain rectangle
            // instead.
            class_picture->set_sprite_frames(StripFrames::create_frames_from_horizontal_strip(strip));
            class_picture->play(StringName("default"));
            class_picture->show();
        }
    } else if (const auto* item = dynamic_cast<const ItemResource*>(record)) {
        item_picture->set_texture(baked_texture(*this, res_path(item->item_texture)));
        item_picture->show();
    }
}

// Reads the leading whole number after any blanks and stops at the first other character, so
// "12abc" gives 12 and "1.5" gives 1. Empty text, letters or "-5" yield no digits and end at
// MIN_LEVEL.
double DebugRoomOverlay::level_from_text(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    double level = 0.0;
    // The cap is applied after every digit and not once at the end, so a long row of digits stays
    // at MAX_LEVEL and the value cannot grow without limit.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        level = std::min(level * 10.0 + (text[i] - '0'), HeroGen::MAX_LEVEL);
    return std::max(level, MIN_LEVEL);
}

void DebugRoomOverlay::_on_spawn_target_button_pressed() {
    if (current_spawn_target < 0 || current_spawn_target >= static_cast<int64_t>(current_array_target.size()))
        return;
    const engine::Ref<engine::RefCounted>& record =
        current_array_target[static_cast<size_t>(current_spawn_target)];
    // Items are settled first and return early, so the level field and the hero, mob and boss
    // flags play no part for them. The icons are refreshed after the record is added, so that the
    // new item is among them.
    if (auto* item = dynamic_cast<ItemResource*>(record.get())) {
        if (items_ == nullptr) return;
        items_->add_item_record(engine::Ref<ItemResource>(item));
        items_->add_icons();
        return;
    }
    auto* cls_raw = dynamic_cast<CharClass*>(record.get());
    CharacterManager* director = director_.get();
    if (cls_raw == nullptr || director == nullptr) return;
    const engine::Ref<CharClass> cls(cls_raw);
    std::string text = level_edit->get_text();
    // Removes blanks everywhere, so "1 2" counts as 12 and a field of nothing but spaces counts as
    // empty, which matters for mobs below.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; }),
               text.end());
    const double level = level_from_text(text);
    if (boss) {
        director->spawn_boss(cls, false, level);
    } else if (mob) {
        // An empty field leaves the mob's level to the director by not passing one. A boss or a
        // hero has no such case and gets MIN_LEVEL, the result of reading an empty text.
        if (text.empty()) {
            director->spawn_mob(cls);
        } else {
            director->spawn_mob(cls, false, level);
        }
    } else if (GameManager* gm = game_.get()) {
        const engine::Dictionary hero = gm->heroes().create_hero(level, false, cls);
        // A hero is first created as a dictionary by the game state and then spawned from it; an
        // empty dictionary means none was made and nothing is spawned.
        if (!hero.is_empty()) director->spawn_hero_from_dict(hero, true, false);
    } else {
        // Reached only for a hero, because bosses and mobs are spawned by the director without the
        // game state.
        ConnectionFaults::missing("game state", "debug room's hero spawn");
    }
}

void DebugRoomOverlay::_on_close_button_pressed() {
    spawn_panel->hide();
}

// --- The antihero team ----------------------------------------------------------------------------

void DebugRoomOverlay::save_antiheroes() {
    GameManager* gm = game_.get();
    CharacterManager* director = director_.get();
    // All three partners are checked before anything is written, so a missing one leaves both the
    // dev state and the store as they were.
    if (gm == nullptr || director == nullptr || store_ == nullptr) return;
    gm->dev().antihero_array = director->save_hero_array();
    engine::Dictionary record;
    // The arrays are copied in depth, so the record shares no nested data with the running game
    // and later changes to the party do not reach into it.
    record.set(StringName("heroes"), gm->run().party_array.duplicate(true));
    record.set(StringName("antiheroes"), gm->dev().antihero_array.duplicate(true));
    store_->save(record);
}

void DebugRoomOverlay::load_antiheroes() {
    GameManager* gm = game_.get();
    CharacterManager* director = director_.get();
    if (gm == nullptr || director == nullptr || store_ == nullptr) return;
    const engine::Dictionary record = store_->load();
    // An empty record means there is nothing to load, and the antiheroes already in the dev state
    // are kept.
    if (record.is_empty()) return;
    // The array has to be in the dev state before the spawn call, which is given no team of its
    // own. The record's "heroes" entry is not read back, so the player's party stays as it is.
    gm->dev().antihero_array = record.get(StringName("antiheroes"), engine::Array()).as_array();
    director->spawn_antihero_team();
}

// --- Console --------------------------------------------------------------------------------------

void DebugRoomOverlay::new_debug_text(const std::string& debug_string) {
    // The name takes the current number of lines, giving Line0, Line1 and so on. That stays unique
    // because no line is removed here; trimming the console would need another way to number them.
    auto* line =
        console_lines->create_child<engine::Label>("Line" + std::to_string(console_lines->get_child_count()));
    line->set_text(debug_string);
    line->set_autowrap_mode(line_template->get_autowrap_mode());
    line->add_theme_color_override("font_color", LINE_COLOR);
    line->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // The scrolling runs as a task because it has to wait for the layout. Several texts in one
    // frame start several tasks, which all end at the same place.
    start_task(scroll_console_to_end());
}

engine::Task DebugRoomOverlay::scroll_console_to_end() {
    // The new line is measured and the column sorted over the next frames.
    co_await engine::next_frame();
    co_await engine::next_frame();
    // The limit is read after both waits, since before them it would still describe the column
    // without the new line and the view would stop short of the end.
    console->set_v_scroll(console->get_v_scroll_max());
}

} // namespace game
