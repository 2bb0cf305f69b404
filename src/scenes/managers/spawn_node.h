#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/variant.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/node2d.h"
#include "interfaces/hero_hooks.h"
#include "scenes/characters/hero.h"

namespace game {

// One fixed place of the battlefield for a hero, a summon, a mob or a boss. While a hero is carried,
// every free hero point shows its drop zone (the zone's look belongs to the battle stage).
class SpawnNode : public engine::Node2D, public HeroSpawnPoint {
public:
    const char* get_class_name() const override { return "SpawnNode"; }
    static constexpr engine::Color BACK_ROW_COLOR{65.0f / 255.0f, 105.0f / 255.0f, 225.0f / 255.0f, 1.0f};
    static constexpr engine::Color FRONT_ROW_COLOR{1.0f, 127.0f / 255.0f, 80.0f / 255.0f, 1.0f};
    static constexpr engine::Color HOVER_COLOR{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr float DROP_ZONE_RADIUS = 12.0f;

    explicit SpawnNode(std::string name = "SpawnNode") : engine::Node2D(std::move(name)) {}

    bool placeholder = false;
    bool summons_only = false;
    bool always_show = false;
    bool locked = false;
    int64_t id = -1;
    engine::Variant temp_owner;
    bool occupied = false;
    int64_t mob_id = -1;
    int64_t row = -1;
    bool hovered = false;
    engine::Color node_color{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color zone_color{1.0f, 1.0f, 1.0f, 1.0f};
    bool zone_shown = false;
    bool disable = false;

    void set_row(int64_t value) {
        row = value;
        node_color = value == 0 ? BACK_ROW_COLOR : FRONT_ROW_COLOR;
        zone_color = node_color;
    }
    void set_locked() {
        locked = true;
        disable = true;
        refresh_drop_zone();
    }
    // Makes this a point a carried hero can be put down on: its drop zone is found by the hero's
    // pointer area while the point is free.
    void open_drop_zone() {
        if (zone_ == nullptr) {
            zone_ = create_child<engine::Area2D>("DropZone");
            zone_->create_child<engine::CollisionShape2D>("Shape", engine::Shape2D::circle(DROP_ZONE_RADIUS));
            zone_->set_collision_layer(Hero::DROP_ZONE_LAYER);
            zone_->set_collision_mask(0);
            zone_->set_monitoring(false);
        }
        refresh_drop_zone();
    }
    void hero_grabbed() {
        if (disable || (occupied && !always_show)) return;
        zone_shown = true;
    }
    void hero_dropped() {
        if (always_show || disable) return;
        hovered = false;
        zone_color = node_color;
        zone_shown = false;
    }

    // HeroSpawnPoint
    engine::Vector2 point_position() const override { return get_global_position(); }
    int64_t point_row() const override { return row; }
    int64_t point_index() const override { return id; }
    bool is_occupied() const override { return occupied; }
    void set_occupied(bool value) override {
        occupied = value;
        refresh_drop_zone();
    }
    void touched() override {
        if (hovered || disable) return;
        hovered = true;
        zone_color = HOVER_COLOR;
    }
    void left() override {
        if (!disable) hovered = false;
        zone_color = node_color;
    }
    engine::Area2D* drop_zone() override { return zone_; }

private:
    void refresh_drop_zone() {
        if (zone_ != nullptr) zone_->set_monitorable(!occupied && !disable);
    }
    engine::Area2D* zone_ = nullptr;
};

} // namespace game
