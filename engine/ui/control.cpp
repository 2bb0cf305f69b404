/*
 * Turns anchors, offsets and minimum sizes into a control's position and size, and resolves its
 * theme items. The placement setters write anchors and offsets, then call update_rect, which
 * derives the rect and hands it to apply_rect; a changed size sends child controls down the same
 * path. A minimum size change is announced to a parent container before the control recomputes its
 * own rect. Theme changes raise a counter, call _theme_changed and remeasure, while lookups go
 * from overrides through the parent chain's themes to the defaults. Focus, hover and drag requests
 * are passed to the tree's GuiManager.
 */
#include "engine/ui/control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/container.h"
#include "engine/ui/gui_manager.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"

namespace engine {

namespace {

// Per axis of a preset: BEGIN, CENTER, END or WIDE.
enum class PresetAxis { BEGIN, CENTER, END, WIDE };

void preset_axes(Control::LayoutPreset preset, PresetAxis& h, PresetAxis& v) {
    using P = PresetAxis;
    // Rows are indexed by the number of the LayoutPreset, horizontal axis first, so they must stay
    // in the order of that enum. PRESET_CENTER_LEFT is 4, and row 4 gives BEGIN across and CENTER
    // down.
    static constexpr P table[][2] = {
        {P::BEGIN, P::BEGIN},   {P::END, P::BEGIN},    {P::BEGIN, P::END},   {P::END, P::END},
        {P::BEGIN, P::CENTER},  {P::CENTER, P::BEGIN}, {P::END, P::CENTER},  {P::CENTER, P::END},
        {P::CENTER, P::CENTER}, {P::BEGIN, P::WIDE},   {P::WIDE, P::BEGIN},  {P::END, P::WIDE},
        {P::WIDE, P::END},      {P::WIDE, P::CENTER},  {P::CENTER, P::WIDE}, {P::WIDE, P::WIDE},
    };
    // A value cast from outside the enum lands on the first or last preset instead of reading past
    // the table.
    const int i = std::clamp(int(preset), 0, int(Control::PRESET_FULL_RECT));
    h = table[i][0];
    v = table[i][1];
}

// Equal anchors pin both sides to one point of the parent, so the size comes from the offsets
// alone; only WIDE spreads them, which makes the size follow the parent's.
void axis_anchors(PresetAxis a, float& begin, float& end) {
    switch (a) {
        case PresetAxis::BEGIN:
            begin = end = 0.0f;
            break;
        case PresetAxis::CENTER:
            begin = end = 0.5f;
            break;
        case PresetAxis::END:
            begin = end = 1.0f;
            break;
        case PresetAxis::WIDE:
            begin = 0.0f;
            end = 1.0f;
            break;
    }
}

// The offsets assume the anchors axis_anchors gives for the same axis value. END with size 40 and
// margin 10 gives -50 and -10, measured back from the parent's far edge. CENTER ignores the margin
// and WIDE ignores the size.
void axis_offsets(PresetAxis a, float size, float margin, float& begin, float& end) {
    switch (a) {
        case PresetAxis::BEGIN:
            begin = margin;
            end = margin + size;
            break;
        case PresetAxis::CENTER:
            // Rounding half the size down keeps an odd size on whole offsets: size 25 gives -12
            // and 13, still 25 apart.
            begin = -std::floor(size / 2.0f);
            end = begin + size;
            break;
        case PresetAxis::END:
            begin = -margin - size;
            end = -margin;
            break;
        case PresetAxis::WIDE:
            begin = margin;
            end = -margin;
            break;
    }
}

} // namespace

Control::Control() : Control("Control") {}

Control::Control(std::string name) : CanvasItem(std::move(name)) {
    // The kind bit is what as_control tests before its static_cast, so a control without it would
    // be skipped by the layout and theme walks.
    add_kind(KIND_CONTROL);
    // The base constructor runs first, so "Control" heads the type list and derived names follow;
    // lookups read the list backwards and meet the most derived name first.
    add_theme_type("Control");
    tree_entered.connect(this, &Control::on_tree_entered);
    tree_exiting.connect(this, &Control::on_tree_exiting);
}

Control::~Control() {
    // From here on as_control returns null for this node, so the walks over parents and children
    // no longer treat the half-destroyed object as a control.
    remove_kind(KIND_CONTROL);
    if (GuiManager* gui = GuiManager::find(get_tree())) gui->control_removed(this);
}

// --- Anchors and offsets ----------------------------------------------------------------------------

void Control::set_anchor(Side side, float anchor, bool keep_offset) {
    const Vector2 parent = get_parent_area_size();
    const float length = (side == SIDE_LEFT || side == SIDE_RIGHT) ? parent.x : parent.y;
    // With keep_offset the stored offset keeps its number and the side moves with the anchor;
    // without it the offset absorbs the change.
    if (!keep_offset) {
        // Keep the side where it is: its position is anchor * length + offset.
        const float edge = anchor_[side] * length + offset_[side];
        // In a parent 200 wide, a left side at anchor 0 and offset 30 moved to anchor 0.5 gets
        // offset 30 - 100 = -70, which is still at 30.
        offset_[side] = edge - anchor * length;
    }
    anchor_[side] = anchor;
    update_rect();
}

void Control::set_offset(Side side, float offset) {
    offset_[side] = offset;
    update_rect();
}

void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
    PresetAxis h, v;
    preset_axes(preset, h, v);
    float a[4];
    axis_anchors(h, a[SIDE_LEFT], a[SIDE_RIGHT]);
    axis_anchors(v, a[SIDE_TOP], a[SIDE_BOTTOM]);
    // The plain assignment leaves the offsets alone, so the rect moves with the new anchors. The
    // set_anchor branch passes false and so rewrites the offsets, which holds the sides where they
    // are.
    for (int s = 0; s < 4; ++s) {
        if (!keep_offsets)
            anchor_[s] = a[s];
        else
            set_anchor(Side(s), a[s], false);
    }
    update_rect();
}

