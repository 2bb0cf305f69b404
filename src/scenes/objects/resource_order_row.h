#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/connection.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/control.h"

namespace engine {
class Button;
class CheckBox;
class Label;
class SpinBox;
class TextureRect;
} // namespace engine

namespace game {

class CharIcon;
class LocalizedLabel;

// One line of an autoplay priority list: place number, icon and name. The player drags it to another
// place (mouse or touch) and switches it off with a right click or a touch held still; its options box
// edits a quantity limit and, for heroes, an ascension mark. Rows are pooled (setup fills one,
// release_to_pool hides it) and never change the settings themselves: they report by signals.
class ResourceOrderRow : public engine::Control {
public:
    static constexpr float WIDTH = 210.0f;
    static constexpr float HEIGHT = 18.0f;
    static constexpr const char* DRAG_TYPE = "resource_order_row";
    static constexpr const char* INFINITE_SUFFIX = " = \u221e";
    static constexpr int64_t HERO_QUANTITY_MAX = 50;
    static constexpr int64_t ITEM_QUANTITY_MAX = 10000;

    ResourceOrderRow();
    ~ResourceOrderRow() override;
    const char* get_class_name() const override { return "ResourceOrderRow"; }

    // --- settings ---
    double touch_hold_duration = 0.55;
    double touch_drag_threshold = 14.0;
    // The monotonic millisecond clock the hold is timed with.
    std::function<uint64_t()> msec_clock;

    // --- state ---
    engine::Variant resource_data; // CharClass, ItemResource or MagicResource; nil in the pool
    std::string resource_group;
    int64_t row_index = -1;
    bool is_disabled = false;
    bool is_run_disabled = false;
    bool showing_options = false;
    int64_t quantity_max = 0;
    bool ascend_prio = false;

    void setup(const engine::Variant& new_resource_data, int64_t new_index, bool new_is_disabled,
               bool new_is_run_disabled, const std::string& new_resource_group = "",
               bool ascend_enabled = false, int64_t quantity_limit = 0);
    void release_to_pool();
    bool has_entry() const { return !resource_data.is_nil(); }
    bool touch_active() const { return touch_active_; }
    bool options_available() const { return options_available_; }

    // Handlers of the row's own controls.
    void _on_options_button_pressed();
    void _on_quantity_changed(double value);
    void _on_ascend_toggled(bool on);
    void _on_glossary_pressed();

    engine::Label* place_label() const { return place_; }
    LocalizedLabel* name_label() const { return name_; }
    engine::Button* options_button() const { return options_button_; }
    engine::Control* options_box() const { return options_box_; }
    engine::SpinBox* quantity_box() const { return quantity_; }
    engine::CheckBox* ascend_box() const { return ascend_; }
    engine::Control* run_ban_marker() const { return ban_; }

    engine::Signal<int64_t, int64_t> move_requested;
    engine::Signal<int64_t> disable_toggled;
    engine::Signal<int64_t, int64_t> quantity_changed;
    engine::Signal<int64_t, bool> ascend_toggled;
    // The glossary button: the entry to show in the glossary.
    engine::Signal<engine::Variant> glossary_requested;

    // Drag and drop (the GUI calls them).
    engine::Variant _get_drag_data(const engine::Vector2& at) override;
    bool _can_drop_data(const engine::Vector2& at, const engine::Variant& data) const override;
    void _drop_data(const engine::Vector2& at, const engine::Variant& data) override;
    bool touch_drag_started() const { return touch_drag_started_; }

    // The drag data of the row at index.
    static engine::Dictionary drag_data(int64_t index);
    // The preview that follows a dragged row: a copy at 75 % opacity that ignores the pointer.
    std::unique_ptr<engine::Control> make_preview() const;

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _gui_input(const engine::InputEvent& event) override;
    void _mouse_entered() override;
    void _mouse_exited() override;

private:
    void fill_display();
    // The record's picture, from the tree's texture cache (the row shows it as it enters one).
    void show_icon();
    void cancel_touch();
    uint64_t now_msec() const;

    bool configuring_ = false;
    bool options_available_ = false;
    engine::Label* place_ = nullptr;
    engine::TextureRect* icon_ = nullptr;
    LocalizedLabel* name_ = nullptr;
    engine::ColorRect* ban_ = nullptr;
    engine::Button* options_button_ = nullptr;
    engine::Button* glossary_button_ = nullptr;
    engine::Control* options_box_ = nullptr;
    engine::SpinBox* quantity_ = nullptr;
    engine::CheckBox* ascend_ = nullptr;
    engine::Label* ascend_label_ = nullptr;
    engine::Connection drag_end_;

    bool touch_active_ = false;
    int touch_index_ = -1;
    engine::Vector2 touch_start_;
    uint64_t touch_start_msec_ = 0;
    bool touch_moved_too_far_ = false;
    bool touch_drag_started_ = false;
    bool touch_hold_triggered_ = false;
};

} // namespace game
