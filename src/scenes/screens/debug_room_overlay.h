#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/task.h"
#include "resources/char_class.h"
#include "resources/item_resource.h"

namespace engine {
class AnimatedSprite2D;
class Button;
class Control;
class Label;
class LineEdit;
class ScrollContainer;
class TextureRect;
class TranslationServer;
class VBoxContainer;
} // namespace engine

namespace game {

class AntiheroStore;
class AudioButton;
class CharacterManager;
class GameManager;
class ItemManagerInterface;

// The debug room's overlay, over the battle on map -1: a spawn menu and a spawn panel that put
// heroes, mobs, bosses and items on the field by hand, an action menu that saves and loads an
// antihero team (heroes that fight on the mobs' side) through the developer store, and a console of
// the developer lines of GameManager's debug_emit. It keeps to the parts of the screen the battle's
// HUD leaves free, so the battle stays in view and playable.
class DebugRoomOverlay : public engine::CanvasLayer {
public:
    // Under the HUD's layer, so the windows the HUD opens (character sheet, pause menu, tavern) lie
    // over the overlay; the two share no place on the screen.
    static constexpr int LAYER = 9;
    // The lowest level a class is spawned at from the level field.
    static constexpr double MIN_LEVEL = 3.0;
    static constexpr int LEVEL_FIELD_LENGTH = 4;
    static constexpr std::array<std::string_view, 4> SPAWN_ENTRIES{"Spawn Hero", "Spawn Mob", "Spawn Boss",
                                                                   "Add Item"};
    static constexpr std::array<std::string_view, 2> ACTION_ENTRIES{"Save Antiheroes", "Load Antiheroes"};

    // Who the overlay works with (none is owned): the game state, the battle's director and item
    // manager, and the developer store.
    struct Collaborators {
        GameManager* game = nullptr;
        CharacterManager* director = nullptr;
        ItemManagerInterface* items = nullptr;
        std::shared_ptr<AntiheroStore> store;
        // The game's texts, which the overlay's buttons translate through (not owned).
        engine::TranslationServer* translations = nullptr;
    };
    explicit DebugRoomOverlay(Collaborators collaborators);
    ~DebugRoomOverlay() override;
    const char* get_class_name() const override { return "DebugRoomOverlay"; }

    // --- Configured: the records the spawn panel offers --------------------------------------------
    std::vector<engine::Ref<CharClass>> possible_heroes;
    std::vector<engine::Ref<CharClass>> possible_enemies;
    std::vector<engine::Ref<CharClass>> possible_bosses;
    std::vector<engine::Ref<ItemResource>> possible_items;

    // --- State --------------------------------------------------------------------------------------
    // The list the panel offers (class or item records) and the chosen one's index.
    std::vector<engine::Ref<engine::RefCounted>> current_array_target;
    int64_t current_spawn_target = 0;
    bool mob = false;
    bool boss = false;

    // --- Menus and panel ----------------------------------------------------------------------------
    void spawn_button_pressed(std::string_view entry);
    void action_button_pressed(std::string_view entry);
    // Fills the choice list with the offered records' names, chooses the first and shows the panel.
    void setup_select_button();
    void _on_spawn_target_select_item_selected(int64_t index);
    void _on_spawn_target_button_pressed();
    void _on_close_button_pressed();
    void save_antiheroes();
    void load_antiheroes();
    // The console: a new line at the bottom, and the column scrolled to it once laid out.
    void new_debug_text(const std::string& debug_string);

    // The level a class is spawned at from the field's text: its whole number (leading digits; none
    // counts as 0), at least MIN_LEVEL.
    static double level_from_text(std::string_view text);

    // --- Layout parts -------------------------------------------------------------------------------
    engine::Control* root = nullptr;
    std::vector<AudioButton*> spawn_menu;
    std::vector<AudioButton*> action_menu;
    engine::Control* spawn_panel = nullptr;
    engine::AnimatedSprite2D* class_picture = nullptr;
    engine::TextureRect* item_picture = nullptr;
    engine::ScrollContainer* spawn_target_select = nullptr;
    engine::VBoxContainer* choices = nullptr;
    engine::LineEdit* level_edit = nullptr;
    AudioButton* spawn_button = nullptr;
    AudioButton* close_button = nullptr;
    engine::ScrollContainer* console = nullptr;
    engine::VBoxContainer* console_lines = nullptr;
    engine::Label* line_template = nullptr;

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void build(engine::TranslationServer& texts);
    void show_picture();
    engine::Task scroll_console_to_end();

    engine::WeakRef<GameManager> game_;
    engine::WeakRef<CharacterManager> director_;
    ItemManagerInterface* items_ = nullptr;
    std::shared_ptr<AntiheroStore> store_;
};

} // namespace game