void Control::set_offsets_preset(LayoutPreset preset, float margin) {
    PresetAxis h, v;
    preset_axes(preset, h, v);
    // The offsets are built from the shown size, raised to the minimum, and only fit if the
    // anchors already match the preset.
    const Vector2 size = max_vector(size_, get_combined_minimum_size());
    axis_offsets(h, size.x, margin, offset_[SIDE_LEFT], offset_[SIDE_RIGHT]);
    axis_offsets(v, size.y, margin, offset_[SIDE_TOP], offset_[SIDE_BOTTOM]);
    update_rect();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, float margin) {
    // Anchors go first, and this call already runs update_rect, so the offsets are then built from
    // the size the new anchors produced. A full-rect control with zero offsets switched to the top
    // left has shrunk to its minimum size by then.
    set_anchors_preset(preset);
    set_offsets_preset(preset, margin);
}

// --- Rect -------------------------------------------------------------------------------------------

Vector2 Control::get_parent_area_size() const {
    // This is the parent's size after its own minimum was applied, so children are anchored to
    // what is shown. Only a direct parent control counts; under any other node the viewport is the
    // area.
    if (const Control* parent = get_parent_control()) return parent->size_;
    return get_viewport_rect().size;
}

void Control::set_position(const Vector2& position) {
    const Vector2 parent = get_parent_area_size();
    offset_[SIDE_LEFT] = position.x - anchor_[SIDE_LEFT] * parent.x;
    offset_[SIDE_TOP] = position.y - anchor_[SIDE_TOP] * parent.y;
    // The far sides are written from size_, the shown size. After a move the offsets therefore ask
    // for that size, even if set_size had asked for less than the minimum.
    offset_[SIDE_RIGHT] = position.x + size_.x - anchor_[SIDE_RIGHT] * parent.x;
    offset_[SIDE_BOTTOM] = position.y + size_.y - anchor_[SIDE_BOTTOM] * parent.y;
    update_rect();
}

void Control::set_size(const Vector2& size) {
    const Vector2 parent = get_parent_area_size();
    // The requested size is kept in the offsets; the minimum size only clamps what is shown, so
    // the control returns to it when the minimum shrinks.
    const Vector2 s = max_vector(size, Vector2());
    // With a minimum of 60, a request for 40 is stored as 40 but shown as 60; when the minimum
    // falls to 20, update_rect brings back 40.
    offset_[SIDE_RIGHT] = position_.x + s.x - anchor_[SIDE_RIGHT] * parent.x;
    offset_[SIDE_BOTTOM] = position_.y + s.y - anchor_[SIDE_BOTTOM] * parent.y;
    update_rect();
}

