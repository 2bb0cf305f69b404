#pragma once

#include <cstdint>
#include <string>

#include "engine/core/connection.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "interfaces/pointer_pickable.h"

namespace game {

class GameManager;

// The battle's pointer picker (group "battle_input"). Every frame it finds the figure under the
// pointer with a small overlap query and tells it when the pointer enters and leaves it; left presses
// and right presses go to the figure under the pointer, a left release to the figure that got the
// press. Among several figures under the pointer the one lowest on the screen wins. Opening the
// glossary suspends it, the end of the battle switches it off.
class BattleInput : public engine::Node2D {
public:
    static constexpr uint32_t HERO_CLICK_MASK = PointerPickable::PICK_LAYER;
    static constexpr int MAX_HITS = 64;
    static constexpr float QUERY_RADIUS = 1.0f;

    explicit BattleInput(std::string name = "BattleInput");
    ~BattleInput() override;
    const char* get_class_name() const override { return "BattleInput"; }

    uint32_t hero_click_mask = HERO_CLICK_MASK;
    int max_hits = MAX_HITS;
    // At 0 or more only figures of that input layer count.
    int64_t target_layer = -1;
    // A pointer over an interface control hovers nothing.
    bool respect_control_layer = false;
    bool disabled = false;
    bool clicking_disabled = false;
    bool last_disable_state = false;

    // The game state whose glossary and battle-end signals it follows (the tree's when not set).
    void set_game_manager(GameManager* gm);

    // The figure the picker would choose at a world position, or null.
    engine::Node* pick_at(engine::Vector2 world_position) const;
    engine::Node* _pick_hero_at_mouse() const;
    engine::Node* hovered() const { return hovered_.get(); }
    engine::Node* pressed() const { return pressed_.get(); }

    void _on_glossary_opened();
    void _on_glossary_closed();
    void _on_battle_ended();

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    void update_hover();
    void connect_signals();
    void disconnect_signals();
    bool pointer_over_control() const;

    engine::WeakRef<engine::Node> hovered_;
    engine::WeakRef<engine::Node> pressed_;
    GameManager* game_manager_ = nullptr;
    engine::Connection glossary_opened_;
    engine::Connection glossary_closed_;
    engine::Connection battle_ended_;
};

} // namespace game
