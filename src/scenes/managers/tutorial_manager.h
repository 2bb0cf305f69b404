#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/tween.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"

namespace engine {
class AnimationPlayer;
class CheckBox;
class Line2D;
class Panel;
class Timer;
} // namespace engine

namespace game {

class AudioButton;
class GameManager;
class LocalizedLabel;

// The in-battle coaching overlay (group "tutorial_manager"): once per profile it explains a subject
// when it first shows up (moving heroes, synergies, auras, pickups, spells and mana, a hero ready to
// evolve, a boss's special attack) with a text panel, one button and a pointer: a circle around the
// subject and a line that grows from it to the panel. The lesson flags are the profile's own
// dictionary; a lesson's flag is set the moment it opens.
class TutorialManager : public engine::Node2D, public PickupTutorialInterface {
public:
    static constexpr const char* GROUP = groups::TUTORIAL_MANAGER;
    static constexpr int64_t STEPS = 12;
    static constexpr float CIRCLE_RADIUS = 21.0f;
    static constexpr double LINE_GLIDE_SEC = 1.0;
    static constexpr double TIMEOUT_SEC = 20.0;
    static constexpr std::array<std::string_view, 5> mobile_lines{"TUTORIAL1", "TUTORIAL5", "TUTORIAL8",
                                                                  "TUTORIAL9", "TUTORIAL12"};

    explicit TutorialManager(std::string name = "TutorialManager");
    ~TutorialManager() override;
    const char* get_class_name() const override { return "TutorialManager"; }

    // The game state whose flags, device and profile the lessons use (the tree's when not set).
    void set_game_manager(GameManager* gm);
    // The battle's director, whose heroes the move lesson points at (the battle stage hands it on).
    template <class T> void set_director(T* director) {
        director_ = ServiceRef<BattleDirectorInterface>(director);
    }

    int64_t tutorial_progress = 0;
    bool awaiting_continue = false;
    bool tutorial_active = false;
    engine::WeakRef<engine::Node2D> synergy_hero;
    engine::WeakRef<engine::Node2D> synergy_hero_ready;
    engine::WeakRef<engine::Node2D> aura_hero;
    engine::WeakRef<engine::Node2D> item_scene;
    bool has_magic = false;
    engine::WeakRef<engine::Node2D> boss_attack;
    void set_boss_attack(engine::Node2D* attack) override {
        boss_attack = engine::WeakRef<engine::Node2D>(attack);
    }
    bool skip = false;
    bool line_active = false;
    engine::Vector2 line_target;
    std::vector<std::string> text_lines;
    std::vector<engine::Vector2> window_positions;
    // The profile's flags (the same dictionary, not a copy).
    engine::Dictionary tutorial_dict;

    // Emitted false when a lesson opens, true once it has closed.
    engine::Signal<bool> tutorial_event;

    void trigger_tutorial() override;
    void set_item_scene(engine::Node2D* pickup) override;
    void continue_tutorial();
    void set_tutorial_text(int64_t step);
    void move_panel(engine::Vector2 position);
    void move_circle(engine::Vector2 target, engine::Vector2 origin);
    void animate_line();
    void _on_ok_button_pressed();
    void _on_timeout_timeout();
    void _on_skip_checkbox_toggled(bool on);

    // --- the overlay's parts ---
    LocalizedLabel* text() const { return text_; }
    AudioButton* ok_button() const { return ok_button_; }
    engine::CheckBox* skip_box() const { return skip_box_; }
    engine::Node2D* circle() const { return circle_; }
    engine::Line2D* line() const { return line_; }
    engine::Panel* panel() const { return panel_; }
    engine::Timer* timeout() const { return timeout_; }
    engine::Node2D* magic_marker() const { return magic_marker_; }
    engine::Node2D* mana_marker() const { return mana_marker_; }
    engine::Node2D* left_marker() const { return left_marker_; }

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void build();
    void close(bool look_at_skip);
    bool flag_set(std::string_view key) const;
    void place_step(engine::Vector2 panel_position, bool place_panel, engine::Vector2 pointer);
    engine::Vector2 random_window_position() const;
    engine::Vector2 line_marker_position() const;
    static engine::Vector2 position_of(const engine::WeakRef<engine::Node2D>& subject,
                                       engine::Vector2 fallback);

    GameManager* game_manager_ = nullptr;
    ServiceRef<BattleDirectorInterface> director_;
    std::vector<Character*> heroes_;
    engine::Node2D* circle_ = nullptr;
    engine::Line2D* line_ = nullptr;
    engine::Node2D* line_connector_ = nullptr;
    engine::Panel* panel_ = nullptr;
    LocalizedLabel* text_ = nullptr;
    AudioButton* ok_button_ = nullptr;
    engine::CheckBox* skip_box_ = nullptr;
    engine::Node2D* magic_marker_ = nullptr;
    engine::Node2D* mana_marker_ = nullptr;
    engine::Node2D* left_marker_ = nullptr;
    engine::Node2D* aura_panel_marker_ = nullptr;
    engine::Node2D* step4_marker_ = nullptr;
    engine::Timer* timeout_ = nullptr;
    engine::AnimationPlayer* animation_player_ = nullptr;
    engine::Ref<engine::Tween> line_tween_;
    uint64_t step_generation_ = 0;
};

} // namespace game