void Control::set_rect(const Rect2& rect) {
    const Vector2 parent = get_parent_area_size();
    offset_[SIDE_LEFT] = rect.position.x - anchor_[SIDE_LEFT] * parent.x;
    offset_[SIDE_TOP] = rect.position.y - anchor_[SIDE_TOP] * parent.y;
    offset_[SIDE_RIGHT] = rect.get_end().x - anchor_[SIDE_RIGHT] * parent.x;
    offset_[SIDE_BOTTOM] = rect.get_end().y - anchor_[SIDE_BOTTOM] * parent.y;
    update_rect();
}

void Control::set_rect_from_container(const Rect2& rect) {
    // With zero anchors the offsets equal the rect in the container's coordinates, and a later
    // resize of the container leaves the child where it is until the next layout pass places it
    // again.
    for (float& a : anchor_)
        a = 0.0f;
    offset_[SIDE_LEFT] = rect.position.x;
    offset_[SIDE_TOP] = rect.position.y;
    offset_[SIDE_RIGHT] = rect.get_end().x;
    offset_[SIDE_BOTTOM] = rect.get_end().y;
    update_rect();
}

// The minimum size is applied here and never written back to the offsets. In a parent 480 wide,
// anchors 0 and 1 with offsets 10 and -10 give position 10 and size 460; a minimum of 500 keeps
// position 10 and lets the control run to 510. Sides that cross give a negative size, which the
// minimum also raises.
void Control::update_rect() {
    const Vector2 parent = get_parent_area_size();
    const Vector2 pos(anchor_[SIDE_LEFT] * parent.x + offset_[SIDE_LEFT],
                      anchor_[SIDE_TOP] * parent.y + offset_[SIDE_TOP]);
    const Vector2 end(anchor_[SIDE_RIGHT] * parent.x + offset_[SIDE_RIGHT],
                      anchor_[SIDE_BOTTOM] * parent.y + offset_[SIDE_BOTTOM]);
    apply_rect(pos, max_vector(end - pos, get_combined_minimum_size()));
}

void Control::apply_rect(const Vector2& position, const Vector2& size) {
    const bool size_changed = size != size_;
    position_ = position;
    // A move alone ends here: children are placed relative to this control, so neither they nor
    // the resized listeners are concerned.
    if (!size_changed) return;
    // The size must be stored before the hook, the signal and the children run, because the
    // children read it through get_parent_area_size.
    size_ = size;
    queue_redraw();
    _resized();
    resized.emit();
    // The recursion goes down only as far as sizes change. The child count is read again on each
    // round, since a resized handler may add or remove children.
    for (int i = 0; i < get_child_count(); ++i)
        if (Control* child = as_control(get_child(i))) child->update_rect();
}

Vector2 Control::get_global_position() const {
    // This is where the local point (0, 0) lands, so rotation or scale about a pivot moves it away
    // from the plain position.
    return get_global_transform().origin;
}

void Control::set_global_position(const Vector2& position) {
    const CanvasItem* parent = get_parent_item();
    // The point is brought into the space of the parent item, which may be a canvas item that is
    // no control, because position_ is relative to that parent.
    set_position(parent ? parent->get_global_transform().affine_inverse().xform(position) : position);
}

Rect2 Control::get_global_rect() const {
    // Scale is applied but rotation is not: the rect stays upright from the transformed origin.
    return Rect2(get_global_position(), size_ * get_global_transform().get_scale());
}

Rect2 Control::get_screen_rect() const {
    return get_global_transform_with_canvas().xform(Rect2(Vector2(), size_));
}

// Scale, rotation and pivot take effect only in get_transform. Offsets and size_ stay as they are,
// so the layout goes on working with the unscaled box.
void Control::set_scale(const Vector2& scale) {
    scale_ = scale;
}

void Control::set_rotation(float radians) {
    rotation_ = radians;
}

void Control::set_pivot_offset(const Vector2& pivot) {
    pivot_ = pivot;
}

Transform2D Control::get_transform() const {
    Transform2D t(rotation_, scale_, Vector2());
    // The origin is chosen so that the pivot stays put under rotation and scale. On one axis,
    // position 100, pivot 50 and scale 2 give origin 100 + 50 - 100 = 50, and the pivot maps to 50
    // + 2 * 50 = 150, which is position plus pivot.
    t.origin = position_ + pivot_ - t.basis_xform(pivot_);
    return t;
}

