/*
 * Answers what an item gets from its ancestors (visibility, colour, z, transform) by walking up
 * the tree on each call, so setters have no cached result to invalidate; a visibility change also
 * notifies. Pointer queries run the other way, taking a screen position back through the inverse
 * canvas and global transforms. Drawing is deferred: queue_redraw() raises a flag, and
 * update_drawing() lowers it and records the drawing anew.
 */
#include "engine/nodes2d/canvas_item.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/nodes2d/camera2d.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"

namespace engine {

CanvasItem::CanvasItem() : Node("CanvasItem") {
    add_kind(KIND_CANVAS_ITEM);
}

CanvasItem::CanvasItem(std::string name) : Node(std::move(name)) {
    add_kind(KIND_CANVAS_ITEM);
}

CanvasItem::~CanvasItem() = default;

void CanvasItem::set_visible(bool visible) {
    // Setting the same value again runs neither the hook nor the signal.
    if (visible_ == visible) return;
    visible_ = visible;
    _visibility_changed();
    visibility_changed.emit();
}

bool CanvasItem::is_visible_in_tree() const {
    if (!is_inside_tree()) return false;
    for (const CanvasItem* item = this; item; item = item->get_parent_item())
        if (!item->visible_) return false;
    // The parent item chain ends at a CanvasLayer, so the loop above can't see the layer's own
    // flag.
    const CanvasLayer* layer = get_canvas_layer_node();
    return !layer || layer->is_visible();
}

void CanvasItem::set_modulate(const Color& color) {
    modulate_ = color;
}

void CanvasItem::set_self_modulate(const Color& color) {
    self_modulate_ = color;
}

TweenProperty<Color> CanvasItem::modulate_property() {
    // Both lambdas capture a bare this, so they must not run once the item is destroyed.
    return {[this](const Color& c) { set_modulate(c); }, [this] { return modulate_; }, this};
}

TweenProperty<Color> CanvasItem::self_modulate_property() {
    return {[this](const Color& c) { set_self_modulate(c); }, [this] { return self_modulate_; }, this};
}

Color CanvasItem::get_inherited_modulate() const {
    Color c = modulate_;
    for (const CanvasItem* item = get_parent_item(); item; item = item->get_parent_item())
        c = item->modulate_ * c;
    return c;
}

void CanvasItem::set_z_index(int z) {
    z_index_ = std::clamp(z, Z_MIN, Z_MAX);
}

int CanvasItem::get_absolute_z_index() const {
    int z = z_index_;
    // Stops after adding the first item that isn't relative: z 2 under a relative 3 under an
    // absolute 10 gives 15, whatever lies above.
    for (const CanvasItem* item = this; item->z_relative_;) {
        item = item->get_parent_item();
        if (!item) break;
        z += item->z_index_;
    }
    return std::clamp(z, Z_MIN, Z_MAX);
}

CanvasItem* CanvasItem::get_parent_item() const {
    Node* parent = get_parent();
    return parent != nullptr && parent->is_kind(KIND_CANVAS_ITEM) ? static_cast<CanvasItem*>(parent)
                                                                  : nullptr;
}

Transform2D CanvasItem::get_global_transform() const {
    Transform2D t = get_transform();
    // Each parent goes on the left, so a point passes through the item's own transform first and
    // the topmost parent's last.
    for (const CanvasItem* item = get_parent_item(); item; item = item->get_parent_item())
        t = item->get_transform() * t;
    return t;
}

Transform2D CanvasItem::get_canvas_transform() const {
    const CanvasLayer* layer = get_canvas_layer_node();
    if (layer && !layer->is_following_viewport()) return layer->get_transform();
    Transform2D view;
    if (const Camera2D* camera = Camera2D::get_current(get_tree())) view = camera->get_view_transform();
    return layer ? layer->get_transform() * view : view;
}

Transform2D CanvasItem::get_global_transform_with_canvas() const {
    return get_canvas_transform() * get_global_transform();
}

Vector2 CanvasItem::get_global_mouse_position() const {
    const Input& input = is_inside_tree() ? get_tree()->get_input() : Input::get_singleton();
    return get_canvas_transform().affine_inverse().xform(input.get_mouse_position());
}

Vector2 CanvasItem::get_local_mouse_position() const {
    return get_global_transform().affine_inverse().xform(get_global_mouse_position());
}

Rect2 CanvasItem::get_viewport_rect() const {
    return Rect2(0.0f, 0.0f, float(RenderServer::CANVAS_WIDTH), float(RenderServer::CANVAS_HEIGHT));
}

CanvasLayer* CanvasItem::get_canvas_layer_node() const {
    // Climbs through nodes of any kind, so a plain Node in between cuts the item chain but not the
    // layer membership.
    for (Node* n = get_parent(); n; n = n->get_parent())
        if (n->is_kind(KIND_CANVAS_LAYER)) return static_cast<CanvasLayer*>(n);
    return nullptr;
}

int CanvasItem::get_canvas_layer() const {
    const CanvasLayer* layer = get_canvas_layer_node();
    return layer ? layer->get_layer() : 0;
}

void CanvasItem::queue_redraw() {
    redraw_queued_ = true;
}

void CanvasItem::update_drawing(const Rect2& visible_rect) {
    if (!redraw_queued_ && !redraw_every_frame_) return;
    // Lowered before drawing, so a queue_redraw() made inside _draw or a draw handler survives and
    // causes another redraw next time.
    redraw_queued_ = false;
    drawer_.clear();
    drawer_.set_visible_rect(visible_rect);
    _draw(drawer_);
    draw.emit(drawer_);
}

} // namespace engine
