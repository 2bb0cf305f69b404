#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"
#include "resources/skill_resource.h"

namespace engine {
class AnimationPlayer;
class CPUParticles2D;
class InputEvent;
class Line2D;
class Sprite2D;
class TextureButton;
} // namespace engine

namespace game {

class GameManager;
class SkillNodeArt;
class SkillScreenInterface;
class SkillTooltip;
class SteamManager;

// One node of the skill tree. It carries a skill record, knows its prerequisites (alternatives: one
// activated prerequisite is enough) and its exclusion partner, shows its state, draws the connection
// lines from its prerequisites and answers the pointer. Unlocking spends skill points and adds the
// record's effect to the profile's skill tags; deactivating refunds them and takes down every node
// that loses its connection to the tree's root.
//
// The node's name is "SkillNode" followed by its number, which is its key in the profile.
class SkillNode : public engine::Node2D {
public:
    static constexpr const char* NAME_PREFIX = "SkillNode";
    static constexpr const char* BLANK_SKILL_PATH = "resources/skills/blank_skill";
    static constexpr const char* THE_BEGINNING = "The Beginning";
    static constexpr int CONNECTION_REBUILDS_PER_FRAME = 12;
    static constexpr double HOVER_SECONDS = 0.2;
    static constexpr float KEYSTONE_SCALE = 1.0f;
    static constexpr float BASE_SCALE = 0.8f;
    static constexpr float MAX_SCALE = 1.5f;
    static constexpr double KEYSTONE_SHAKE = 0.6;
    static constexpr double NODE_SHAKE = 0.4;
    static constexpr const char* KEY_ACHIEVEMENT = "key_to_success";
    // A finger that moves this far between press and release pans instead of tapping.
    static constexpr float TAP_SLOP = 12.0f;

    // The game state, the sounds and the store client a node unlocks and saves with (the skill
    // screen's).
    struct Services {
        engine::WeakRef<GameManager> game;
        ServiceRef<AudioManagerInterface> audio;
        engine::WeakRef<SteamManager> steam;
    };
    explicit SkillNode(Services services, std::string name = "SkillNode");
    ~SkillNode() override;
    const char* get_class_name() const override { return "SkillNode"; }

    // --- Definition (set by the tree's layout before the node enters the scene tree) ------------
    engine::Ref<SkillResource> skill_resource;
    std::vector<engine::WeakRef<SkillNode>> connects_from;
    engine::WeakRef<SkillNode> exclusive_with;
    bool is_keystone = false;
    bool ignore_for_full = false;
    int64_t introduced_in_skill_tree_revision = 1;
    int64_t skill_cost_override = -1;
    bool activated = false;
    engine::Color activated_color = engine::Color::white();
    engine::Color disabled_color = engine::Color::white();
    bool activate_on_ready = false;
    // Builds the tooltip (the node's info scene); the default makes a SkillTooltip.
    std::function<std::unique_ptr<SkillTooltip>()> info_scene;

    // --- Working state --------------------------------------------------------------------------
    int64_t skill_id = -1;
    int64_t skill_cost = 0;
    std::string skill_name;
    std::string skill_desc;
    bool available = true;
    bool ready_to_unlock = false;
    bool unlock_allowed = true;
    bool max_keystones_reached = false;
    bool blank_skill = false;
    float default_scale = BASE_SCALE;
    bool mouse_over = false;
    double mouse_duration = 0.0;
    std::string current_system = "PC";

    // Layout parts, made as the node is built.
    struct Parts {
        engine::Node2D* socket_sprite = nullptr;
        engine::Sprite2D* skill_sprite = nullptr;
        SkillNodeArt* glow_sprite = nullptr;
        SkillNodeArt* progress_sprite = nullptr;
        SkillNodeArt* progress_circle = nullptr;
        SkillNodeArt* highlighted = nullptr;
        SkillNodeArt* keystone_socket = nullptr;
        engine::TextureButton* button = nullptr;
        engine::CPUParticles2D* particles = nullptr;
        engine::CPUParticles2D* keystone_particles = nullptr;
        engine::AnimationPlayer* animation_player = nullptr;
        // The connection line pool; entry 0 of each list is the template for the others.
        std::vector<engine::WeakRef<engine::Line2D>> layout_lines;
        std::vector<engine::WeakRef<engine::Line2D>> drawn_lines;
    };
    const Parts& parts() const { return parts_; }

    // --- Signals --------------------------------------------------------------------------------
    engine::Signal<SkillNode*> skill_activated;
    engine::Signal<SkillNode*> skill_deactivated;
    engine::Signal<SkillNode*> node_clicked;
    engine::Signal<> tried_to_keysyone;

