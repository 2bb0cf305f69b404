#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/scene/node.h"
#include "engine/scene/property_tweener.h"

namespace engine {

class CanvasLayer;

// Base of everything drawn on the canvas (Node2D and its kinds, and every ui Control).
//
// An item's parent item is its parent when that is a CanvasItem; a node of another kind (a plain
// Node, a CanvasLayer) starts a new chain. Down a chain:
//  - visibility: an item is visible in the tree when it and all its parent items are visible, and
//    the CanvasLayer it belongs to (if any) is visible;
//  - colour: `modulate` multiplies down the chain (children inherit it); `self_modulate` applies to
//    the item's own drawing only. What the item draws is multiplied by
//    get_inherited_modulate() * self_modulate;
//  - z: with z_as_relative (the default) the absolute z is the parent item's absolute z plus
//    z_index, otherwise z_index alone; clamped to Z_MIN..Z_MAX;
//  - transform: global = parent item's global * get_transform().
// Items are drawn by CanvasRenderer ordered by (canvas layer, absolute z, tree order).
//
// Drawing: override `_draw(CanvasDrawer&)` and make draw calls in local coordinates. `_draw` runs
// before the item's first frame and again after queue_redraw(); in between its recording is
// replayed at the item's current transform and modulate, so moving or tinting an item needs no
// redraw. The `draw` signal is emitted right after `_draw` with the same drawer, so other code can
// add to the drawing.
class CanvasItem : public Node {
public:
    static constexpr int Z_MIN = -4096;
    static constexpr int Z_MAX = 4096;

    CanvasItem();
    explicit CanvasItem(std::string name);
    ~CanvasItem() override;
    const char* get_class_name() const override { return "CanvasItem"; }

    // --- Visibility --------------------------------------------------------------------------------
    void set_visible(bool visible);
    bool is_visible() const { return visible_; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    bool is_visible_in_tree() const;

    // --- Colour ------------------------------------------------------------------------------------
    void set_modulate(const Color& color);
    const Color& get_modulate() const { return modulate_; }
    void set_self_modulate(const Color& color);
    const Color& get_self_modulate() const { return self_modulate_; }
    // The product of `modulate` from the top of the chain down to this item.
    Color get_inherited_modulate() const;
    // What the item's own drawing is multiplied by: inherited modulate * self_modulate.
    Color get_draw_modulate() const { return get_inherited_modulate() * self_modulate_; }
    // For tweens: tween->tween_property(item->modulate_property(), Color(1, 1, 1, 0), 0.5).
    TweenProperty<Color> modulate_property();
    TweenProperty<Color> self_modulate_property();

    // --- Z order -----------------------------------------------------------------------------------
    // Values are clamped to Z_MIN..Z_MAX.
    void set_z_index(int z);
    int get_z_index() const { return z_index_; }
    void set_z_as_relative(bool relative) { z_relative_ = relative; }
    bool is_z_relative() const { return z_relative_; }
    int get_absolute_z_index() const;

    // --- Transforms --------------------------------------------------------------------------------
    // The item's transform relative to its parent item (identity for a bare CanvasItem).
    virtual Transform2D get_transform() const { return Transform2D(); }
    CanvasItem* get_parent_item() const;
    Transform2D get_global_transform() const;
    // The transform from this item's canvas (world) coordinates to the logical 480 x 270 screen:
    // its CanvasLayer's transform, or for items on the default canvas (no CanvasLayer, or one
    // following the viewport) the active Camera2D's view as well.
    Transform2D get_canvas_transform() const;
    // get_canvas_transform() * get_global_transform(): local coordinates -> screen pixels.
    Transform2D get_global_transform_with_canvas() const;
    // The pointer (Input's mouse position, in screen pixels) in this item's canvas coordinates.
    Vector2 get_global_mouse_position() const;
    // The pointer in this item's local coordinates.
    Vector2 get_local_mouse_position() const;
    // The logical screen: (0, 0, 480, 270).
    Rect2 get_viewport_rect() const;

    // --- Canvas layer ------------------------------------------------------------------------------
    // The nearest CanvasLayer ancestor, or null for the default canvas (layer 0).
    CanvasLayer* get_canvas_layer_node() const;
    // Its layer number (0 for the default canvas).
    int get_canvas_layer() const;

    // --- Drawing -----------------------------------------------------------------------------------
    // Runs `_draw` again before the next frame is drawn.
    void queue_redraw();
    bool is_redraw_queued() const { return redraw_queued_; }
    // The recording of the last `_draw` (what is replayed each frame).
    const CanvasDrawer& get_canvas_drawer() const { return drawer_; }

    Signal<CanvasDrawer&> draw;
    Signal<> visibility_changed;

    // Used by CanvasRenderer: runs `_draw` and the `draw` signal into the item's drawer when a redraw
    // is queued (or every frame when set_redraw_every_frame is on). visible_rect is the screen in
    // local coordinates.
    void update_drawing(const Rect2& visible_rect);

protected:
    virtual void _draw(CanvasDrawer& /*drawer*/) {}
    // Called after visibility changes (before `visibility_changed`).
    virtual void _visibility_changed() {}
    // Items whose drawing depends on the view (tile layers culling to the screen, particles) run
    // `_draw` every frame.
    void set_redraw_every_frame(bool enable) { redraw_every_frame_ = enable; }
    bool is_redraw_every_frame() const { return redraw_every_frame_; }
    // Items that clip their descendants (and their own drawing) to a rectangle in local coordinates
    // return true and set rect. Default: no clip.
    virtual bool _get_clip_rect(Rect2& /*rect*/) const { return false; }

private:
    friend class CanvasRenderer;

    CanvasDrawer drawer_;
    Color modulate_ = Color::white();
    Color self_modulate_ = Color::white();
    int z_index_ = 0;
    bool z_relative_ = true;
    bool visible_ = true;
    bool redraw_queued_ = true;
    bool redraw_every_frame_ = false;
};

} // namespace engine
