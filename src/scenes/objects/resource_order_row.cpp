/*
 * Shows one entry of an ordered resource list (a hero class, an item or a spell) and turns clicks,
 * touches and drags on it into signals that carry the row's index. The list itself is not changed
 * here: moving or disabling an entry is just requested, while a new quantity or ascend choice is
 * stored in the row and then announced. setup() fills a row, release_to_pool() empties it for
 * reuse, and a later setup() must overwrite whatever the previous entry left. Mouse drags start in
 * _get_drag_data(), touch drags in _gui_input(), and both carry the same dictionary, which
 * _can_drop_data() and _drop_data() of the target row read. A touch press either becomes a drag by
 * moving or, timed in _process(), a hold that toggles the entry.
 */
#include "scenes/objects/resource_order_row.h"

#include <cmath>
#include <string>

#include "engine/input/input_event.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/os/time.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/spin_box.h"
#include "resources/char_class.h"
#include "resources/item_resource.h"
#include "resources/magic_resource.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {
engine::Ref<engine::Texture> art(const engine::Node& row, const std::string& path) {
    return path.empty() ? engine::Ref<engine::Texture>() : baked_texture(row, "res://" + path);
}

const engine::Color DIMMED(0.45f, 0.45f, 0.45f, 1.0f);

// Callers try one record type after another and rely on a null result when the variant holds a
// different one.
template <class T> T* record_of(const Variant& v) {
    return v.as_object<T>();
}
} // namespace

// Builds the child nodes once; setup() later just refills, shows or hides them. The passive
// children ignore the mouse so that presses on them reach the row itself. The row starts hidden
// and without per-frame processing.
ResourceOrderRow::ResourceOrderRow() : engine::Control("ResourceOrderRow") {
    set_custom_minimum_size(Vector2(WIDTH, HEIGHT));
    set_size(Vector2(WIDTH, HEIGHT));
    set_mouse_filter(MOUSE_FILTER_STOP);
    auto* back = create_child<engine::ColorRect>("Back");
    back->set_color(engine::Color(0.12f, 0.10f, 0.16f, 0.85f));
    back->set_size(Vector2(WIDTH, HEIGHT - 1));
    back->set_mouse_filter(MOUSE_FILTER_IGNORE);
    place_ = create_child<engine::Label>("Place");
    place_->set_position(Vector2(2, 2));
    place_->set_size(Vector2(16, 14));
    place_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    icon_ = create_child<CharIcon>("Icon");
    icon_->set_position(Vector2(19, 1));
    icon_->set_size(Vector2(16, 16));
    icon_->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    icon_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    name_ = create_child<LocalizedLabel>("Name");
    name_->set_position(Vector2(38, 2));
    name_->set_size(Vector2(110, 14));
    name_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    ban_ = create_child<engine::ColorRect>("RunBan");
    ban_->set_color(engine::Color(0.85f, 0.2f, 0.2f, 0.8f));
    ban_->set_position(Vector2(150, 6));
    ban_->set_size(Vector2(6, 6));
    ban_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    ban_->hide();
    options_button_ = create_child<engine::Button>("OptionsButton");
    options_button_->set_text("...");
    options_button_->set_position(Vector2(160, 1));
    options_button_->set_size(Vector2(22, 16));
    options_button_->set_focus_mode(FOCUS_NONE);
    options_button_->pressed.connect(this, [this] { _on_options_button_pressed(); });
    glossary_button_ = create_child<engine::Button>("GlossaryButton");
    glossary_button_->set_text("?");
    glossary_button_->set_position(Vector2(186, 1));
    glossary_button_->set_size(Vector2(20, 16));
    glossary_button_->set_focus_mode(FOCUS_NONE);
    glossary_button_->pressed.connect(this, [this] { _on_glossary_pressed(); });
    options_box_ = create_child<engine::ColorRect>("OptionsBox");
    static_cast<engine::ColorRect*>(options_box_)->set_color(engine::Color(0.2f, 0.16f, 0.26f, 0.95f));
    // The box hangs below the row, starting at y = HEIGHT, so the pointer can be over it while
    // outside the row's own rectangle.
    options_box_->set_position(Vector2(38, HEIGHT));
    options_box_->set_size(Vector2(168, 18));
    quantity_ = options_box_->create_child<engine::SpinBox>("Quantity");
    quantity_->set_position(Vector2(2, 1));
    quantity_->set_size(Vector2(80, 16));
    quantity_->set_step(1.0);
    quantity_->value_changed.connect(this, [this](double v) { _on_quantity_changed(v); });
    ascend_label_ = options_box_->create_child<engine::Label>("AscendLabel");
    ascend_label_->set_text("Asc");
    ascend_label_->set_position(Vector2(88, 2));
    ascend_label_->set_size(Vector2(24, 14));
    ascend_ = options_box_->create_child<engine::CheckBox>("Ascend");
    ascend_->set_position(Vector2(114, 1));
    ascend_->set_size(Vector2(16, 16));
    ascend_->toggled.connect(this, [this](bool on) { _on_ascend_toggled(on); });
    options_box_->hide();
    options_button_->hide();
    // Replaceable clock for timing the touch hold; now_msec() falls back to the engine's ticks
    // when it is empty.
    msec_clock = [] { return engine::Time::ticks_msec(); };
    set_process(false);
    hide();
}

