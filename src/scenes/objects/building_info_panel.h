#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"
#include "resources/adventure_building.h"

namespace engine {
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class DisplayBuilding;
class GameManager;
class LocalizedLabel;

// The details of the selected built slot: picture, name and level, the effect now and at the next
// level, the hero classes it brings, and the upgrade (its coin cost grows five times a level, at most
// the purchase cap) and demolish controls (two presses).
class BuildingInfoPanel : public engine::Control {
public:
    static constexpr float WIDTH = 232.0f;
    static constexpr float HEIGHT = 112.0f;
    static constexpr int64_t DEFAULT_UPGRADE_COST = 750;
    static constexpr double DEMOLISH_CONFIRM_SEC = 2.0;
    static constexpr const char* CASTLE_TAG = "castle";

    // `audio`: the service the upgrade sounds through (none: silent).
    BuildingInfoPanel(GameManager* game_manager, ServiceRef<AudioManagerInterface> audio,
                      engine::TranslationServer& translations, std::string name = "BuildingInfoPanel");
    const char* get_class_name() const override { return "BuildingInfoPanel"; }

    DisplayBuilding* current_building = nullptr;
    engine::Ref<AdventureBuilding> current_resource;
    int64_t upgrade_cost = DEFAULT_UPGRADE_COST;

    void show_building(DisplayBuilding* target_building);
    void _on_upgrade_pressed();
    void _on_demolish_pressed();
    void _on_close_pressed();

    // The coins to raise a building of this build coin cost from level L: cost x 5^L, at most the
    // purchase cap.
    static int64_t upgrade_cost_for(int64_t coin_cost, int64_t level);

    engine::Signal<engine::Ref<AdventureBuilding>> building_demolished;
    engine::Signal<> building_closed;

    engine::TextureRect* picture = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* level_label = nullptr;
    LocalizedLabel* effect_label = nullptr;
    LocalizedLabel* next_effect_label = nullptr;
    LocalizedLabel* cost_label = nullptr;
    LocalizedLabel* demolished_notice = nullptr;
    engine::Control* upgrade_part = nullptr;
    engine::Control* hero_icons = nullptr;
    AudioButton* upgrade_button = nullptr;
    AudioButton* demolish_button = nullptr;
    AudioButton* close_button = nullptr;

private:
    engine::Task demolish_timeout(int64_t token);

    GameManager* game_manager_;
    ServiceRef<AudioManagerInterface> audio_;
    bool demolish_armed_ = false;
    int64_t demolish_token_ = 0;
};

} // namespace game
