#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/ui/control.h"

namespace engine {
class Button;
class HBoxContainer;
class TextureRect;
} // namespace engine

namespace game {

class AudioButton;

// The header above a list of statistics lines: column buttons that sort the list (each named after
// the line field it sorts by), the direction arrow at the sorted column, and a swap button that trades
// the damage columns for the support columns.
class StatsTopBar : public engine::Control {
public:
    const char* get_class_name() const override { return "StatsTopBar"; }
    static constexpr float HEIGHT = 14.0f;

    explicit StatsTopBar(int64_t tab = 0, std::string name = "StatsTopBar");

    int64_t stat_tab = 0;
    engine::Ref<engine::Texture> healing_icon;
    engine::Ref<engine::Texture> damage_texture;
    std::string recent_filter;
    bool is_swapped = false;

    engine::HBoxContainer* filter_holder = nullptr;
    engine::Control* damage_filters = nullptr;
    engine::Control* support_filters = nullptr;
    engine::Button* swap_button = nullptr;
    engine::TextureRect* arrow = nullptr;

    void set_filter_state(const std::string& target_filter, bool show_direction, bool ascending);
    bool arrow_visible() const;
    // Presses the swap button as the player does.
    void set_swapped(bool on);
    // The column button of that name, or null.
    AudioButton* column_button(const std::string& field) const;

    engine::Signal<std::string, int64_t> filter_pressed;
    engine::Signal<bool, int64_t> swapped_categories;

protected:
    void _enter_tree() override;

private:
    void build();
    void _on_swap_toggled(bool on);
    bool connected_ = false;
};

} // namespace game