// The connected callback captures this, so the connection must not outlive the row.
ResourceOrderRow::~ResourceOrderRow() {
    drag_end_.disconnect();
}

void ResourceOrderRow::_enter_tree() {
    engine::Control::_enter_tree();
    if (engine::SceneTree* tree = get_tree()) {
        // Dropping an earlier connection first keeps a row that enters the tree again from being
        // called twice per drag end.
        drag_end_.disconnect();
        // Fires for drags of other rows as well. It clears the touch state even when this row gets
        // no release event of its own.
        drag_end_ = engine::GuiManager::get(*tree).drag_ended.connect(this, [this](bool) { cancel_touch(); });
    }
    // Catches up on the picture that fill_display() skips while the row is outside the tree.
    show_icon();
}

void ResourceOrderRow::_exit_tree() {
    drag_end_.disconnect();
    engine::Control::_exit_tree();
}

uint64_t ResourceOrderRow::now_msec() const {
    return msec_clock ? msec_clock() : engine::Time::ticks_msec();
}

Dictionary ResourceOrderRow::drag_data(int64_t index) {
    Dictionary d;
    d.set(StringName("type"), std::string(DRAG_TYPE));
    d.set(StringName("from_index"), index);
    return d;
}

// Gives the row a new entry, whether it is fresh or reused. The state fields must be set before
// fill_display(), which reads them. A negative quantity limit is stored as 0, which is displayed
// with the infinite suffix.
void ResourceOrderRow::setup(const Variant& new_resource_data, int64_t new_index, bool new_is_disabled,
                             bool new_is_run_disabled, const std::string& new_resource_group,
                             bool ascend_enabled, int64_t quantity_limit) {
    // Changing the spin box's range can alter its value and raise value_changed; while this flag
    // is set the handlers ignore such changes, so filling the row is not reported as a user's
    // edit.
    configuring_ = true;
    // A press begun on the previous entry must not end as a hold that toggles the new one.
    cancel_touch();
    resource_data = new_resource_data;
    row_index = new_index;
    is_disabled = new_is_disabled;
    is_run_disabled = new_is_run_disabled;
    resource_group = new_resource_group;
    ascend_prio = ascend_enabled;
    quantity_max = std::max<int64_t>(quantity_limit, 0);
    showing_options = false;
    // Assume every option applies and show all controls; fill_display() just takes away those the
    // entry's type lacks, so a row that last held a spell gets its controls back here.
    options_available_ = true;
    options_box_->hide();
    options_button_->hide();
    ascend_label_->show();
    ascend_->show();
    quantity_->show();
    fill_display();
    show();
    configuring_ = false;
}

// The texture is set before cut(), which is applied to hero and item pictures but not to spell
// icons. An unknown or empty entry clears the picture.
void ResourceOrderRow::show_icon() {
    if (auto* c = record_of<CharClass>(resource_data)) {
        icon_->set_texture(art(*this, c->art.char_texture));
        static_cast<CharIcon*>(icon_)->cut();
    } else if (auto* item = record_of<ItemResource>(resource_data)) {
        icon_->set_texture(art(*this, item->item_texture));
        static_cast<CharIcon*>(icon_)->cut();
    } else if (auto* spell = record_of<MagicResource>(resource_data)) {
        icon_->set_texture(art(*this, spell->magic_icon));
    } else {
        icon_->set_texture(engine::Ref<engine::Texture>());
    }
}

