#pragma once

#include <cstdint>
#include <string>

#include "engine/nodes2d/node2d.h"
#include "engine/nodes2d/shape2d.h"
#include "engine/nodes2d/world_shape2d.h"

namespace engine {

// A shape of its parent Area2D, placed by its own transform (an offset, rotation, scale) under the
// area. A disabled shape, or one with no area, takes no part in overlaps and queries. With debug
// drawing on it draws its outline.
class CollisionShape2D : public Node2D {
public:
    CollisionShape2D();
    explicit CollisionShape2D(std::string name);
    CollisionShape2D(std::string name, const Shape2D& shape);
    const char* get_class_name() const override { return "CollisionShape2D"; }

    void set_shape(const Shape2D& shape);
    const Shape2D& get_shape() const { return shape_; }
    void set_disabled(bool disabled);
    bool is_disabled() const { return disabled_; }
    void set_debug_color(const Color& color);
    const Color& get_debug_color() const { return debug_color_; }
    void set_debug_draw(bool enabled);
    bool is_debug_draw() const { return debug_draw_; }

    // get_global_transform(), kept from the last call while every item of the parent chain is the
    // same, with the same transform version: the overlap tick asks for it of every shape each tick,
    // and most shapes have not moved.
    Transform2D get_global_transform_kept() const;
    // The shape placed by that transform, kept beside it (made again when the shape or the transform
    // changes).
    const WorldShape2D& get_world_shape_kept() const;

    // Grows whenever what the overlap tick reads of the shape may have changed: the shape set, the
    // shape enabled or disabled, its world shape made again. Taken from one count all shapes share
    // (never 0), so a stamp read once is never a newer shape's stamp too.
    uint64_t read_stamp() const { return stamp_; }
    // True while the world shape kept is still right for the parent chain (read stamps tell whether
    // it is the same one as before).
    bool world_still_kept() const { return kept_.world_made && still_kept(); }

protected:
    void _draw(CanvasDrawer& drawer) override;

private:
    // The parent chain of the kept transform (this shape first), when it has at most MAX_CHAIN items,
    // all of them Node2D.
    static constexpr int MAX_CHAIN = 8;
    struct Kept {
        const Node* chain[MAX_CHAIN] = {};
        uint32_t versions[MAX_CHAIN] = {};
        int length = 0; // 0: nothing kept
        Transform2D global;
        bool world_made = false; // world is the shape placed by global, kept with it
        WorldShape2D world;
    };
    // True while the kept transform is still right: the same parent chain with the same versions.
    // A node's transform version grows whenever it gets or loses a parent (a parent that is destroyed
    // lets go of its children first). So while the shape reads the version kept, its parent is the
    // item kept after it, still alive; while that one does, so is its parent; and so on up: item by
    // item from the shape, the chain read is the chain kept and each item read is alive.
    bool still_kept() const {
        for (int k = 0; k < kept_.length; ++k)
            if (kept_.chain[k]->transform_version() != kept_.versions[k]) return false;
        return kept_.length > 0;
    }
    mutable Kept kept_;
    Shape2D shape_;
    mutable uint64_t stamp_;
    bool disabled_ = false;
    bool debug_draw_ = false;
    Color debug_color_{0.0f, 0.6f, 0.7f, 0.42f};
};

} // namespace engine
