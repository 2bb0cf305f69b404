#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/nodes2d/node2d.h"
#include "resources/building.h"

namespace engine {
class AnimationPlayer;
class Button;
class CPUParticles2D;
class InputEvent;
class Label;
class Sprite2D;
class Timer;
} // namespace engine

namespace game {

class GameManager;

// A building site of the strategy map, shown as its record's picture with an owner ring. A building the
// player holds can be clicked to open the building window, which previews and buys its three upgrades,
// and towns, taverns, mines and lumberyards the player holds pay resources on every resource tick.
// An upgrade costs what its cost line shows: it is bought only when the game state can pay all of it.
class BuildingNode : public engine::Node2D {
public:
    static constexpr int64_t OWNER_NOBODY = -1;
    static constexpr int64_t OWNER_PLAYER = 1;
    static constexpr int64_t OWNER_ENEMY = 2;
    static constexpr float SIZE = 16.0f;
    static constexpr double TEXT_RISE = 12.0;
    static constexpr double TEXT_SECONDS = 1.0;
    static constexpr double HOVER_BLEND = 0.05;

    explicit BuildingNode(std::string name = "Building");
    ~BuildingNode() override;
    const char* get_class_name() const override { return "BuildingNode"; }

    // --- Settings, set by the screen before the building enters the world -------------------------
    engine::Ref<Building> building_resource;
    int64_t building_type = 0;
    // The game state the building pays into and buys from (not owned).
    GameManager* game_manager = nullptr;

    // --- State ----------------------------------------------------------------------------------
    int64_t current_owner = OWNER_NOBODY;
    int64_t resource_value = 1;
    std::string resource_name = "None";
    std::array<bool, 3> upgrades{false, false, false};
    double refresh_timer = 60.0;
    engine::Dictionary default_effect, upgrade_one_effect, upgrade_two_effect, upgrade_three_effect;
    engine::Dictionary upgrade_one_cost, upgrade_two_cost, upgrade_three_cost;

    engine::Signal<BuildingNode*> building_clicked;

    // The resource a building type pays ("coins", "ore", "wood" or "None").
    static std::string resource_of(int64_t building_type);
    const engine::Dictionary& upgrade_cost(int64_t slot) const;
    const engine::Dictionary& upgrade_effect(int64_t slot) const;

    void change_owner(int64_t owner);
    void collect_resource();
    void upgrade_building(int64_t slot);
    void preview_upgrade(int64_t slot);
    void zoom_out();
    void animate_text();
    // Whether the game state holds every cost of the upgrade.
    bool can_afford(int64_t slot) const;
    // Pays the upgrade's costs and buys it; false (nothing paid) when it is bought already, out of range
    // or not affordable.
    bool purchase_upgrade(int64_t slot);
    // The button on the building: buys the first upgrade not yet bought, when it can be paid.
    void _on_upgrade_button_pressed();

    // The combined payment of one tick (effects of the default and the bought upgrades).
    engine::Dictionary combined_effects() const;

    // --- Parts (tests, the screen) --------------------------------------------------------------
    engine::Sprite2D* base_sprite() const { return base_; }
    engine::Sprite2D* overlay(int64_t slot) const { return overlays_[size_t(slot)]; }
    engine::Sprite2D* owner_ring() const { return ring_; }
    engine::Sprite2D* resource_icon() const { return icon_; }
    engine::Label* floating_text() const { return text_; }
    engine::Timer* refresh() const { return refresh_; }
    engine::AnimationPlayer* animation_player() const { return anim_; }
    engine::Button* upgrade_button() const { return button_; }
    engine::CPUParticles2D* sparkle() const { return particles_; }
    bool is_hovered() const { return hovered_; }

protected:
    void _ready() override;
    void _input(const engine::InputEvent& event) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    void build_animations();
    bool pointer_inside() const;
    void hide_unbought_overlays_except(int64_t slot);

    engine::Node2D* visual_ = nullptr;
    engine::Sprite2D* base_ = nullptr;
    std::array<engine::Sprite2D*, 3> overlays_{};
    engine::Sprite2D* ring_ = nullptr;
    engine::Sprite2D* icon_ = nullptr;
    engine::Label* text_ = nullptr;
    engine::CPUParticles2D* particles_ = nullptr;
    engine::Timer* refresh_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
    engine::Button* button_ = nullptr;
    bool hovered_ = false;
};

} // namespace game
