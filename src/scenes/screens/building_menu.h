#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"

namespace engine {
class ColorRect;
class Panel;
class TranslationServer;
class Tween;
class VBoxContainer;
} // namespace engine

namespace game {

class AudioButton;
class BuildingNode;
class CostLine;
class LocalizedLabel;
class StrategyMapInterface;

// The HUD's building window of the strategy map: the building's name, its three upgrades, a
// description, the chosen upgrade's costs with its purchase button, and a close button, over a
// dimming backdrop. A purchase pays the costs the window shows; an upgrade the player cannot pay stays
// unbought, and the window says so.
class BuildingMenu : public engine::Control {
public:
    static constexpr double FADE_SECONDS = 0.3;
    static constexpr float BACKDROP_ALPHA = 0.8f;

    explicit BuildingMenu(engine::TranslationServer& translations, std::string name = "BuildingMenu");
    ~BuildingMenu() override;
    const char* get_class_name() const override { return "BuildingMenu"; }

    void show_building(BuildingNode* building, StrategyMapInterface* map);
    void select_upgrade(int64_t slot);
    void purchase_upgrade();
    // Hides the window and fades the backdrop out; the map's building_exited runs.
    void close();
    // The close button was pressed (the HUD unpauses the game and closes the window).
    engine::Signal<> close_pressed;

    BuildingNode* building() const;
    StrategyMapInterface* map() const { return map_; }
    int64_t chosen_upgrade() const { return chosen_; }
    bool is_open() const;

    // --- Parts (tests) --------------------------------------------------------------------------
    engine::ColorRect* backdrop() const { return backdrop_; }
    engine::Panel* window() const { return window_; }
    LocalizedLabel* title() const { return title_; }
    AudioButton* upgrade_button(int64_t slot) const { return upgrade_buttons_[size_t(slot)]; }
    LocalizedLabel* heading() const { return heading_; }
    LocalizedLabel* description() const { return description_; }
    engine::Control* upgrade_box() const { return upgrade_box_; }
    std::vector<CostLine*> cost_lines() const;
    AudioButton* purchase_button() const { return purchase_; }
    LocalizedLabel* cant_afford() const { return cant_afford_; }
    AudioButton* close_button() const { return close_; }

private:
    void fade_backdrop(float to);

    engine::WeakRef<BuildingNode> building_;
    StrategyMapInterface* map_ = nullptr;
    int64_t chosen_ = -1;
    engine::ColorRect* backdrop_ = nullptr;
    engine::Panel* window_ = nullptr;
    LocalizedLabel* title_ = nullptr;
    std::array<AudioButton*, 3> upgrade_buttons_{};
    LocalizedLabel* heading_ = nullptr;
    LocalizedLabel* description_ = nullptr;
    engine::Control* upgrade_box_ = nullptr;
    engine::VBoxContainer* cost_list_ = nullptr;
    AudioButton* purchase_ = nullptr;
    LocalizedLabel* cant_afford_ = nullptr;
    AudioButton* close_ = nullptr;
    engine::Ref<engine::Tween> fade_;
};

} // namespace game