    // --- Operations -----------------------------------------------------------------------------
    void activate(bool save_profile_after = true);
    // Deactivates this one node with its refund (no cascade).
    void deactivate();
    // Unlocks with sound, shake and achievement; the caller has paid.
    void confirmed_press();
    // Unlocks quietly (path unlock, restore, migration); the caller has paid or nothing is owed.
    void quick_confirm(bool save_profile_after = true);
    // The Unlock button of the touch tooltip.
    void mobile_unlock();
    // Deactivation with cascade and legality pass.
    void _request_unactivate_chain();
    void update_connection(SkillNode* source_skill);
    void _on_prereq_deactivated(SkillNode* prereq);
    void rebuild_connections();
    void search(const std::string& search_text);
    void keystones_disabled();
    void keystones_enable();
    void spawn_info(bool with_unlock_box = false, bool can_unlock = false);
    void remove_info_panel();
    bool counts_toward_full_tree() const;
    bool unlock_from_skill_tree_migration();
    engine::Dictionary get_saved_skill_data() const;
    void sync_saved_skill_data();
    static engine::Color darker(const engine::Color& c, float factor);
    void update_visuals();

    // --- Pointer (the interaction button's events, also callable by tests) ----------------------
    void left_click();
    void right_click();
    void touch_tap();
    void pointer_entered();
    void pointer_exited();

    // The screen that holds the node's tree (it hands itself over as it starts).
    template <class T> void set_screen(T* holder) { screen_ = ServiceRef<SkillScreenInterface>(holder); }

    // --- Queries --------------------------------------------------------------------------------
    // Supported: no prerequisites, or one of them is activated.
    bool is_supported() const;
    bool is_root_node() const { return connects_from.empty(); }
    bool has_exclusion_partner() const { return exclusive_with.is_valid(); }
    // A keystone at the limit or an exclusion-locked node refuses an unlock.
    bool refuses_unlock() const;
    SkillTooltip* get_info_screen() const;
    bool is_highlighted() const;
    // The number in a node name ("SkillNode57" -> 57), -1 when it has none.
    static int64_t id_from_name(std::string_view name);
    // The socket scale for a cost (keystones always KEYSTONE_SCALE).
    static float scale_for_cost(int64_t cost, bool keystone);
    // Whether this node owns (draws) the link to the prerequisite.
    bool _owns_edge(const SkillNode* prereq) const;
    // Index of the line pair serving a prerequisite, -1 when it has none.
    int line_index_for(const SkillNode* prereq) const;
    // Nodes of the node's tree that list `node` among their prerequisites, in the tree's order.
    static std::vector<SkillNode*> _get_dependents_of(const SkillNode* node);
    static bool _is_node_legal(const SkillNode* node) { return node->is_supported(); }
    // Deactivates every activated node of the screen's tree that lost its chain back to a root.
    static void _run_legality_pass(const SkillScreenInterface* screen);

    // --- State shared by every node -------------------------------------------------------------
    static bool is_legality_pass_running() { return legality_pass_running_; }
    static size_t get_connection_rebuild_queue_size() { return connection_rebuild_queue_.size(); }
    static bool is_connection_rebuild_queue_running() { return connection_rebuild_queue_running_; }
    void queue_connection_rebuild();

protected:
    void _enter_tree() override;
    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    Services services_;
    void build_parts();
    void build_animations();
    SkillScreenInterface* screen() const;
    void recompute_ready();
    bool can_afford(int64_t cost) const;
    void _unactivate_cascade(std::set<const SkillNode*>& visited);
    void set_available(bool value);
    void unlock(double ring_seconds);
    void fade_progress(float alpha, double seconds);
    void place_point(engine::Line2D* line, int point, const engine::Vector2& global_point);
    void tween_point(engine::Line2D* line, int point, const engine::Vector2& global_point, double seconds);
    void on_button_input(const engine::InputEvent& event);
    void connect_prerequisites();
    engine::Task restart_beginning();
    engine::Task glow_after_activate();
    void play_glow();
    static engine::Task run_rebuild_queue(SkillNode* processor);

    static bool legality_pass_running_;
    static std::vector<engine::WeakRef<SkillNode>> connection_rebuild_queue_;
    static bool connection_rebuild_queue_running_;
    static engine::WeakRef<SkillNode> connection_rebuild_processor_;

    Parts parts_;
    std::unordered_map<const SkillNode*, int> line_index_by_prereq_;
    std::vector<engine::WeakRef<SkillNode>> prereq_by_line_index_;
    std::set<const SkillNode*> connected_prereqs_;
    engine::WeakRef<engine::Object> info_screen_;
    ServiceRef<SkillScreenInterface> screen_;
    engine::Vector2 press_position_;
    bool grey_ = false;
};

} // namespace game
