#pragma once

#include <cstdint>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/ui/button.h"
#include "resources/magic_resource.h"

namespace engine {
class Label;
class TextureRect;
} // namespace engine

namespace game {

// One spell of the spell panel's column: the spell's icon and its hotkey number. A click chooses the
// spell; the panel decides what follows.
class MagicButton : public engine::Button {
public:
    static constexpr float SIZE = 36.0f;
    static constexpr int64_t NO_SHORTCUT = -1;

    explicit MagicButton(engine::Ref<MagicResource> spell);
    const char* get_class_name() const override { return "MagicButton"; }

    engine::Ref<MagicResource> magic_resource;
    int64_t shortcut_number = NO_SHORTCUT;
    bool moused_over = false;

    void magic_pressed();
    void set_shortcut_number(int64_t new_number);
    void request_new_shortcut_number(int64_t target_number);
    // Full colour and enabled when the spell is affordable, dim grey otherwise (it still selects).
    void set_affordable(bool affordable);
    bool is_affordable() const { return affordable_; }

    engine::Label* shortcut_label() const { return shortcut_label_; }

    engine::Signal<MagicButton*, engine::Ref<MagicResource>> magic_selected;
    engine::Signal<engine::Ref<MagicResource>> magic_mouseover;
    engine::Signal<> magic_mouse_left;
    engine::Signal<MagicButton*, int64_t> new_shortcut_requested;

protected:
    // The spell's icon comes from the tree's texture cache.
    void _enter_tree() override;
    void _mouse_entered() override;
    void _mouse_exited() override;

private:
    engine::TextureRect* icon_ = nullptr;
    engine::Label* shortcut_label_ = nullptr;
    bool affordable_ = true;
};

} // namespace game
