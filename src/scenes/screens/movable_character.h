#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "engine/scene/tween.h"
#include "interfaces/pointer_pickable.h"
#include "resources/char_class.h"

namespace engine {
class AnimatedSprite2D;
class Area2D;
class Control;
class TranslationServer;
} // namespace engine

namespace game {

class GameManager;
class LocalizedLabel;
class SpawnNode;
class StartingParty;

// The draggable figure of a hero class on the party screen. Roster figures can be banned by a tap,
// opened in the glossary by a right press and dragged onto party slots; party figures are lifted at
// the press, moved between slots, swapped with roster figures and thrown away. The screen's pointer
// picker (BattleInput) finds the figure by its pointer area and calls the five pointer operations;
// what a landing means is the starting party's to decide, from the signals.
class MovableCharacter : public engine::Node2D, public PointerPickable {
public:
    static constexpr double CLICK_TIME_LIMIT = 0.15;
    static constexpr double WALK_SPEED = 400.0;
    static constexpr float PICK_RADIUS = 12.0f;
    // A carried figure this close to a free slot's centre touches its drop zone.
    static constexpr float DROP_ZONE_RADIUS = 14.0f;
    // Two figures' swap areas overlap this close.
    static constexpr float SWAP_RADIUS = 14.0f;
    static constexpr float FACING_X = 240.0f;
    static constexpr int CARRIED_LAYERS = 30;
    static constexpr float HOVER_BRIGHTEN = 1.4f;
    static constexpr engine::Color SWAP_TINT{1.0f, 165.0f / 255.0f, 0.0f, 1.0f};
    static constexpr engine::Color BANNED_TINT{139.0f / 255.0f, 0.0f, 0.0f, 1.0f};

    // A figure of the party screen's party or roster (null: a figure on its own, as a test's).
    MovableCharacter(StartingParty* party, engine::TranslationServer& translations,
                     std::string name = "MovableCharacter");
    ~MovableCharacter() override;
    const char* get_class_name() const override { return "MovableCharacter"; }

    // --- Set by the creator before the figure enters the tree ---------------------------------------
    engine::Ref<CharClass> char_resource;
    bool starting_hero = false;
    bool locked_character = false;
    int64_t point_id = -1;
    int64_t input_layer = 0;
    SpawnNode* position_node = nullptr;

    // --- State -----------------------------------------------------------------------------------
    bool is_synergy = false;
    bool banished = false;
    bool is_disabled = false;
    bool can_pick_up = true;
    bool carried = false;
    bool another_hero_carried = false;
    bool moused_over = false;
    bool can_trash = false;
    bool ready_to_evolve = false;
    SpawnNode* last_position_node = nullptr;
    SpawnNode* origin_node = nullptr;

    // The press in progress and, once it lifts the figure, the carry: where the figure may land.
    struct Carry {
        bool is_clicked = false;
        double click_timer = 0.0;
        bool over_trash = false;
        SpawnNode* closest_node = nullptr;
        std::vector<SpawnNode*> points_touched;
        engine::WeakRef<MovableCharacter> swap_character;
        engine::Vector2 last_carried_position;
        float carried_speed = 0.0f;
    };
    Carry carry;

    // Where a carried figure may be put down, set by the starting party: the trash zone a party
    // member can be dropped into, the spawn points that may offer a drop zone, and the figures it may
    // swap places with.
    struct DropTargets {
        engine::WeakRef<engine::Control> trash_zone;
        std::vector<SpawnNode*>* drop_points = nullptr;
        std::vector<engine::WeakRef<MovableCharacter>>* swap_candidates = nullptr;
    };
    DropTargets drop_targets;

    // --- Signals -----------------------------------------------------------------------------------
    engine::Signal<> grabbed;
    engine::Signal<> dropped;
    engine::Signal<MovableCharacter*, bool> banish_update;
    engine::Signal<MovableCharacter*, MovableCharacter*> took_place_of;
    engine::Signal<> trashed;

    // --- PointerPickable -----------------------------------------------------------------------------
    void pointer_enter() override;
    void pointer_exit() override;
    void pointer_left_down() override;
    void pointer_left_up() override;
    void pointer_right_down() override;
    int64_t pointer_input_layer() const override { return input_layer; }
    Preference pick_preference() const override;

    // --- Called by the screens ---------------------------------------------------------------------
    void another_hero_grabbed(bool activate);
    void banish_char(bool emit = true);
    void unbanish();
    void disable(bool disabled);
    void return_home();

    // Internal steps, public for the starting party and for tests.
    void clicked();
    void picked_up();
    void drop_character();
    void check_closest_points();
    void _on_reposition_area_area_entered(SpawnNode* point);
    void _on_reposition_area_area_exited(SpawnNode* point);
    void _on_swap_area_area_entered(MovableCharacter* other);
    void _on_swap_area_area_exited(MovableCharacter* other);
    void _on_trash_area_area_entered();
    void _on_trash_area_area_exited();

    bool is_walking() const { return walking_; }
    bool swap_area_detectable() const { return swap_detectable_; }

    // The figure's child nodes, made as it is built.
    struct Parts {
        engine::AnimatedSprite2D* sprite = nullptr;
        engine::Area2D* interact_area = nullptr;
        LocalizedLabel* class_label = nullptr;
        LocalizedLabel* locked_label = nullptr;
        LocalizedLabel* banished_label = nullptr;
        engine::Node2D* locked_art = nullptr;
    };
    const Parts& parts() const { return parts_; }

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    Parts parts_;
    StartingParty* party_select() const;
    GameManager* game_state() const;
    void set_hover_tint(bool bright);
    void update_carry_overlaps();
    void refresh_own_tint();
    engine::Task drop_next_frame();

    engine::WeakRef<StartingParty> party_;
    bool walking_ = false;
    bool set_up_ = false;
    bool dropping_ = false;
    bool detecting_ = false;
    bool swap_detectable_ = false;
    engine::Ref<engine::Tween> walk_tween_;
};

} // namespace game
