#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/font.h"

namespace game {

class GameManager;

// One pooled floating label of the text manager: an ability or ultimate name, a damage number, a
// critical hit, a heal or a coin amount. It rises and fades by its kind's animation, at the caster's
// game speed, then hides, moves off screen and emits `available`.
class FloatingText : public engine::Node2D {
public:
    enum Mode : int64_t { ABILITY = 0, DAMAGE = 1, SPECIAL_DAMAGE = 2, HEAL = 3, ULTIMATE = 4, COIN = 5 };
    enum class Label { ABILITY, DAMAGE, GOLD, HEAL, ULTIMATE };

    static constexpr int BASE_LAYER = 3;
    static constexpr int SPECIAL_LAYER_RAISE = 4;
    static constexpr int ULTIMATE_LAYER_RAISE = 5;
    static constexpr int OFFSET_X = 8;
    static constexpr int OFFSET_Y = 6;
    static constexpr double MIN_ULTIMATE_SCALE = 0.75;
    static constexpr const char* FONT_PATH = "res://assets/themes/alagard.ttf";
    static constexpr int FONT_SIZE = 16;
    static inline const engine::Vector2 OFF_SCREEN{-100.0f, -100.0f};

    FloatingText();
    const char* get_class_name() const override { return "FloatingText"; }

    std::string new_text = "Ability";
    int64_t current_mode = ABILITY;
    // Settings come from here; found in the tree when not set.
    GameManager* game_manager = nullptr;

    engine::Signal<> available;

    void show_text(std::string_view target_text, int64_t text_mode, engine::Vector2 target_position,
                   double speed_scale = 1.0);

    // What is drawn now: the label style, its prefix and the whole line.
    Label label() const { return label_; }
    std::string_view prefix() const { return prefix_; }
    std::string shown_text() const { return std::string(prefix_) + translated_; }
    const std::string& current_animation() const { return animation_; }
    double animation_length() const;
    bool is_showing() const { return !animation_.empty() && animation_ != "RESET"; }

protected:
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    void animation_finished();

    Label label_ = Label::ABILITY;
    const char* prefix_ = ""; // "+" before heals and coins
    std::string translated_;
    std::string animation_ = "RESET";
    double speed_ = 1.0;
    double elapsed_ = 0.0;
    engine::Vector2 start_;
    engine::Ref<engine::Font> font_;
};

} // namespace game
