#include "engine/nodes2d/canvas_layer.h"

namespace engine {

CanvasLayer::CanvasLayer() : Node("CanvasLayer") {}

CanvasLayer::CanvasLayer(std::string name) : Node(std::move(name)) {}

void CanvasLayer::set_visible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    visibility_changed.emit();
}

} // namespace engine
