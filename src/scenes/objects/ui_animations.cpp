/*
 * Builds value tracks that write to a node through a small setter closure, one track per call. The
 * functions that return an animation first take its length from the latest key time, then insert
 * the keys. The add functions only append a track to an animation the caller already holds, so one
 * animation can move and fade together.
 */
#include "scenes/objects/ui_animations.h"

#include <algorithm>

#include "engine/nodes2d/canvas_item.h"
#include "engine/ui/control.h"

namespace game::ui_anim {

namespace {
// Takes the maximum, so the keys need not be sorted for this: times 0.0, 0.3 and 0.2 give 0.3. An
// empty list gives 0.0.
template <class T> double last_time(std::initializer_list<std::pair<double, T>> keys) {
    double t = 0.0;
    for (const auto& k : keys)
        t = std::max(t, k.first);
    return t;
}
} // namespace

void add_opacity(engine::Animation& anim, engine::CanvasItem* item,
                 std::initializer_list<std::pair<double, float>> keys) {
    const int track = anim.add_value_track<float>(
        [item](const float& a) {
            // The colour is read again on every call, so only alpha is replaced and a tint set
            // meanwhile survives.
            engine::Color c = item->get_modulate();
            c.a = a;
            item->set_modulate(c);
        },
        item);
    for (const auto& k : keys)
        anim.value_track_insert_key(track, k.first, k.second);
}

// Leaves the animation's length as it is, so the caller must have chosen one that covers the last
// key.
void add_position(engine::Animation& anim, engine::Control* control,
                  std::initializer_list<std::pair<double, engine::Vector2>> keys) {
    const int track = anim.add_value_track<engine::Vector2>(
        [control](const engine::Vector2& p) { control->set_position(p); }, control);
    for (const auto& k : keys)
        anim.value_track_insert_key(track, k.first, k.second);
}

engine::Ref<engine::Animation> opacity(engine::CanvasItem* item,
                                       std::initializer_list<std::pair<double, float>> keys) {
    auto anim = engine::make_ref<engine::Animation>(last_time(keys));
    add_opacity(*anim, item, keys);
    return anim;
}

engine::Ref<engine::Animation> scale(engine::Control* control,
                                     std::initializer_list<std::pair<double, engine::Vector2>> keys) {
    auto anim = engine::make_ref<engine::Animation>(last_time(keys));
    const int track = anim->add_value_track<engine::Vector2>(
        [control](const engine::Vector2& s) { control->set_scale(s); }, control);
    for (const auto& k : keys)
        anim->value_track_insert_key(track, k.first, k.second);
    return anim;
}

engine::Ref<engine::Animation> position(engine::Control* control,
                                        std::initializer_list<std::pair<double, engine::Vector2>> keys) {
    auto anim = engine::make_ref<engine::Animation>(last_time(keys));
    add_position(*anim, control, keys);
    return anim;
}

} // namespace game::ui_anim
