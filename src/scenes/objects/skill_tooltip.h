#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"
#include "engine/scene/task.h"
#include "engine/scene/tween.h"
#include "resources/skill_resource.h"

namespace engine {
class Button;
class Control;
class Panel;
class TextureRect;
class VBoxContainer;
} // namespace engine

namespace game {

class AudioButton;
class GameManager;
class LocalizedLabel;
class PanZoomCamera;
class SkillNode;

// The pop-up that describes one skill-tree node: type icon, name, description with its amount, cost
// or conflict text, keystone mark, the hero's picture for a hero unlock, and a lock or check mark.
// On a PC it follows the pointer; on a touch device it stays where it opened and shows an Unlock (or
// Disable) button. It keeps a readable size at every zoom of the camera.
class SkillTooltip : public engine::Node2D {
public:
    static constexpr float FLIP_X = 350.0f;
    static constexpr float PANEL_WIDTH = 120.0f;
    static constexpr float HERO_PANEL_WIDTH = 140.0f;
    static constexpr float HERO_DESC_WIDTH = 80.0f;
    static constexpr const char* STATUS_FOLDER = "assets/sprites/status/";
    static constexpr const char* CONFLICT_KEY = "CONFLICT_TEXT";
    static constexpr const char* GEM_KEY = "Skill Gem";
    static constexpr const char* GEMS_KEY = "Skill Gems";
    static constexpr const char* DISABLE_KEY = "Disable";
    static constexpr const char* UNLOCK_KEY = "Unlock";
    static constexpr const char* KEYSTONE_KEY = "KEYSTONE_TEXT";

    // `game`: the game state whose skills the tooltip shows and unlocks.
    explicit SkillTooltip(engine::WeakRef<GameManager> game, std::string name = "SkillTooltip");
    ~SkillTooltip() override;
    const char* get_class_name() const override { return "SkillTooltip"; }

    // --- Set by the node before the tooltip starts ----------------------------------------------
    engine::Ref<SkillResource> skill_resource;
    bool unlocked = false;
    int64_t cost = 0;
    bool keystone = false;
    bool exclusion_locked = false;
    bool show_unlock_box = false;
    bool can_unlock = false;
    bool can_disable = false;
    engine::WeakRef<SkillNode> skill_node_parent;
    // The camera whose zoom the tooltip follows (none: drawn as at zoom 1).
    engine::WeakRef<PanZoomCamera> camera;

    // --- Own state ------------------------------------------------------------------------------
    std::array<engine::Ref<engine::Texture>, 2> lock_textures;
    // The readable scale for the camera's zoom; it sets how far above the pointer the tooltip sits.
    engine::Vector2 scale_target{1.0f, 1.0f};
    // The scale the tooltip is drawn at: one pixel of the tooltip is one pixel of the canvas at every
    // zoom, as its text always is.
    engine::Vector2 drawn_scale_target{1.0f, 1.0f};
    std::string current_system = "PC";

    engine::Signal<> info_panel_left;

    void leave();
    void unlock();
    void lock();
    void new_zoom(double zoom_level);
    // The tooltip scale for a camera zoom on a platform ("PC" or "Mobile").
    static float scale_for_zoom(double zoom_level, bool mobile);
    // Where the tooltip goes for a pointer (window and world positions) and a scale.
    static engine::Vector2 opening_offset(float pointer_window_x, float scale);
    static engine::Vector2 follow_offset(float pointer_window_x, float scale);

    void _on_close_pressed();
    void _on_unlock_pressed();

    bool is_leaving() const { return leaving_; }

    // Layout parts.
    engine::Panel* panel = nullptr;
    engine::Control* clipping_container = nullptr;
    engine::VBoxContainer* content = nullptr;
    engine::TextureRect* type_texture = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* desc_label = nullptr;
    engine::TextureRect* lock_texture = nullptr;
    engine::TextureRect* char_sprite = nullptr;
    engine::TextureRect* cost_icon = nullptr;
    LocalizedLabel* cost_label = nullptr;
    engine::TextureRect* key_icon = nullptr;
    LocalizedLabel* keystone_label = nullptr;
    engine::Control* mobile_ui = nullptr;
    AudioButton* unlock_button = nullptr;
    engine::Button* close_button = nullptr;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    engine::WeakRef<GameManager> game_;
    void build();
    engine::Vector2 pointer_window() const;
    engine::Task reveal();
    void fit_panel();

    engine::Ref<engine::Tween> reveal_tween_;
    bool leaving_ = false;
    float panel_width_ = PANEL_WIDTH;
};

} // namespace game
