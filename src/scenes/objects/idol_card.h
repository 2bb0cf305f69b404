#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "scenes/objects/localized_label.h"

namespace engine {
class AnimationPlayer;
class Button;
class Label;
class TextureCache;
class TextureRect;
} // namespace engine

namespace game {

class AudioManagerInterface;

class ItemResource;

// One boss idol on the idol choice: its name, picture and description, a select button, and on hover
// the reroll control with the rerolls left. It reports the player's wishes and changes nothing itself.
class IdolCard : public engine::Control {
public:
    static constexpr float WIDTH = 144.0f;
    static constexpr float HEIGHT = 196.0f;
    // Where the picture (the select button) rests; it floats a little above.
    static inline const engine::Vector2 PICTURE_AT{48.0f, 42.0f};
    static constexpr double REROLL_SWAP_SEC = 0.25;
    // The sound of a pick (the idol choice's; none: silent).
    AudioManagerInterface* audio = nullptr;

    // textures: where the card's art is loaded.
    IdolCard(engine::TranslationServer& translations, std::string name, engine::TextureCache* textures);
    const char* get_class_name() const override { return "IdolCard"; }

    engine::Ref<ItemResource> item_resource;
    // The rerolls the screen still allows; read on hover and after a reroll.
    std::function<int64_t()> rerolls_remaining;

    void show_item();
    // Called by the "reroll" animation as the idol is swapped.
    void reroll_new_item();
    void go_away();
    void _on_mouse_entered();
    void _on_mouse_exited();
    void _on_select_pressed();
    void _on_reroll_pressed();

    engine::Button* select_button() const { return select_button_; }
    engine::Button* reroll_button() const { return reroll_button_; }
    engine::Label* rerolls_left() const { return rerolls_left_; }
    LocalizedLabel* name_label() const { return name_label_; }
    LocalizedLabel* description_label() const { return description_label_; }
    engine::AnimationPlayer* animation_player() const { return anim_; }

    engine::Signal<> reroll_request;
    engine::Signal<> selected;

protected:
    void _enter_tree() override;
    void _mouse_entered() override { _on_mouse_entered(); }
    void _mouse_exited() override { _on_mouse_exited(); }

private:
    engine::TextureCache* textures_;
    engine::Button* select_button_ = nullptr;
    engine::Button* reroll_button_ = nullptr;
    engine::Label* rerolls_left_ = nullptr;
    LocalizedLabel* name_label_ = nullptr;
    LocalizedLabel* description_label_ = nullptr;
    engine::TextureRect* picture_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
    engine::AnimationPlayer* shine_ = nullptr;
};

} // namespace game
