#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"

namespace engine {
class ColorRect;
class TextureRect;
class Tween;
} // namespace engine

namespace game {

// One place on the route picture: a terrain look (0 to 6) with its icon (0 or 1) or the villain
// figure (2), and a highlight that glows while the place is the step to play.
class RouteLocation : public engine::Control {
public:
    static constexpr int64_t LOOKS = 7;
    static constexpr float SIZE = 24.0f;
    enum LocationType : int64_t { FIRST_ICON = 0, SECOND_ICON = 1, VILLAIN = 2 };

    RouteLocation(int64_t look, int64_t location_type, std::string name = "RouteLocation");
    const char* get_class_name() const override { return "RouteLocation"; }

    int64_t set_type = 0;
    int64_t location_type = FIRST_ICON;
    bool active = false;

    void set_active();
    void set_inactive();

    engine::ColorRect* highlight = nullptr;
    engine::TextureRect* ground = nullptr;
    engine::TextureRect* icon = nullptr;

protected:
    // The look's and the icon's art come from the tree's texture cache.
    void _enter_tree() override;

private:
    void fade_highlight(float to);
    engine::Ref<engine::Tween> tween_;
};

// The route picture: a tall map with one place per option step (0 to 8) and the final boss's place,
// joined by route segments named by their step number. The route screen scrolls it upward as the
// route advances.
class RouteMap : public engine::Control {
public:
    static constexpr float WIDTH = 480.0f;
    static constexpr float HEIGHT = 512.0f;
    static constexpr int64_t STEPS = 9;
    static constexpr float PASSED_OPACITY = 0.3f;
    static constexpr double PASS_FADE_SEC = 2.5;
    static constexpr double LOOP_FADE_SEC = 0.5;
    static constexpr const char* PICTURE = "res://assets/backgrounds/route/route_map.png";

    explicit RouteMap(std::string name = "RouteMap");
    const char* get_class_name() const override { return "RouteMap"; }

    std::vector<RouteLocation*> locations;
    std::vector<engine::Control*> arrows;

    // Lights the step's place and fades the route behind it; a step beyond the last place changes
    // nothing.
    void active_location(int64_t target);
    // Lights the route again from its start, one piece after another over `time` seconds.
    void loop(double time = 4.0);

protected:
    // The picture comes from the tree's texture cache.
    void _enter_tree() override;

private:
    engine::Task loop_pieces(double time);
    void fade(engine::CanvasItem* item, float to, double seconds);
    engine::TextureRect* picture_ = nullptr;
};

} // namespace game
