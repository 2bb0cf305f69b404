/*
 * Sets the kind flag that tree walks test before casting to CanvasLayer, and signals visibility
 * only when it really changes.
 */
#include "engine/nodes2d/canvas_layer.h"

namespace engine {

CanvasLayer::CanvasLayer() : Node("CanvasLayer") {
    add_kind(KIND_CANVAS_LAYER);
}

CanvasLayer::CanvasLayer(std::string name) : Node(std::move(name)) {
    add_kind(KIND_CANVAS_LAYER);
}

void CanvasLayer::set_visible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    visibility_changed.emit();
}

} // namespace engine
