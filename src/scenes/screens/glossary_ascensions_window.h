#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "interfaces/scene_groups.h"
#include "resources/char_class.h"

namespace engine {
class Label;
class ScrollContainer;
class VBoxContainer;
} // namespace engine

namespace game {

class CharIcon;
class GameManager;
class GlossaryAscensionsWindow;
class GlossaryInterface;

// One cell of a hero's box: an ascended class's picture and type, dark and disabled until the player
// has made that combination; pressed, it opens the ascended class's page.
class AscendedButton : public engine::Button {
public:
    static constexpr float SIZE = 24.0f;
    // A cell is wide enough for its type word at the font's own size, under the picture.
    static constexpr float WIDTH = 34.0f;
    static constexpr float TYPE_HEIGHT = 16.0f;
    explicit AscendedButton(std::string name = "AscendedButton");
    const char* get_class_name() const override { return "AscendedButton"; }

    std::string hero_type = "None";
    bool filled = false;
    bool unlocked = false;
    engine::Ref<CharClass> ascended_class;
    CharIcon* picture = nullptr;
    engine::Label* type_line = nullptr;

    void show_hero(const engine::Ref<CharClass>& target_resource, bool is_unlocked, GameManager* gm);
};

// A hero's box on the ascension overview: its portrait and name and one cell per partner class,
// filled lazily while the box is on screen.
class GlossaryAscensions : public engine::Control {
public:
    static constexpr float PROBE_HEIGHT = 140.0f;
    static constexpr int CELL_COLUMNS = 8;
    static constexpr float CELL_GAP = 2.0f;
    static constexpr const char* PEASANT = "PEASANT_CLASS_NAME";
    static constexpr const char* PEASANT_RECORD = "resources/heroes/peasant";

    explicit GlossaryAscensions(std::string name = "GlossaryAscensions");
    const char* get_class_name() const override { return "GlossaryAscensions"; }

    engine::Ref<CharClass> hero_resource;
    GlossaryAscensionsWindow* overview = nullptr;
    bool unlocked = false;
    std::string char_name;
    std::vector<engine::Ref<CharClass>> hero_combinations;
    std::vector<AscendedButton*> spawned_buttons;
    int64_t total = 0;
    int64_t current_index = 0;
    bool keep_spawning = false;
    int64_t last_update_frame_ = -1;

    CharIcon* portrait = nullptr;
    engine::Label* title = nullptr;
    engine::Control* cells = nullptr;
    engine::Control* probe = nullptr;

    void show_ascensions();
    void hero_selected(const engine::Ref<CharClass>& target_hero);
    // Whether the probe lies inside the overview's visible scroll area.
    bool probe_on_screen() const;
    // One fixed-rate step of the filling (the overview calls it for every box).
    void fill_step();

protected:
    void _enter_tree() override;

private:
    bool set_up_ = false;
    bool was_on_screen_ = false;
};

// The ascensions category of the glossary: for every hero class a box with a cell for each ascended
// class it forms with another hero class. The boxes are built once per window, two frames after the
// page first shows (a loading cover shows meanwhile); cells fill only on screen, at most one per
// rendered frame in the whole overview, and resume where they stopped when a box comes back.
class GlossaryAscensionsWindow : public engine::Control {
public:
    static constexpr float BOX_TRIGGER_Y = 70.0f;
    explicit GlossaryAscensionsWindow(std::string name = "GlossaryAscensionsWindow");
    const char* get_class_name() const override { return "GlossaryAscensionsWindow"; }

    std::vector<engine::Ref<CharClass>> hero_list;
    std::vector<engine::Ref<CharClass>> hero_combinations;
    bool loaded = false;
    std::vector<GlossaryAscensions*> ascension_boxes;
    engine::Control* loading_cover = nullptr;
    engine::ScrollContainer* scroller = nullptr;
    engine::VBoxContainer* box_list = nullptr;
    GlossaryInterface* glossary = nullptr;
    GameManager* game_manager = nullptr;
    // The rendered frame in which the last cell was filled, for all boxes together.
    int64_t last_fill_frame = -1;
    int64_t cells_filled = 0;

    void display_ascensions();
    void jump_to_hero(const engine::Ref<CharClass>& target_hero);

protected:
    void _process(double delta) override;
    void _physics_process(double delta) override;

private:
    void build_boxes();
    int frames_to_build_ = -1;
};

} // namespace game
