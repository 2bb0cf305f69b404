#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/popout_window_interface.h"
#include "resources/adventure_building.h"

namespace engine {
class TranslationServer;
class Tween;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;

// The card that pops out beside a building: its name, picture and effect, the hero classes it brings
// to the tavern and, when asked, what it costs. It opens from its point with a clip that widens, and
// keeps inside the view with padding. On touch devices it carries the construct control.
class BuildingPopout : public engine::Control, public PopoutWindowInterface {
public:
    static constexpr float WIDTH = 132.0f;
    static constexpr float PADDING_FROM_SCREEN = 8.0f;
    static constexpr float ARROW_GAP_FROM_BUILDING = 6.0f;
    static constexpr double OPEN_SEC = 0.25;
    static constexpr double DESTROY_CONFIRM_SEC = 2.0;

    explicit BuildingPopout(std::string name = "BuildingPopout");
    const char* get_class_name() const override { return "BuildingPopout"; }

    engine::Ref<AdventureBuilding> building_resource;
    engine::Vector2 target_global;
    bool show_cost = false;
    bool built = false;
    bool can_destroy = false;
    bool use_padding = true;
    // The highest the card may open (below a screen's top bars).
    float top_margin = PADDING_FROM_SCREEN;
    // The screen's system ("PC" or "Mobile"): touch controls show on every other.
    std::string system = "PC";
    float min_y = 9.0f;
    float max_y = 9.0f;
    float arrow_y = 0.0f;

    engine::Signal<> construct;
    engine::Signal<> destroy_building;

    void go_away() override;
    void _on_remove_pressed();

    // Where the card stands for a target, a card size and a view size (padding rules).
    static engine::Vector2 placed_at(engine::Vector2 target, engine::Vector2 card, engine::Vector2 view,
                                     bool padding, float top = PADDING_FROM_SCREEN);

    engine::Control* content = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* description_label = nullptr;
    engine::Control* cost_lines = nullptr;
    AudioButton* construct_button = nullptr;
    AudioButton* remove_button = nullptr;
    AudioButton* close_button = nullptr;
    engine::Control* arrow = nullptr;

protected:
    void _enter_tree() override;

private:
    void fill(engine::TranslationServer& texts);
    // Places what stands below the description under it, and sizes the card to hold everything.
    void settle_layout();
    engine::Task open();
    engine::Task remove_timeout(int64_t token);

    engine::Control* below_ = nullptr;
    bool settling_ = false;
    bool opened_ = false;
    float content_height_ = 0.0f;
    bool filled_ = false;
    bool going_ = false;
    int64_t remove_token_ = 0;
    bool remove_armed_ = false;
    engine::Ref<engine::Tween> tween_;
};

} // namespace game