TweenProperty<Vector2> Control::position_property() {
    // Animated values go through the setter, so the offsets move along and a later update_rect
    // does not undo them. The lambdas hold a bare pointer to this control.
    return {[this](const Vector2& v) { set_position(v); }, [this] { return position_; }, this};
}
TweenProperty<Vector2> Control::size_property() {
    // The getter reads the shown size while the setter stores a requested one, so the two differ
    // whenever the request is below the minimum.
    return {[this](const Vector2& v) { set_size(v); }, [this] { return size_; }, this};
}
TweenProperty<Vector2> Control::scale_property() {
    return {[this](const Vector2& v) { set_scale(v); }, [this] { return scale_; }, this};
}
TweenProperty<Vector2> Control::custom_minimum_size_property() {
    return {[this](const Vector2& v) { set_custom_minimum_size(v); }, [this] { return custom_minimum_size_; },
            this};
}

// --- Minimum size -----------------------------------------------------------------------------------

void Control::set_custom_minimum_size(const Vector2& size) {
    const Vector2 s = max_vector(size, Vector2());
    // Negative parts were raised to zero first, so an equal request, even one given as a negative,
    // causes no new layout.
    if (s == custom_minimum_size_) return;
    custom_minimum_size_ = s;
    update_minimum_size();
}

Vector2 Control::get_minimum_size() const {
    return _get_minimum_size();
}

Vector2 Control::get_combined_minimum_size() const {
    return max_vector(custom_minimum_size_, _get_minimum_size());
}

Vector2 Control::get_layout_box() const {
    const Control* parent = get_parent_control();
    const Container* container = parent != nullptr && parent->is_kind(KIND_CONTAINER)
                                     ? static_cast<const Container*>(parent)
                                     : nullptr;
    Vector2 box;
    // Outside a container the box is what the anchors and offsets ask for, without the content's
    // minimum. Using size_ instead would feed text back the size it had itself forced.
    if (container == nullptr) {
        const Vector2 area = get_parent_area_size();
        box.x = anchor_[SIDE_RIGHT] * area.x + offset_[SIDE_RIGHT] - anchor_[SIDE_LEFT] * area.x -
                offset_[SIDE_LEFT];
        box.y = anchor_[SIDE_BOTTOM] * area.y + offset_[SIDE_BOTTOM] - anchor_[SIDE_TOP] * area.y -
                offset_[SIDE_TOP];
        return max_vector(max_vector(box, Vector2()), custom_minimum_size_);
    }
    const Vector2 content = _get_minimum_size();
    const auto* boxes = dynamic_cast<const BoxContainer*>(container);
    // These containers are taken to fill their child on both axes; a box container does so only
    // across its direction, so a vertical one bounds the width but not the height.
    const bool fills_both = dynamic_cast<const MarginContainer*>(container) != nullptr ||
                            dynamic_cast<const PanelContainer*>(container) != nullptr ||
                            dynamic_cast<const CenterContainer*>(container) != nullptr;
    const bool centres = dynamic_cast<const CenterContainer*>(container) != nullptr;
    Vector2 parent_box;
    bool parent_box_known = false;
    // Answers for one axis, where 0 means that nothing but the content limits it. The half pixel
    // of slack keeps rounding from passing for extra room: content 100 in a size of 100.3 counts
    // as set by the content, while a size of 140 is returned as the room.
    auto axis = [&](float Vector2::*a, bool vertical) {
        // Given more than the content asks: that is the container's room for it.
        if (content.*a + 0.5f < size_.*a) return size_.*a;
        const bool fills = fills_both || (boxes != nullptr && boxes->is_vertical() != vertical);
        if (!fills) return 0.0f;
        // The parent's box is asked for at most once for both axes, and only when needed, since
        // the call may climb through a whole chain of nested containers.
        if (!parent_box_known) {
            parent_box = container->get_layout_box();
            parent_box_known = true;
        }
        if (parent_box.*a <= 0.0f) return 0.0f;
        // What the container has beyond the child counts as its margins: container 200 and child
        // 180 leave 20, so a parent box of 150 offers 130. A centred child does not fill its
        // container, so there the difference is free space and nothing is taken off.
        const float margins = centres ? 0.0f : std::max(0.0f, container->size_.*a - size_.*a);
        return std::max(0.0f, parent_box.*a - margins);
    };
    box.x = axis(&Vector2::x, false);
    box.y = axis(&Vector2::y, true);
    return max_vector(box, custom_minimum_size_);
}

