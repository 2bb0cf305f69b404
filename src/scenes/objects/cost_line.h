#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/control.h"

namespace engine {
class Label;
class TextureCache;
class TextureRect;
} // namespace engine

namespace game {

// One cost of a strategy-map upgrade: the resource's icon and the amount.
class CostLine : public engine::Control {
public:
    static constexpr float HEIGHT = 10.0f;

    // textures: where the resources' icons are loaded.
    CostLine(std::string name, engine::TextureCache* textures);
    const char* get_class_name() const override { return "CostLine"; }

    std::string cost_type = "coins";
    int64_t cost_amount = 100;

    // Shows the cost; "coins", "wood" and "ore" set their icon, any other type keeps the icon shown.
    void set_cost(std::string_view new_type, int64_t new_amount);
    engine::TextureRect* icon() const { return icon_; }
    engine::Label* amount_label() const { return amount_; }

private:
    engine::TextureRect* icon_ = nullptr;
    engine::Label* amount_ = nullptr;
    engine::TextureCache* textures_;
};

} // namespace game