// Heroes have a quantity and an ascend choice, items a quantity alone, and spells neither, so
// spells also lose the options button. Data of no known type shows "Error?" without options.
void ResourceOrderRow::fill_display() {
    if (auto* c = record_of<CharClass>(resource_data)) {
        name_->set_key(c->char_name);
        quantity_->set_min(0);
        quantity_->set_max(static_cast<double>(HERO_QUANTITY_MAX));
        ascend_->set_pressed_no_signal(ascend_prio);
    } else if (auto* item = record_of<ItemResource>(resource_data)) {
        name_->set_key(item->item_name);
        quantity_->set_min(0);
        quantity_->set_max(static_cast<double>(ITEM_QUANTITY_MAX));
        ascend_label_->hide();
        ascend_->hide();
    } else if (auto* spell = record_of<MagicResource>(resource_data)) {
        name_->set_key(spell->magic_name);
        options_available_ = false;
        ascend_label_->hide();
        ascend_->hide();
        quantity_->hide();
    } else {
        name_->set_key("Error?");
        options_available_ = false;
        ascend_label_->hide();
        ascend_->hide();
        quantity_->hide();
    }
    if (is_inside_tree()) show_icon();
    // Set after the branches above, so the value meets the range of the current entry's type and
    // not that of the last one.
    quantity_->set_value_no_signal(static_cast<double>(quantity_max));
    quantity_->set_suffix(quantity_max <= 0 ? INFINITE_SUFFIX : "");
    // Indexes count from 0, shown places from 1: row_index 0 reads "1".
    place_->set_text(std::to_string(row_index + 1));
    ban_->set_visible(is_run_disabled);
    set_modulate(is_disabled ? DIMMED : engine::Color::white());
}

// Clearing the data and setting the index to -1 detaches the row from its list. Fields not reset
// here, such as the quantity and the run ban, are overwritten by the next setup().
void ResourceOrderRow::release_to_pool() {
    cancel_touch();
    resource_data = Variant();
    resource_group.clear();
    row_index = -1;
    is_disabled = false;
    showing_options = false;
    options_available_ = false;
    options_box_->hide();
    options_button_->hide();
    hide();
}

void ResourceOrderRow::cancel_touch() {
    touch_active_ = false;
    touch_index_ = -1;
    touch_moved_too_far_ = false;
    touch_drag_started_ = false;
    touch_hold_triggered_ = false;
    set_process(false);
}

// Handles right clicks and the touch gesture; left-button drags come through _get_drag_data().
// Touch state follows a single finger, from its press to its release, a hold or a cancel.
void ResourceOrderRow::_gui_input(const engine::InputEvent& event) {
    if (!has_entry()) return;
    // Skips events emulated from another input kind, so that one touch is not handled a second
    // time as a mouse press.
    if (event.device == engine::InputEvent::DEVICE_ID_EMULATION) return;
    if (const auto* mb = event.as<engine::InputEventMouseButton>()) {
        if (mb->button_index == engine::MOUSE_BUTTON_RIGHT && mb->pressed) {
            accept_event();
            disable_toggled.emit(row_index);
        }
        return;
    }
    if (const auto* t = event.as<engine::InputEventScreenTouch>()) {
        if (t->pressed) {
            // A second finger is ignored while the first is tracked.
            if (touch_active_) return;
            touch_active_ = true;
            touch_index_ = t->index;
            touch_start_ = t->position;
            touch_start_msec_ = now_msec();
            touch_moved_too_far_ = touch_drag_started_ = touch_hold_triggered_ = false;
            set_process(true);
            accept_event();
        } else if (touch_active_ && t->index == touch_index_) {
            cancel_touch();
            accept_event();
        }
        return;
    }
    if (const auto* d = event.as<engine::InputEventScreenDrag>()) {
        if (!touch_active_ || d->index != touch_index_) return;
        accept_event();
        // Once the gesture is decided, further movement is swallowed without starting another
        // drag.
        if (touch_hold_triggered_ || touch_drag_started_) return;
        if ((d->position - touch_start_).length() < static_cast<float>(touch_drag_threshold)) return;
        // Movement past the threshold rules out the hold, even on a disabled row, which then does
        // nothing until the finger lifts.
        touch_moved_too_far_ = true;
        set_process(false);
        if (is_disabled) return;
        std::unique_ptr<engine::Control> preview = make_preview();
        if (!preview) {
            cancel_touch();
            return;
        }
        touch_drag_started_ = true;
        force_drag(drag_data(row_index), std::move(preview));
    }
}

