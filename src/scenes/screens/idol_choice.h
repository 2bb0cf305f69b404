#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/task.h"
#include "interfaces/idol_choice_interface.h"
#include "interfaces/window_interface.h"

namespace engine {
class Button;
class ColorRect;
class Control;
} // namespace engine

namespace game {

class AudioManagerInterface;

class GameManager;

class IdolCard;
class ItemResource;
class RNG;

// The boss idol choice: a full-screen overlay above everything that offers three boss idols, lets
// the player reroll single idols while the skill tree grants rerolls, and ends with one chosen idol or
// with the player backing out, in which case the battle keeps the offer for the next time.
class IdolChoice : public engine::CanvasLayer, public IdolChoiceInterface, public WindowInterface {
public:
    static constexpr int LAYER = 50;
    static constexpr int64_t TOTAL_REWARDS = 3;
    static constexpr float CARD_SPACING = 152.0f;
    static constexpr float CARD_RISE = 150.0f;
    static constexpr double BG_FADE_SEC = 1.0;
    static constexpr double REROLLS_AFTER_SEC = 0.5;
    static constexpr double CARD_STAGGER_SEC = 0.25;
    static constexpr double SELECT_FADE_SEC = 0.75;

    explicit IdolChoice(std::string name = "IdolChoice");
    const char* get_class_name() const override { return "IdolChoice"; }

    // Finds the record of an idol path (the composition root reads the record files).
    std::function<engine::Ref<ItemResource>(const std::string&)> find_item;
    // The game state whose window stack the choice opens on and whose idols it offers (none: the
    // choice opens on its own).
    GameManager* game_manager = nullptr;
    // The sound service of the cards' picks.
    AudioManagerInterface* audio = nullptr;
    // The game's random streams the offers are drawn from (none: the fault is reported, no card shown).
    RNG* rng = nullptr;

    // --- the screen's state while open
    std::vector<std::string> boss_rewards;
    std::vector<std::string> items_to_ignore;
    std::vector<std::string> reused_items;
    int64_t reused_rerolls = -1;
    int64_t rerolls_remaining = 0;

    void open(const Offer& offer, Finished finished, Cancelled cancelled) override;
    bool is_open() const { return screen_.get() != nullptr; }
    // The idol cards, left to right.
    std::vector<IdolCard*> item_buttons() const;
    // The idol paths on the cards, left to right.
    std::vector<std::string> shown_items() const;
    engine::Button* cancel_button() const;
    void _on_cancel_button_pressed();
    // Escape while the choice is open: backs out as the cancel button does (nothing once an idol is
    // chosen). The open choice is the front window, so Escape never reaches the battle behind it.
    void esc_pressed() override;

protected:
    void _exit_tree() override;

private:
    engine::Task opening();
    void reroll(IdolCard* card);
    void select(IdolCard* card);
    engine::Task finish_selection(std::string path);
    std::string path_of(const IdolCard* card) const;
    void close();

    Finished finished_;
    Cancelled cancelled_;
    engine::WeakRef<engine::Control> screen_;
    engine::WeakRef<engine::Control> cards_;
    engine::WeakRef<engine::Button> cancel_;
    std::vector<std::pair<engine::WeakRef<IdolCard>, std::string>> card_paths_;
    bool choosing_ = false;
};

} // namespace game
