#pragma once

#include <initializer_list>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/scene/animation.h"

namespace engine {
class CanvasItem;
class Control;
} // namespace engine

namespace game {

// The small keyed animations of the in-run interface, built in code: each runs a control's opacity,
// scale or position through the keys given as (time, value), over the last key's time.
namespace ui_anim {

engine::Ref<engine::Animation> opacity(engine::CanvasItem* item,
                                       std::initializer_list<std::pair<double, float>> keys);
engine::Ref<engine::Animation> scale(engine::Control* control,
                                     std::initializer_list<std::pair<double, engine::Vector2>> keys);
engine::Ref<engine::Animation> position(engine::Control* control,
                                        std::initializer_list<std::pair<double, engine::Vector2>> keys);
// Adds an opacity track to an animation that has its length already.
void add_opacity(engine::Animation& anim, engine::CanvasItem* item,
                 std::initializer_list<std::pair<double, float>> keys);
void add_position(engine::Animation& anim, engine::Control* control,
                  std::initializer_list<std::pair<double, engine::Vector2>> keys);

} // namespace ui_anim
} // namespace game
