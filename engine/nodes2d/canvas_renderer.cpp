/*
 * Turns the scene tree into a sorted list of draw items and replays their recordings. walk() goes
 * down depth-first carrying the parent's accumulated transform, colour, z and clip, so an item is
 * resolved in one step instead of climbing its chain. collect() resets the list, clips and
 * counter, walks, then sorts. render() replays that list straight away, since entries point at
 * live items and their clip values index clips_.
 */
#include "engine/nodes2d/canvas_renderer.h"

#include <algorithm>
#include <cstdint>

#include "engine/nodes2d/camera2d.h"
#include "engine/nodes2d/canvas_batcher.h"
#include "engine/nodes2d/canvas_item.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"

namespace engine {

const std::vector<CanvasRenderer::DrawItem>& CanvasRenderer::collect(SceneTree& tree) {
    items_.clear();
    clips_.clear();
    order_ = 0;
    const Camera2D* camera = Camera2D::get_current(&tree);
    default_view_ = camera ? camera->get_view_transform() : Transform2D();
    const Rect2 screen(0.0f, 0.0f, float(RenderServer::CANVAS_WIDTH), float(RenderServer::CANVAS_HEIGHT));
    if (Node* root = tree.get_root()) walk(root, Parent(), 0, default_view_, screen);
    // By layer, then z, then tree order (an unstable sort with the order as the last key allocates
    // nothing, unlike a stable one). Layer, z and order packed in one number sort as plain integers and
    // the items are moved once; a layer beyond 16 bits takes the comparison of the fields.
    keys_.resize(items_.size());
    bool packed = true;
    for (size_t i = 0; packed && i < items_.size(); ++i) {
        const DrawItem& d = items_[i];
        // z is already clamped to a range that fits, so the layer decides. The order must equal
        // the position because the low 32 bits later serve as an index into items_.
        packed = d.layer >= INT16_MIN && d.layer <= INT16_MAX && d.z >= INT16_MIN && d.z <= INT16_MAX &&
                 d.order == i;
        // Subtracting INT16_MIN makes negatives sort first as unsigned: layer -1 becomes 32767,
        // layer 0 becomes 32768. Layer 0, z 5, order 3 packs to 0x8000800500000003.
        keys_[i] = (uint64_t(uint16_t(d.layer - INT16_MIN)) << 48) |
                   (uint64_t(uint16_t(d.z - INT16_MIN)) << 32) | uint64_t(d.order);
    }
    if (packed) {
        std::sort(keys_.begin(), keys_.end());
        sorted_.resize(items_.size());
        for (size_t i = 0; i < keys_.size(); ++i)
            sorted_[i] = items_[static_cast<uint32_t>(keys_[i])];
        items_.swap(sorted_);
    } else {
        std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.z != b.z) return a.z < b.z;
            return a.order < b.order;
        });
    }
    return items_;
}

void CanvasRenderer::walk(Node* node, const Parent& parent, int layer, const Transform2D& canvas,
                          const Rect2& screen) {
    if (!node) return; // a `_draw` removed children while the walk was under way
    // Stays at its defaults for a plain node, so items below it start again from the canvas
    // transform with no inherited colour, z or clip.
    Parent here;
    if (node->is_kind(Node::KIND_CANVAS_ITEM)) {
        auto* item = static_cast<CanvasItem*>(node);
        // Returning here leaves out the whole subtree, and a queued redraw waits until the item is
        // shown.
        if (!item->visible_) return;
        const Transform2D base = parent.is_item ? parent.transform : canvas;
        here.is_item = true;
        here.transform = base * item->get_transform();
        here.modulate = parent.is_item ? parent.modulate * item->modulate_ : item->modulate_;
        here.z = std::clamp(item->z_relative_ && parent.is_item ? parent.z + item->z_index_ : item->z_index_,
                            CanvasItem::Z_MIN, CanvasItem::Z_MAX);
        here.clip = parent.is_item ? parent.clip : -1;
        Rect2 clip_local;
        if (item->_get_clip_rect(clip_local)) {
            Rect2 r = here.transform.xform(clip_local);
            // Stored already intersected with the enclosing clip, so one index describes the full
            // nesting.
            if (here.clip >= 0) r = clips_[size_t(here.clip)].intersection(r);
            clips_.push_back(r);
            here.clip = int(clips_.size()) - 1;
        }
        if (item->redraw_queued_ || item->redraw_every_frame_)
            item->update_drawing(here.transform.affine_inverse().xform(screen));
        const Color draw_modulate = here.modulate * item->self_modulate_;
        // An item with nothing to show is left out of the list, but its children are still walked.
        if (!item->drawer_.is_empty() && draw_modulate.a > 0.0f)
            items_.push_back(
                DrawItem{item, layer, here.z, order_++, here.transform, draw_modulate, here.clip});
    } else if (node->is_kind(Node::KIND_CANVAS_LAYER)) {
        auto* canvas_layer = static_cast<CanvasLayer*>(node);
        if (!canvas_layer->is_visible()) return;
        const Transform2D layer_canvas = canvas_layer->is_following_viewport()
                                             ? canvas_layer->get_transform() * default_view_
                                             : canvas_layer->get_transform();
        // Starts from a fresh Parent, so items above the layer pass on no transform, colour, z or
        // clip.
        for (int i = 0, n = node->get_child_count(); i < n; ++i)
            walk(node->get_child(i), Parent(), canvas_layer->get_layer(), layer_canvas, screen);
        return;
    }
    for (int i = 0, n = node->get_child_count(); i < n; ++i)
        walk(node->get_child(i), here, layer, canvas, screen);
}

void CanvasRenderer::render(SceneTree& tree, RenderServer& server) {
    collect(tree);
    CanvasBatcher out(server);
    int clip = -1;
    for (const DrawItem& d : items_) {
        out.set_layer_z(d.layer, d.z);
        // Neighbours sharing a clip index keep the rectangle pushed; otherwise the old one is
        // popped first, so this loop holds at most one at a time.
        if (d.clip != clip) {
            if (clip >= 0) out.pop_clip_rect();
            if (d.clip >= 0) out.push_clip_rect(clips_[size_t(d.clip)]);
            clip = d.clip;
        }
        d.item->drawer_.replay(out, d.transform, d.modulate);
    }
    if (clip >= 0) out.pop_clip_rect();
    out.flush();
    batched_quads_ = out.get_batched_quads();
    out.set_layer_z(0, 0);
}

} // namespace engine