void Control::update_minimum_size() {
    // Listeners run before update_rect, so they still see the old size. The control's own rect is
    // then recomputed at once, without waiting for the container's layout pass.
    minimum_size_changed.emit();
    notify_parent_minimum_size_changed();
    update_rect();
}

void Control::notify_parent_minimum_size_changed() {
    // Only a direct parent that is a container is told; a plain control does not size itself from
    // its children.
    if (Container* parent = as_container(get_parent())) parent->child_minimum_size_changed();
}

void Control::set_h_size_flags(int flags) {
    if (h_flags_ == flags) return;
    h_flags_ = flags;
    // Flags matter only to a parent container and leave the minimum size alone, so a new sort is
    // enough.
    if (Container* parent = as_container(get_parent())) parent->queue_sort();
}

void Control::set_v_size_flags(int flags) {
    if (v_flags_ == flags) return;
    v_flags_ = flags;
    if (Container* parent = as_container(get_parent())) parent->queue_sort();
}

void Control::set_stretch_ratio(float ratio) {
    // Negative values and NaN both fail the comparison and become 0.
    stretch_ratio_ = ratio > 0.0f ? ratio : 0.0f;
    if (Container* parent = as_container(get_parent())) parent->queue_sort();
}

// --- Input and focus --------------------------------------------------------------------------------

void Control::accept_event() {
    if (GuiManager* gui = get_gui()) gui->accept_event();
}

bool Control::has_point(const Vector2& p) const {
    // The far edges are excluded, so two controls side by side never both claim the edge they
    // share: with width 100, x = 99.9 is inside and x = 100 is not.
    return p.x >= 0.0f && p.y >= 0.0f && p.x < size_.x && p.y < size_.y;
}

bool Control::is_hovered() const {
    const GuiManager* gui = get_gui();
    return gui && gui->get_hovered_control() == this;
}

void Control::set_focus_mode(FocusMode mode) {
    focus_mode_ = mode;
    if (mode == FOCUS_NONE && has_focus()) release_focus();
}

void Control::grab_focus() {
    // The tree check has to come first, because the next line dereferences get_tree(). A control
    // that cannot take focus ignores the request silently.
    if (focus_mode_ == FOCUS_NONE || !is_inside_tree()) return;
    GuiManager::get(*get_tree()).grab_focus(this);
}

void Control::release_focus() {
    if (GuiManager* gui = get_gui()) gui->release_focus(this);
}

bool Control::has_focus() const {
    const GuiManager* gui = get_gui();
    return gui && gui->get_focus_owner() == this;
}

std::string Control::get_tooltip(const Vector2&) const {
    return tooltip_text_;
}

std::unique_ptr<Control> Control::_make_custom_tooltip(const std::string& text) {
    return tooltip_hook_ ? tooltip_hook_(text) : nullptr;
}

void Control::set_drag_preview(std::unique_ptr<Control> preview) {
    // Without a manager the preview is not moved on, and is destroyed when this function returns.
    if (GuiManager* gui = get_gui()) gui->set_drag_preview(std::move(preview));
}

void Control::force_drag(const Variant& data, std::unique_ptr<Control> preview) {
    if (!is_inside_tree()) {
        push_error("Control::force_drag: the control is not inside the tree.");
        return;
    }
    GuiManager::get(*get_tree()).force_drag(this, data, std::move(preview));
}

bool Control::is_drag_successful() const {
    const GuiManager* gui = get_gui();
    return gui && gui->is_drag_successful();
}

Control* Control::get_parent_control() const {
    // The chain of parent controls ends at the first parent that is no control, so a plain node in
    // between cuts off both parent sizing and inherited themes.
    return as_control(get_parent());
}

GuiManager* Control::get_gui() const {
    return GuiManager::find(get_tree());
}

// --- Theme ------------------------------------------------------------------------------------------

void Control::set_theme(Ref<Theme> theme) {
    theme_ = std::move(theme);
    notify_theme_changed();
}

void Control::set_theme_type_variation(std::string variation) {
    type_variation_ = std::move(variation);
    notify_theme_changed();
}

void Control::notify_theme_changed() {
    // The counter grows before the hook runs, so a theme_key taken inside _theme_changed already
    // differs from an older one. Child controls are told too, as they may inherit from this theme.
    ++theme_changes_;
    _theme_changed();
    queue_redraw();
    update_minimum_size();
    for (int i = 0; i < get_child_count(); ++i)
        if (Control* child = as_control(get_child(i))) child->notify_theme_changed();
}

