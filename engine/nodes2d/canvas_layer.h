#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"
#include "engine/scene/node.h"

namespace engine {

// A separate canvas drawn above (or below) the default one: every CanvasItem below it belongs to it.
// Layers are drawn in order of their layer number (the default canvas is layer 0; HUDs use small
// positive numbers, overlays OVERLAY_LAYER). A layer has its own transform (offset, rotation, scale)
// from its canvas to the screen; the active Camera2D moves only the default canvas, unless the layer
// follows the viewport (then the camera's view applies under the layer's own transform).
class CanvasLayer : public Node {
public:
    static constexpr int DEFAULT_LAYER = 1;
    static constexpr int OVERLAY_LAYER = 1000;

    CanvasLayer();
    explicit CanvasLayer(std::string name);
    const char* get_class_name() const override { return "CanvasLayer"; }

    void set_layer(int layer) { layer_ = layer; }
    int get_layer() const { return layer_; }

    // A hidden layer hides every item on it.
    void set_visible(bool visible);
    bool is_visible() const { return visible_; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }

    void set_offset(const Vector2& offset) { offset_ = offset; }
    const Vector2& get_offset() const { return offset_; }
    void set_rotation(float radians) { rotation_ = radians; }
    float get_rotation() const { return rotation_; }
    void set_scale(const Vector2& scale) { scale_ = scale; }
    const Vector2& get_scale() const { return scale_; }
    // offset, rotation and scale as one transform (canvas -> screen).
    Transform2D get_transform() const { return Transform2D(rotation_, scale_, offset_); }

    void set_follow_viewport(bool enable) { follow_viewport_ = enable; }
    bool is_following_viewport() const { return follow_viewport_; }

    Signal<> visibility_changed;

private:
    int layer_ = DEFAULT_LAYER;
    bool visible_ = true;
    bool follow_viewport_ = false;
    Vector2 offset_;
    float rotation_ = 0.0f;
    Vector2 scale_{1.0f, 1.0f};
};

} // namespace engine
