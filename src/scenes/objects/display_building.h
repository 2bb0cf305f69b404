#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "resources/adventure_building.h"
#include "scenes/objects/audio_button.h"

namespace engine {
class ColorRect;
class TextureCache;
class TextureRect;
} // namespace engine

namespace game {

class GameManager;
class LocalizedLabel;

// One building slot of the route screen: empty (level 0) or a building at level 1 to 5, shown with its
// picture on grass (a farm on its own ground), a border coloured by its level and a level label. Each
// level adds the building's supply to the party's supply cap, up to 50; a demolish takes back what the
// levels really added.
class DisplayBuilding : public AudioButton {
public:
    static constexpr float WIDTH = 40.0f;
    static constexpr float HEIGHT = 44.0f;
    static constexpr int64_t MAX_LEVEL = 5;
    static constexpr const char* EMPTY_PICTURE = "res://assets/sprites/buildings/empty_slot.png";
    static constexpr const char* GRASS = "res://assets/sprites/buildings/grass.png";
    static constexpr const char* FARM_GROUND = "res://assets/sprites/buildings/farm_ground.png";
    // The border of each level, 0 to 5.
    static const std::array<engine::Color, MAX_LEVEL + 1> LEVEL_BORDERS;

    // textures: where the slot's pictures are loaded.
    DisplayBuilding(GameManager* game_manager, engine::TranslationServer& translations, std::string name,
                    engine::TextureCache* textures);
    const char* get_class_name() const override { return "DisplayBuilding"; }

    engine::Ref<AdventureBuilding> building_resource;
    int64_t building_level = 0;
    // The supply cap the levels of the building standing here added.
    int64_t supply_added = 0;

    // A saved building at its level, without particles; supply_added is what its levels had added.
    void setup(const engine::Ref<AdventureBuilding>& target_resource, int64_t level, int64_t added);
    // Puts the building in at level 1 (its first level's supply included) and bursts particles.
    void build(const engine::Ref<AdventureBuilding>& target_resource);
    // One level up (at most 5), or to target_level; adds one level's supply.
    void upgrade(int64_t target_level = -1, bool emit_particles = true);
    // Empties the slot and takes back the supply its levels added.
    void demolish();
    void deselected();
    // [turn_effect, building_impact x level], or ["", 0] for an empty slot.
    std::pair<std::string, int64_t> get_building_tag() const;

    engine::Signal<DisplayBuilding*> building_button_pressed;

    engine::ColorRect* border = nullptr;
    engine::TextureRect* ground = nullptr;
    engine::TextureRect* building_picture = nullptr;
    engine::ColorRect* selection_mark = nullptr;
    LocalizedLabel* level_label = nullptr;
    int64_t particle_bursts = 0;

protected:
    void _setup_button() override;

private:
    void add_level_supply();
    void show_state();
    void burst();

    GameManager* game_manager_;
    engine::TextureCache* textures_;
};

} // namespace game