// A type and a member name go in, neither of which parentheses would suit.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ROWGUARD_OVERRIDE_FUNCS(Kind, Type, map)                                                             \
    void Control::add_theme_##Kind##_override(const std::string& name, Type value) {                         \
        /* The same value again changes nothing, and is not measured again. */                               \
        if (auto it = map.find(name); it != map.end() && it->second == value) return;                        \
        map[name] = std::move(value);                                                                        \
        ++theme_changes_;                                                                                    \
        _theme_changed();                                                                                    \
        queue_redraw();                                                                                      \
        update_minimum_size();                                                                               \
    }                                                                                                        \
    void Control::remove_theme_##Kind##_override(const std::string& name) {                                  \
        if (map.erase(name) == 0) return;                                                                    \
        ++theme_changes_;                                                                                    \
        _theme_changed();                                                                                    \
        queue_redraw();                                                                                      \
        update_minimum_size();                                                                               \
    }

// Each line defines an add and remove pair for one map. Unlike set_theme, an override does not
// notify the children, because lookups read overrides only from the control itself.
ROWGUARD_OVERRIDE_FUNCS(color, const Color&, color_overrides_)
ROWGUARD_OVERRIDE_FUNCS(constant, int, constant_overrides_)
ROWGUARD_OVERRIDE_FUNCS(font, Ref<Font>, font_overrides_)
ROWGUARD_OVERRIDE_FUNCS(font_size, int, font_size_overrides_)
ROWGUARD_OVERRIDE_FUNCS(stylebox, Ref<StyleBox>, style_overrides_)
#undef ROWGUARD_OVERRIDE_FUNCS
// NOLINTEND(bugprone-macro-parentheses)

namespace {

// The themes consulted for a control, in order: its own and its ancestors', the project's, the
// engine's.
template <class Fn> const void* for_each_theme(const Control* self, Fn&& fn) {
    // The search stops at the first non-null result. Since fn tries its whole list of types on one
    // theme before the next is asked, a nearer theme's item for a base type beats a farther
    // theme's item for a derived type.
    for (const Control* c = self; c; c = c->get_parent_control())
        if (c->get_theme())
            if (const void* found = fn(*c->get_theme())) return found;
    if (const void* found = fn(*Theme::get_project_default())) return found;
    return fn(*Theme::get_engine_default());
}

} // namespace

bool Control::ThemeKey::operator==(const ThemeKey& o) const {
    // A negative count makes the key unequal even to itself, so a default key, or one from too
    // long a chain, forces a fresh lookup.
    if (themes < 0 || revision != o.revision || changes != o.changes || themes != o.themes) return false;
    for (int i = 0; i < themes; ++i)
        if (chain[i] != o.chain[i]) return false;
    return true;
}

Control::ThemeKey Control::theme_key() const {
    ThemeKey key;
    key.revision = Theme::revision();
    key.changes = theme_changes_;
    key.themes = 0;
    for (const Control* c = this; c; c = c->get_parent_control()) {
        if (!c->theme_) continue;
        // The check comes only when another theme turns up, so four themes still fit and the fifth
        // marks the key as unusable.
        if (key.themes == ThemeKey::MAX_THEMES) {
            key.themes = -1;
            break;
        }
        key.chain[key.themes++] = c->theme_.get();
    }
    return key;
}

void Control::theme_types(std::vector<std::string>& out) const {
    out.clear();
    std::string type = type_variation_;
    // The depth limit ends the walk when variations name each other as base in a circle.
    for (int depth = 0; !type.empty() && depth < 8; ++depth) {
        out.push_back(type);
        std::string base;
        // The answer is left in base; returning this is merely a non-null sign to stop at the
        // nearest theme that names one.
        for_each_theme(this, [&](const Theme& t) -> const void* {
            base = t.get_type_variation_base(type);
            return base.empty() ? nullptr : this;
        });
        type = base;
    }
    for (auto it = theme_types_.rbegin(); it != theme_types_.rend(); ++it)
        out.emplace_back(*it);
}

