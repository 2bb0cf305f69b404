#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/transform2d.h"

namespace engine {

class CanvasBatcher;
class CanvasItem;
class Node;
class RenderServer;
class SceneTree;

// Draws a scene tree: the one place the tree is drawn (ui Controls are CanvasItems too).
//
// render() walks the tree depth-first, skips hidden items (and everything under them) and hidden
// canvas layers, runs `_draw` for items that asked for a redraw, orders the items by (canvas layer,
// absolute z, tree order) and replays their drawings on the render server at their screen transform
// (the current Camera2D's view applies to the default canvas only) and modulate. Textured quads of
// one texture in a row are batched. Call it between the server's begin_frame() and end_frame().
class CanvasRenderer {
public:
    struct DrawItem {
        CanvasItem* item = nullptr;
        int layer = 0;         // canvas layer number (0: default canvas)
        int z = 0;             // absolute z index
        uint32_t order = 0;    // tree order
        Transform2D transform; // local -> screen
        Color modulate;        // what the item's drawing is multiplied by
        int clip = -1;         // index into get_clip_rects(), -1 for none
    };

    // Collects (see get_draw_list) and draws.
    void render(SceneTree& tree, RenderServer& server);
    // Walks the tree and builds the ordered draw list without drawing; redraws queued `_draw`s.
    const std::vector<DrawItem>& collect(SceneTree& tree);

    // The last frame's list, in drawing order.
    const std::vector<DrawItem>& get_draw_list() const { return items_; }
    const std::vector<Rect2>& get_clip_rects() const { return clips_; }
    // Quads merged into batched geometry calls in the last render().
    int64_t get_batched_quads() const { return batched_quads_; }

private:
    struct Parent {
        Transform2D transform; // parent item's local -> screen
        Color modulate = Color::white();
        int z = 0;
        int clip = -1;
        bool is_item = false;
    };
    void walk(Node* node, const Parent& parent, int layer, const Transform2D& canvas, const Rect2& screen);

    std::vector<DrawItem> items_;
    std::vector<DrawItem> sorted_; // the list in drawing order, swapped with items_
    std::vector<uint64_t> keys_;   // (layer, z, order) packed
    std::vector<Rect2> clips_;
    Transform2D default_view_;
    uint32_t order_ = 0;
    int64_t batched_quads_ = 0;
};

} // namespace engine
