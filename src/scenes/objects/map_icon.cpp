/*
 * Builds three sprites and a button once, then only swaps their textures, tints and visibility.
 * The node's type and biome choose the art, while each change of look ends in show_look.
 * Availability is stored apart from the current look, so deselecting can return to the right one.
 * A press runs from the button's signal to _on_pressed, which writes to the MapNode it holds by
 * reference before it tells the listeners.
 */
#include "scenes/objects/map_icon.h"

#include "engine/nodes2d/sprite2d.h"
#include "engine/random/global_rng.h"
#include "engine/ui/texture_button.h"
#include "scenes/objects/baked_art.h"

namespace game {

using engine::Color;
using engine::Vector2;

// Indexed by node type, so the order has to follow MapNode's type values. Entry 0 has no picture
// and doubles as the fallback for a type out of range.
const std::array<MapIcon::Look, MapNode::TYPE_COUNT> MapIcon::ICONS{{
    {nullptr, 1.0f},
    {"res://assets/sprites/node_map/icon_battle.png", 1.0f},
    {"res://assets/sprites/node_map/icon_shop.png", 0.8f},
    {"res://assets/sprites/node_map/icon_event.png", 0.8f},
    {"res://assets/sprites/node_map/icon_meeting.png", 0.8f},
    {"res://assets/sprites/node_map/icon_camp.png", 0.8f},
    {"res://assets/sprites/node_map/icon_final.png", 1.2f},
}};

const std::array<const char*, MapNode::BIOME_COUNT> MapIcon::biome_tiles{{
    "res://assets/sprites/node_map/ground_plain.png",
    "res://assets/sprites/node_map/ground_forest.png",
    "res://assets/sprites/node_map/ground_canyon.png",
    "res://assets/sprites/node_map/ground_caves.png",
    "res://assets/sprites/node_map/ground_temple.png",
    "res://assets/sprites/node_map/ground_fortress.png",
}};

const std::array<const char*, MapNode::TYPE_COUNT> MapIcon::type_tiles{{
    "res://assets/sprites/node_map/ground_plain.png",
    "res://assets/sprites/node_map/ground_forest.png",
    "res://assets/sprites/node_map/ground_shop.png",
    "res://assets/sprites/node_map/ground_event.png",
    "res://assets/sprites/node_map/ground_plain.png",
    "res://assets/sprites/node_map/ground_camp.png",
    "res://assets/sprites/node_map/ground_fortress.png",
}};

namespace {

engine::Sprite2D* sprite(engine::Node* parent, const char* name, Vector2 at) {
    auto* s = parent->create_child<engine::Sprite2D>(name);
    s->set_position(at);
    return s;
}

} // namespace

MapIcon::MapIcon(std::string name, engine::TextureCache* textures)
    : engine::Node2D(std::move(name)), textures_(textures) {
    ground_ = sprite(this, "Ground", Vector2(0, 5));
    ring_ = sprite(this, "Ring", Vector2(0, 0));
    picture_ = sprite(this, "Picture", Vector2(0, 0));
    button_ = create_child<engine::TextureButton>("Button");
    // Shifted by half its size, so the 20 by 20 square runs from -10 to 10 on both axes and is
    // centred on the node's position.
    button_->set_position(Vector2(-BUTTON_SIZE / 2.0f, -BUTTON_SIZE / 2.0f));
    button_->set_size(Vector2(BUTTON_SIZE, BUTTON_SIZE));
    button_->set_action_mode(engine::BaseButton::ACTION_MODE_BUTTON_PRESS);
    // The wheel over an icon scrolls the chart.
    button_->set_mouse_filter(engine::Control::MOUSE_FILTER_PASS);
    button_->pressed.connect(this, [this] { _on_pressed(); });
    // Gives look_ its first value, matching available_, which starts as false.
    show_look(UNAVAILABLE);
}

void MapIcon::set_mapnode(const engine::Ref<MapNode>& node) {
    mapnode_ = node;
    // A null node is still stored, which makes _on_pressed ignore presses; the position and art
    // stay as they were.
    if (!node) return;
    set_position(node->position);
    // Keeps the table index in range: -1 or TYPE_COUNT both become 0.
    const int64_t type = node->type >= 0 && node->type < MapNode::TYPE_COUNT ? node->type : 0;
    const Look& look = ICONS[size_t(type)];
    // An empty reference clears the sprite, so an icon given a second node does not keep the first
    // one's picture.
    picture_->set_texture(look.texture != nullptr ? baked_texture(textures_, look.texture)
                                                  : engine::Ref<engine::Texture>());
    picture_->set_scale(Vector2(look.scale, look.scale));
    // A look only: the process-wide generator.
    ground_->set_flip_h(engine::global_rng().randi_range(0, 1) == 1);
    const bool battle = type == MapNode::BATTLE || type == MapNode::FINAL_BATTLE;
    const int64_t biome = node->biome >= 0 && node->biome < MapNode::BIOME_COUNT ? node->biome : 0;
    ground_->set_texture(
        baked_texture(textures_, battle ? biome_tiles[size_t(biome)] : type_tiles[size_t(type)]));
}

// Also replaces a selected look, so a selection has to be shown after this call.
void MapIcon::set_available(bool available) {
    available_ = available;
    show_look(available ? AVAILABLE : UNAVAILABLE);
}

// Leaves available_ alone, because deselect reads it to choose the look to go back to.
void MapIcon::show_selected() {
    show_look(SELECTED);
}

void MapIcon::deselect() {
    show_look(available_ ? AVAILABLE : UNAVAILABLE);
}

void MapIcon::set_pickable(bool pickable) {
    button_->set_disabled(!pickable);
}

void MapIcon::show_look(const char* look) {
    look_ = look;
    // Compared as a string_view so that the characters count; == on two const char pointers would
    // compare addresses.
    const std::string_view l(look);
    if (l == SELECTED) {
        ring_->set_texture(baked_texture(textures_, "res://assets/sprites/node_map/ring_selected.png"));
        ring_->show();
        picture_->set_modulate(Color::white());
        ground_->set_modulate(Color::white());
    } else if (l == AVAILABLE) {
        ring_->set_texture(baked_texture(textures_, "res://assets/sprites/node_map/ring_available.png"));
        ring_->show();
        picture_->set_modulate(Color::white());
        ground_->set_modulate(Color::white());
    } else {
        ring_->hide();
        picture_->set_modulate(Color(0.55f, 0.55f, 0.6f, 0.85f));
        ground_->set_modulate(Color(0.7f, 0.7f, 0.7f, 1.0f));
    }
}

void MapIcon::_on_pressed() {
    // The button may be enabled on an unavailable icon, since set_pickable does not look at
    // available_; this check is what stops such a press.
    if (!available_ || !mapnode_) return;
    // The node and the look are updated before the signal goes out, so listeners already find the
    // node marked.
    mapnode_->selected = true;
    show_selected();
    selected.emit(mapnode_.get(), this);
}

} // namespace game