// The pointer returned leads into a theme's own storage, so the getters copy the value out at
// once. Null means that no theme in the chain has the item for any of the types.
template <class T>
const T* Control::find_theme_item(const Control* self, const std::string& name,
                                  const T* (Theme::*find)(std::string_view, std::string_view) const) {
    // Without a variation the type names can be read in place, which spares building a list of
    // strings.
    if (self->type_variation_.empty()) {
        // No variation: the control's own types, the most derived first, read where they stand.
        return static_cast<const T*>(for_each_theme(self, [&](const Theme& t) -> const void* {
            for (auto type = self->theme_types_.rbegin(); type != self->theme_types_.rend(); ++type)
                if (const T* item = (t.*find)(name, *type)) return item;
            return nullptr;
        }));
    }
    // The type chain, in a list kept between lookups (a lookup never runs inside another).
    thread_local std::vector<std::string> types;
    self->theme_types(types);
    return static_cast<const T*>(for_each_theme(self, [&](const Theme& t) -> const void* {
        for (const std::string& type : types)
            if (const T* item = (t.*find)(name, type)) return item;
        return nullptr;
    }));
}

Color Control::get_theme_color(const std::string& name) const {
    if (auto it = color_overrides_.find(name); it != color_overrides_.end()) return it->second;
    const Color* c = find_theme_item<Color>(this, name, &Theme::find_color);
    return c ? *c : Color::white();
}

int Control::get_theme_constant(const std::string& name) const {
    if (auto it = constant_overrides_.find(name); it != constant_overrides_.end()) return it->second;
    const int* c = find_theme_item<int>(this, name, &Theme::find_constant);
    return c ? *c : 0;
}

Ref<Font> Control::get_theme_font(const std::string& name) const {
    // An override holding a null font is passed over and the themes are asked instead.
    if (auto it = font_overrides_.find(name); it != font_overrides_.end() && it->second) return it->second;
    if (const Ref<Font>* f = find_theme_item<Ref<Font>>(this, name, &Theme::find_font)) return *f;
    // Default fonts are tried only after the named item was missing from every theme, so a "font"
    // item in the engine theme beats a default font set on a nearer theme.
    const void* found = for_each_theme(this, [](const Theme& t) -> const void* {
        return t.get_default_font() ? &t.get_default_font() : nullptr;
    });
    return found ? *static_cast<const Ref<Font>*>(found) : Font::get_default();
}

int Control::get_theme_font_size(const std::string& name) const {
    // Zero or a negative override counts as not set, just as a theme's default size does below.
    if (auto it = font_size_overrides_.find(name); it != font_size_overrides_.end() && it->second > 0)
        return it->second;
    if (const int* s = find_theme_item<int>(this, name, &Theme::find_font_size)) return *s;
    // The lambda hands back the theme itself as the sign of success, and the size is then read
    // from it.
    const void* found = for_each_theme(
        this, [](const Theme& t) -> const void* { return t.get_default_font_size() > 0 ? &t : nullptr; });
    return found ? static_cast<const Theme*>(found)->get_default_font_size() : Theme::DEFAULT_FONT_SIZE;
}

Ref<StyleBox> Control::get_theme_stylebox(const std::string& name) const {
    if (auto it = style_overrides_.find(name); it != style_overrides_.end() && it->second) return it->second;
    const Ref<StyleBox>* s = find_theme_item<Ref<StyleBox>>(this, name, &Theme::find_stylebox);
    // No style box found gives a null Ref, so callers have to test it before use.
    return s ? *s : Ref<StyleBox>();
}

// --- Clipping, visibility, tree ---------------------------------------------------------------------

void Control::set_clip_contents(bool clip) {
    clip_contents_ = clip;
    queue_redraw();
}

bool Control::_get_clip_rect(Rect2& rect) const {
    // When clipping is off, rect is left untouched and must not be read.
    if (!clip_contents_) return false;
    rect = Rect2(Vector2(), size_);
    return true;
}

void Control::_visibility_changed() {
    if (!is_visible())
        if (GuiManager* gui = get_gui()) gui->control_hidden(this);
    // The container is told on showing as well as hiding, since only visible children take part in
    // its layout and minimum size.
    if (Container* parent = as_container(get_parent())) parent->child_minimum_size_changed();
}

void Control::on_tree_entered() {
    GuiManager::get(*get_tree());
    // New ancestors may bring other themes and another parent size, so items read earlier are
    // outdated and the rect is worked out again. Children need no loop here, as each control
    // connects this handler for itself.
    ++theme_changes_;
    _theme_changed();
    update_rect();
}

void Control::on_tree_exiting() {
    // Leaving the tree is reported as well as destruction, so a control that is taken out but kept
    // alive is also dropped by the manager.
    if (GuiManager* gui = get_gui()) gui->control_removed(this);
}

} // namespace engine
