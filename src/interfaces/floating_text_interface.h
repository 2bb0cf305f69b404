#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/vector2.h"
#include "interfaces/scene_groups.h"

namespace game {

// The battle's floating texts (the first node of the group "text_manager"), as pickups and other
// objects below the managers reach them.
class FloatingTextInterface {
public:
    static constexpr const char* GROUP = groups::TEXT_MANAGER;
    // The text kind of a collected coin's value.
    static constexpr int64_t COIN_KIND = 6;

    virtual void spawn_text(std::string_view target_text, int64_t text_type, engine::Vector2 text_location,
                            double speed_scale = 1.0) = 0;

protected:
    ~FloatingTextInterface() = default;
};

} // namespace game
