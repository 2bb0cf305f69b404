#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "engine/ui/v_box_container.h"

namespace engine {
class Control;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;

// The result of an event's dice roll: a compact row with a result icon and the roll, and a detailed
// list of the roll, one row per assisting hero (portrait, name, "+ 1"), the total with its result icon
// and the difficulty. The icons are green when the total reaches the difficulty, red when it falls
// short.
class DiceOutcome : public engine::Control {
public:
    static constexpr float WIDTH = 220.0f;
    static constexpr float ROW = 12.0f;
    static const engine::Color SUCCESS;
    static const engine::Color FAILURE;

    struct Modifier {
        std::string description;
        std::string texture;
        int64_t amount = 0;
    };

    explicit DiceOutcome(engine::TranslationServer& translations, std::string name = "DiceOutcome");
    const char* get_class_name() const override { return "DiceOutcome"; }

    void setup_outcome(int64_t dice_roll, int64_t minimum, const std::vector<Modifier>& modifiers);
    // Shows the detailed list in place of the compact row.
    void expand_details();
    int64_t total() const { return total_; }
    bool succeeded() const { return succeeded_; }

    engine::Signal<> expanded_details;

    // --- Parts (tests)
    engine::Control* compact_row() const { return compact_; }
    engine::Control* details() const { return details_; }
    LocalizedLabel* difficulty_label() const { return difficulty_; }
    LocalizedLabel* roll_label() const { return roll_; }
    LocalizedLabel* compact_total() const { return compact_total_; }
    LocalizedLabel* total_label() const { return total_label_; }
    engine::TextureRect* compact_icon() const { return compact_icon_; }
    engine::TextureRect* total_icon() const { return total_icon_; }
    AudioButton* details_button() const { return details_button_; }
    // The modifier rows, in order.
    std::vector<engine::Control*> modifier_rows() const;

protected:
    // The result icons' art comes from the tree's texture cache.
    void _enter_tree() override;

private:
    int64_t total_ = 0;
    bool succeeded_ = false;
    engine::Control* compact_ = nullptr;
    engine::TextureRect* compact_icon_ = nullptr;
    LocalizedLabel* compact_total_ = nullptr;
    AudioButton* details_button_ = nullptr;
    engine::VBoxContainer* details_ = nullptr;
    LocalizedLabel* roll_ = nullptr;
    engine::Control* template_row_ = nullptr;
    engine::Control* total_row_ = nullptr;
    engine::TextureRect* total_icon_ = nullptr;
    LocalizedLabel* total_label_ = nullptr;
    LocalizedLabel* difficulty_ = nullptr;
    std::vector<engine::Control*> rows_;
};

} // namespace game
