#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/render/texture.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"

namespace engine {
class ColorRect;
class TextureRect;
class TranslationServer;
class Tween;
} // namespace engine

namespace game {

class LocalizedLabel;

// One row of the reward screen's loot list: a loot piece and its coin value, an amount of wood or ore
// (named by its size), the free shop refreshes, or a new blueprint. It stays hidden until the list's
// visible part first reaches it; it then falls in by its size and lands with a sound and a shake.
class LootItem : public engine::Control {
public:
    static constexpr float WIDTH = 244.0f;
    static constexpr float HEIGHT = 16.0f;
    static constexpr const char* COIN_ICON = "res://assets/sprites/loot/coin_pile.png";
    static constexpr const char* WOOD_ICON = "res://assets/sprites/loot/wood.png";
    static constexpr const char* ORE_ICON = "res://assets/sprites/loot/ore.png";
    static constexpr const char* REFRESH_ICON = "res://assets/sprites/loot/refresh.png";
    static constexpr const char* REFRESH_NAME = "Shop Refreshes";

    explicit LootItem(engine::TranslationServer& translations, std::string name = "LootItem");
    const char* get_class_name() const override { return "LootItem"; }

    // --- set before the row enters the list
    bool show_background = true;
    std::string item_name;
    double item_value = 0.0;
    bool wood = false;
    bool ore = false;
    bool refreshes = false;
    engine::Ref<engine::Texture> blueprint;
    bool has_fallen = false;
    // Worked out by the row: 0 to 4.
    int64_t item_size = 0;
    // Shakes the screen (the reward screen's add_trauma).
    std::function<void(double)> add_trauma;
    // The landing sound's service (the reward screen's; none: silent).
    ServiceRef<AudioManagerInterface> audio;

    // The name and size an amount of wood or ore takes: the largest threshold the amount reaches
    // (below 5 no name, size 0).
    static void resource_name(double amount, bool is_ore, std::string& name, int64_t& size);
    // The value as shown: whole values as integers, others as decimals.
    static std::string value_text(double value);
    // Plays the landing: sound 0 to 3 by size (3 for size 4) and trauma 0, 0.2, 0.3, 0.4, 0.4.
    void play_impact();
    // Shows the row at once, without its fall.
    void just_show();
    // Starts the fall when the row first meets the visible part of the list (in global coordinates).
    void check_visible(const engine::Rect2& visible);
    // The landing's trauma by size.
    static double impact_trauma(int64_t size);

    engine::ColorRect* background_panel = nullptr;
    engine::TextureRect* icon = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* value_label = nullptr;
    engine::Control* body = nullptr;
    int64_t impacts = 0;

protected:
    void _enter_tree() override;

private:
    void show_row();
    engine::Task reveal_if_visible();

    engine::Ref<engine::Tween> fall_;
    bool shown_ = false;
};

} // namespace game
