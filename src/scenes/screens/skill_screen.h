#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "interfaces/skill_screen_interface.h"
#include "interfaces/window_interface.h"
#include "scenes/objects/skill_node.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class AnimationPlayer;
class CanvasLayer;
class Control;
class Label;
class LineEdit;
class SceneRegistry;
class Sprite2D;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;
class PanZoomCamera;
class SkillNode;
class SkillPanel;

// Where skill points are spent between runs: the skill tree over a star field that the player pans
// and zooms, the points, the keystone counter (active over allowed), a search field and, once the
// tree is complete, the button of the infinite stat-ups. The screen holds the tree's rules that
// span nodes: the keystone limit, the cheapest-path unlock, the migration of a complete tree to a
// newer revision of the layout, and the report of a complete tree to the store client.
class SkillScreen : public engine::Node2D, public SkillScreenInterface, public WindowInterface {
public:
    static constexpr const char* PATH = "scenes/screens/skill_screen";
    static constexpr const char* LAYOUT_PATH = "res://resources/skills/skill_tree.layout";
    static constexpr int64_t CURRENT_SKILL_TREE_REVISION = 2;
    static constexpr const char* SKILL_TREE_REVISION_SAVE_KEY = "_skill_tree_revision";
    static constexpr int64_t BASE_KEYSTONES = 3;
    static constexpr const char* QUEST_4 = "special_quest_4";
    static constexpr const char* QUEST_5 = "special_quest_5";
    static constexpr const char* MENU_MUSIC = "Main Menu Relaxed";
    static inline const engine::Vector2 BUTTON_SHOWN{404.0f, 230.0f};
    static inline const engine::Vector2 BUTTON_HIDDEN{404.0f, 280.0f};
    static constexpr int STAR_COUNT = 140;
    // The box the camera stays in: the tree's extent around the root.
    static constexpr float BOX_LEFT = -380.0f;
    static constexpr float BOX_RIGHT = 380.0f;
    static constexpr float BOX_TOP = -420.0f;
    static constexpr float BOX_BOTTOM = 500.0f;

    // The tree works on the game state's skills and gems, plays through the sound service, reports
    // the finished tree to the store client and leaves through the screen fade.
    explicit SkillScreen(ScreenServices services, std::string name = "SkillScreen");
    ~SkillScreen() override;
    const char* get_class_name() const override { return "SkillScreen"; }

    // The screen with the shipped tree (from the layout file), or with an empty tree container that
    // the caller fills before the screen enters the scene tree.
    static std::unique_ptr<SkillScreen> create(ScreenServices services, bool with_tree = true);
    // What the screen's skill nodes are made with: the game state, sounds and store client of
    // `services`.
    static SkillNode::Services node_services(const ScreenServices& services);
    // Builds the tree of a layout file into the container, its nodes made with `services`; false (with
    // an error) when the file is missing or malformed.
    static bool build_tree(engine::Node2D* container, const SkillNode::Services& services,
                           std::string_view layout_path = LAYOUT_PATH);

    // --- State ----------------------------------------------------------------------------------
    std::vector<engine::WeakRef<SkillNode>> all_skills;
    int64_t keystones_active = 0;
    int64_t base_max_keystones = BASE_KEYSTONES;
    int64_t max_keystones = BASE_KEYSTONES;
    bool showing_inf_button = false;
    bool showing_window = false;
    engine::WeakRef<SkillNode> recently_clicked_node;
    engine::Vector2 cam_origin;

    // --- Layout parts ---------------------------------------------------------------------------
    engine::Node2D* skill_tree = nullptr;
    PanZoomCamera* pan_camera = nullptr;
    engine::Node2D* background = nullptr;
    engine::Node2D* background2 = nullptr;
    engine::Node2D* glowing_stars = nullptr;
    engine::CanvasLayer* ui = nullptr;
    LocalizedLabel* points_label = nullptr;
    // The count of active keystones against the most allowed.
    struct KeystoneCount {
        engine::Control* keystone_text_holder = nullptr;
        engine::Label* keystones_label = nullptr;
    };
    KeystoneCount keystone_count;
    // The button that slides in the infinite stat panel, the panel and its animation.
    struct InfiniteStats {
        AudioButton* show_inf_skills = nullptr;
        SkillPanel* infinite_stat_up = nullptr;
        engine::AnimationPlayer* inf_stats_anim = nullptr;
    };
    InfiniteStats infinite_stats;
    // The two hints along the bottom: how a skill is switched off, and how one is unlocked.
    struct Hints {
        engine::Control* deactivate_tut_box = nullptr;
        engine::Sprite2D* activate_skill_icon = nullptr;
        LocalizedLabel* activate_skill_label = nullptr;
    };
    Hints hints;
    engine::LineEdit* search_field = nullptr;
    engine::Control* background_area = nullptr;
    AudioButton* back_button = nullptr;

    // --- Signals --------------------------------------------------------------------------------
    engine::Signal<> keystone_limit_reached;
    engine::Signal<> keystones_allowed;
    engine::Signal<std::string> searched;

    // --- Operations -----------------------------------------------------------------------------
    std::optional<int64_t> check_activation_cost(SkillNode* target) override;
    bool activate_path_to(SkillNode* target) override;
    engine::Node* get_tooltip_parent() override { return this; }
    PanZoomCamera* get_tooltip_camera() override { return pan_camera; }
    void list_skill_nodes(std::vector<SkillNode*>& out) const override;
    std::vector<SkillNode*> get_activation_path_to(SkillNode* target) const;
    static int64_t get_activation_path_cost(const std::vector<SkillNode*>& path);
    void new_activation(SkillNode* skill);
    void new_deactivation(SkillNode* skill);
    void node_clicked(SkillNode* who);
    void failed_to_keystone();
    void _on_infinite_stat_up_extra_keystones_changed(int64_t extra_amount);
    void esc_pressed() override;
    void show_infinite_skill_button(bool instant = false);
    void hide_infinite_skill_button();
    void _on_show_inf_skills_pressed();
    void _on_back_pressed();
    bool is_tree_complete() const;
    bool _migrate_completed_skill_tree_if_needed();
    bool _was_skill_tree_complete_at_revision(int64_t revision) const;
    // Deactivates the first activated keystone (tree order) with its cascade; false when none is left.
    bool _disable_one_active_keystone();
    std::string keystone_counter_text() const;
    bool has_started() const { return started_; }

protected:
    void _enter_tree() override;
    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    const ScreenServices services_;
    void release_profile_writes();
    bool holding_profile_writes_ = false;
    void build();
    // The backdrops, the gem and the search hint, from the tree the screen entered.
    void show_pictures();
    void build_stars();
    void write_keystone_counter();
    void update_points_label(int64_t points);
    void move_button(const engine::Vector2& to, bool instant);
    void _find_best_path_to(SkillNode* node, std::vector<SkillNode*>& path, int64_t cost,
                            std::set<const SkillNode*>& branch, std::vector<SkillNode*>& best,
                            int64_t& best_cost) const;

    bool started_ = false;
};

} // namespace game
