#pragma once

#include <array>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/nodes2d/node2d.h"
#include "resources/map_node.h"

namespace engine {
class Sprite2D;
class TextureButton;
class TextureCache;
} // namespace engine

namespace game {

// One node of the node map's chart: the node type's picture on a patch of ground (the node's biome for
// a battle, else its type), a ring that shows its look ("available", "unavailable", "selected"), and a
// button. A left press on an available icon marks its node as the one picked, shows it selected and
// emits `selected`; presses on an unavailable icon do nothing.
class MapIcon : public engine::Node2D {
public:
    static constexpr const char* AVAILABLE = "available";
    static constexpr const char* UNAVAILABLE = "unavailable";
    static constexpr const char* SELECTED = "selected";
    static constexpr float BUTTON_SIZE = 20.0f;

    // A node type's picture and scale.
    struct Look {
        const char* texture;
        float scale;
    };
    static const std::array<Look, MapNode::TYPE_COUNT> ICONS;
    // The ground under a battle, by biome, and under the other nodes, by type.
    static const std::array<const char*, MapNode::BIOME_COUNT> biome_tiles;
    static const std::array<const char*, MapNode::TYPE_COUNT> type_tiles;

    // textures: where the icon's art is loaded.
    MapIcon(std::string name, engine::TextureCache* textures);
    const char* get_class_name() const override { return "MapIcon"; }

    // Places the icon at the node and shows its type; the ground is mirrored with chance 1/2.
    void set_mapnode(const engine::Ref<MapNode>& node);
    const engine::Ref<MapNode>& mapnode() const { return mapnode_; }
    void set_available(bool available);
    bool is_available() const { return available_; }
    void show_selected();
    void deselect();
    // Whether the pointer can press the icon at all (the map blocks it while the party travels or a
    // window is open).
    void set_pickable(bool pickable);
    const std::string& look() const { return look_; }

    // The node, and the icon that was pressed.
    engine::Signal<MapNode*, MapIcon*> selected;

    // --- Parts (tests)
    engine::TextureButton* button() const { return button_; }
    engine::Sprite2D* picture() const { return picture_; }
    engine::Sprite2D* ground() const { return ground_; }
    engine::Sprite2D* ring() const { return ring_; }

private:
    void show_look(const char* look);
    void _on_pressed();

    engine::Ref<MapNode> mapnode_;
    bool available_ = false;
    std::string look_;
    engine::Sprite2D* ground_ = nullptr;
    engine::Sprite2D* ring_ = nullptr;
    engine::Sprite2D* picture_ = nullptr;
    engine::TextureButton* button_ = nullptr;
    engine::TextureCache* textures_;
};

} // namespace game