// Runs just while a press is undecided. A touch_hold_duration of 0.5 gives 500 ms, so a press at
// 1200 fires on the first frame at 1700 or later. The clock must not run backwards, since the
// unsigned difference would wrap to a huge value.
void ResourceOrderRow::_process(double /*delta*/) {
    if (!touch_active_ || touch_moved_too_far_ || touch_drag_started_ || touch_hold_triggered_) {
        set_process(false);
        return;
    }
    const auto hold_ms = static_cast<uint64_t>(touch_hold_duration * 1000.0);
    if (now_msec() - touch_start_msec_ < hold_ms) return;
    touch_hold_triggered_ = true;
    // Ending the touch before emitting means the later release finds no active touch, and a
    // listener that refills the row meets a settled state.
    touch_active_ = false;
    set_process(false);
    disable_toggled.emit(row_index);
}

// A second row with the same entry serves as the preview. Its transparency is set after setup(),
// which assigns its own tint, and it ignores the mouse so that it does not cover the drop targets.
std::unique_ptr<engine::Control> ResourceOrderRow::make_preview() const {
    auto preview = std::make_unique<ResourceOrderRow>();
    preview->setup(resource_data, row_index, is_disabled, is_run_disabled, resource_group, ascend_prio,
                   quantity_max);
    preview->set_modulate(engine::Color(1.0f, 1.0f, 1.0f, 0.75f));
    preview->set_mouse_filter(MOUSE_FILTER_IGNORE);
    preview->set_process(false);
    return preview;
}

Variant ResourceOrderRow::_get_drag_data(const Vector2& /*at*/) {
    // During a touch the drag is started by _gui_input(), so this route stays closed to avoid a
    // second one.
    if (is_disabled || !has_entry() || touch_active_) return Variant();
    set_drag_preview(make_preview());
    return drag_data(row_index);
}

// Disabled and empty rows refuse drops. Just the presence of from_index is checked here;
// _drop_data() validates its value.
bool ResourceOrderRow::_can_drop_data(const Vector2& /*at*/, const Variant& data) const {
    if (is_disabled || !has_entry()) return false;
    if (data.get_type() != Variant::DICTIONARY) return false;
    const Dictionary d = data.as_dictionary();
    return d.get(StringName("type"), Variant()).as_string() == DRAG_TYPE && d.has(StringName("from_index"));
}

void ResourceOrderRow::_drop_data(const Vector2& /*at*/, const Variant& data) {
    const Dictionary d = data.as_dictionary();
    const Variant from_v = d.get(StringName("from_index"), int64_t{-1});
    const int64_t from = from_v.is_num() ? from_v.as_int() : -1;
    if (from < 0) return;
    // The target is an insertion position counted with the moved entry still in place. Dragging 1
    // onto row 4 emits (1, 5), placing it after that row; dragging 4 onto row 1 emits (4, 1),
    // placing it before.
    const int64_t target = from < row_index ? row_index + 1 : row_index;
    move_requested.emit(from, target);
}

void ResourceOrderRow::_mouse_entered() {
    if (options_available_) options_button_->show();
}

// An open options box keeps the button too, as that box lies outside the row's rectangle.
void ResourceOrderRow::_mouse_exited() {
    // Moving onto the row's own buttons keeps the options button.
    if (!showing_options && !get_global_rect().has_point(get_global_mouse_position()))
        options_button_->hide();
}

void ResourceOrderRow::_on_options_button_pressed() {
    if (!options_available_) return;
    showing_options = !showing_options;
    options_box_->set_visible(showing_options);
    options_button_->show();
}

// The fraction is cut off and 0 or less becomes 0, which switches the infinite suffix on. The
// stored value is updated before the signal, so listeners can read it from the row.
void ResourceOrderRow::_on_quantity_changed(double value) {
    if (configuring_) return;
    quantity_max = std::max<int64_t>(0, static_cast<int64_t>(value));
    quantity_->set_suffix(quantity_max <= 0 ? INFINITE_SUFFIX : "");
    quantity_changed.emit(row_index, quantity_max);
}

void ResourceOrderRow::_on_ascend_toggled(bool on) {
    if (configuring_) return;
    ascend_prio = on;
    ascend_toggled.emit(row_index, ascend_prio);
}

void ResourceOrderRow::_on_glossary_pressed() {
    if (!has_entry()) return;
    glossary_requested.emit(resource_data);
}

} // namespace game
