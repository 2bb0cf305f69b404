#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/core/vector2.h"
#include "engine/input/input_event.h"
#include "engine/nodes2d/canvas_item.h"
#include "engine/render/font.h"
#include "engine/ui/style_box.h"
#include "engine/ui/theme.h"

namespace engine {

class GuiManager;

// Component-wise maximum.
inline Vector2 max_vector(const Vector2& a, const Vector2& b) {
    return Vector2(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
}

// A rectangle on the canvas that lays itself out and takes pointer, key and text input.
//
// Placement: each side has an anchor (0..1, a fraction of the parent control's size, or of the
// 480 x 270 screen for a control whose parent is no control) and an offset in pixels from it; the
// control's position and size follow from them, and its size never gets below
// get_combined_minimum_size() (it grows to the right and down). Containers place their children
// (see Container) in the layout pass that runs at the end of each frame, before drawing, or at once
// through GuiManager::layout_now().
//
// Input: the GuiManager of the tree finds the control under the pointer (see mouse_filter), hands it
// the event through `_gui_input` and the `gui_input` signal, in local coordinates, and lets it bubble
// to parent controls as mouse_filter says. Key and text events go to the control with the focus.
class Control : public CanvasItem {
public:
    enum LayoutPreset {
        PRESET_TOP_LEFT,
        PRESET_TOP_RIGHT,
        PRESET_BOTTOM_LEFT,
        PRESET_BOTTOM_RIGHT,
        PRESET_CENTER_LEFT,
        PRESET_CENTER_TOP,
        PRESET_CENTER_RIGHT,
        PRESET_CENTER_BOTTOM,
        PRESET_CENTER,
        PRESET_LEFT_WIDE,
        PRESET_TOP_WIDE,
        PRESET_RIGHT_WIDE,
        PRESET_BOTTOM_WIDE,
        PRESET_VCENTER_WIDE,
        PRESET_HCENTER_WIDE,
        PRESET_FULL_RECT,
    };
    enum SizeFlags : int {
        SIZE_SHRINK_BEGIN = 0,
        SIZE_FILL = 1,
        SIZE_EXPAND = 2,
        SIZE_EXPAND_FILL = 3,
        SIZE_SHRINK_CENTER = 4,
        SIZE_SHRINK_END = 8,
    };
    // STOP: takes pointer events and stops them; PASS: takes them and lets them bubble to the parent
    // control (and on to unhandled input when nobody stops them); IGNORE: is never the target (the
    // control below, or a child, is).
    enum MouseFilter { MOUSE_FILTER_STOP, MOUSE_FILTER_PASS, MOUSE_FILTER_IGNORE };
    enum FocusMode { FOCUS_NONE, FOCUS_CLICK, FOCUS_ALL };

    // A control made for a tooltip text (the custom tooltip hook); null for the default tooltip.
    using TooltipHook = std::function<std::unique_ptr<Control>(const std::string& text)>;

    Control();
    explicit Control(std::string name);
    ~Control() override;
    const char* get_class_name() const override { return "Control"; }

    // --- Anchors and offsets -----------------------------------------------------------------------
    // With keep_offset the offset is changed so the side stays where it is.
    void set_anchor(Side side, float anchor, bool keep_offset = false);
    float get_anchor(Side side) const { return anchor_[side]; }
    void set_offset(Side side, float offset);
    float get_offset(Side side) const { return offset_[side]; }
    void set_anchors_preset(LayoutPreset preset, bool keep_offsets = false);
    // Anchors of the preset, and offsets that give the control its current size (zero for a wide axis).
    void set_anchors_and_offsets_preset(LayoutPreset preset, float margin = 0.0f);
    void set_offsets_preset(LayoutPreset preset, float margin = 0.0f);

    // --- Rect ----------------------------------------------------------------------------------------
    const Vector2& get_position() const { return position_; }
    void set_position(const Vector2& position);
    const Vector2& get_size() const { return size_; }
    void set_size(const Vector2& size);
    Rect2 get_rect() const { return Rect2(position_, size_); }
    // Position and size in the parent's coordinates in one call.
    void set_rect(const Rect2& rect);
    // In canvas coordinates (the item's canvas, before any canvas layer or camera).
    Vector2 get_global_position() const;
    void set_global_position(const Vector2& position);
    Rect2 get_global_rect() const;
    // On the logical screen (canvas layer and camera applied).
    Rect2 get_screen_rect() const;
    Vector2 get_parent_area_size() const;

    void set_scale(const Vector2& scale);
    const Vector2& get_scale() const { return scale_; }
    void set_rotation(float radians);
    float get_rotation() const { return rotation_; }
    void set_pivot_offset(const Vector2& pivot);
    const Vector2& get_pivot_offset() const { return pivot_; }
    Transform2D get_transform() const override;

    TweenProperty<Vector2> position_property();
    TweenProperty<Vector2> size_property();
    TweenProperty<Vector2> scale_property();
    TweenProperty<Vector2> custom_minimum_size_property();

    // --- Minimum size --------------------------------------------------------------------------------
    void set_custom_minimum_size(const Vector2& size);
    const Vector2& get_custom_minimum_size() const { return custom_minimum_size_; }
    // What the control needs for its content (its kind decides; see _get_minimum_size).
    Vector2 get_minimum_size() const;
    // max(custom_minimum_size, get_minimum_size()).
    Vector2 get_combined_minimum_size() const;
    // Tells the layout that the minimum size may have changed: the size grows to it and the parent
    // container lays its children out again.
    void update_minimum_size();
    // The room the layout gives the control, not counting what its own content asks for (a text
    // fits itself to it): per axis, the size its anchors and offsets ask for; for a container's child,
    // the size the container gave it unless its own content is what set that size, and then the
    // room of a container that fills the axis (both axes of a margin, panel or centre container,
    // the cross axis of a box container), less the container's margins. Never below the custom
    // minimum size; 0 on an axis where nothing but the content sizes the control (it may grow there).
    Vector2 get_layout_box() const;

    // --- Size flags ----------------------------------------------------------------------------------
    void set_h_size_flags(int flags);
    int get_h_size_flags() const { return h_flags_; }
    void set_v_size_flags(int flags);
    int get_v_size_flags() const { return v_flags_; }
    void set_stretch_ratio(float ratio);
    float get_stretch_ratio() const { return stretch_ratio_; }

    // --- Input -------------------------------------------------------------------------------------
    void set_mouse_filter(MouseFilter filter) { mouse_filter_ = filter; }
    MouseFilter get_mouse_filter() const { return mouse_filter_; }
    // Marks the event being handed to gui input as handled: it goes no further.
    void accept_event();
    // Is a local point inside the control (its rect, (0, 0, size))?
    virtual bool has_point(const Vector2& local_point) const;
    // Is the pointer over this control (the GUI's hovered control)?
    bool is_hovered() const;

    // --- Focus ---------------------------------------------------------------------------------------
    void set_focus_mode(FocusMode mode);
    FocusMode get_focus_mode() const { return focus_mode_; }
    // Takes the keyboard focus (needs a focus mode other than FOCUS_NONE and the tree).
    void grab_focus();
    void release_focus();
    bool has_focus() const;

    // --- Tooltip -------------------------------------------------------------------------------------
    // Written into the room of the last tooltip, so a card told again and again keeps its storage.
    void set_tooltip_text(std::string_view text) { tooltip_text_.assign(text); }
    const std::string& get_tooltip_text() const { return tooltip_text_; }
    // The text shown for a local point (tooltip_text unless a kind says otherwise).
    virtual std::string get_tooltip(const Vector2& local_point) const;
    void set_tooltip_hook(TooltipHook hook) { tooltip_hook_ = std::move(hook); }

    // --- Drag and drop -------------------------------------------------------------------------------
    // Sets the control that follows the pointer while dragging (call it from _get_drag_data); its
    // position is kept as an offset from the pointer. It ignores the pointer.
    void set_drag_preview(std::unique_ptr<Control> preview);
    // Starts dragging data now (for example on a touch); it is dropped at the next release.
    void force_drag(const Variant& data, std::unique_ptr<Control> preview = nullptr);
    // The last drag ended in a drop.
    bool is_drag_successful() const;

    // --- Theme ---------------------------------------------------------------------------------------
    void set_theme(Ref<Theme> theme);
    const Ref<Theme>& get_theme() const { return theme_; }
    void set_theme_type_variation(std::string variation);
    const std::string& get_theme_type_variation() const { return type_variation_; }

    void add_theme_color_override(const std::string& name, const Color& color);
    void add_theme_constant_override(const std::string& name, int value);
    void add_theme_font_override(const std::string& name, Ref<Font> font);
    void add_theme_font_size_override(const std::string& name, int size);
    void add_theme_stylebox_override(const std::string& name, Ref<StyleBox> style);
    void remove_theme_color_override(const std::string& name);
    void remove_theme_constant_override(const std::string& name);
    void remove_theme_font_override(const std::string& name);
    void remove_theme_font_size_override(const std::string& name);
    void remove_theme_stylebox_override(const std::string& name);
    bool has_theme_font_override(const std::string& name) const { return font_overrides_.count(name) > 0; }

    // Lookups: own override, then the themes up the control chain, the project theme, the engine
    // theme, for the type variation (and its bases) then the control's own type.
    Color get_theme_color(const std::string& name) const;
    int get_theme_constant(const std::string& name) const;
    Ref<Font> get_theme_font(const std::string& name = "font") const;
    int get_theme_font_size(const std::string& name = "font_size") const;
    Ref<StyleBox> get_theme_stylebox(const std::string& name) const;

    // --- Clipping ------------------------------------------------------------------------------------
    void set_clip_contents(bool clip);
    bool is_clipping_contents() const { return clip_contents_; }

    // Sets position and size as a container does (anchors are reset to the top left). For
    // containers; anything else uses set_position / set_size.
    void set_rect_from_container(const Rect2& rect);

    // The parent when it is a control.
    Control* get_parent_control() const;
    // The GUI of the tree this control is in (null outside a tree).
    GuiManager* get_gui() const;

    // --- Signals -------------------------------------------------------------------------------------
    Signal<const InputEvent&> gui_input;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> resized;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> minimum_size_changed;

protected:
    friend class GuiManager;
    friend class Container;

    // What the content needs; default (0, 0).
    virtual Vector2 _get_minimum_size() const { return Vector2(); }
    // Pointer, key and text events, positions in local coordinates.
    virtual void _gui_input(const InputEvent& /*event*/) {}
    // Data to drag from a local point; nil to start no drag.
    virtual Variant _get_drag_data(const Vector2& /*at*/) { return Variant(); }
    virtual bool _can_drop_data(const Vector2& /*at*/, const Variant& /*data*/) const { return false; }
    virtual void _drop_data(const Vector2& /*at*/, const Variant& /*data*/) {}
    // A control for the tooltip; the default calls the tooltip hook (null for the default tooltip).
    virtual std::unique_ptr<Control> _make_custom_tooltip(const std::string& text);
    // Notices, after the matching signal state changed.
    virtual void _resized() {}
    virtual void _mouse_entered() {}
    virtual void _mouse_exited() {}
    virtual void _focus_entered() {}
    virtual void _focus_exited() {}
    // Theme items may have changed (theme, variation, an override or the parent changed).
    virtual void _theme_changed() {}
    // The mouse focus was taken away before the release came (a drag started).
    virtual void _mouse_focus_lost() {}

    void _visibility_changed() override;
    bool _get_clip_rect(Rect2& rect) const override;

    // Each ui class adds its theme type name in its constructor ("Control", "Button", "CheckBox"):
    // theme items are looked up from the most derived one back.
    void add_theme_type(const char* type) { theme_types_.push_back(type); }

    // What the control's theme items come from: the themes' revision, the control's own theme changes
    // (an override, its variation, a theme set on it or above it, entering the tree) and the themes of
    // the controls above it. While the key reads the same, an item read before still stands. A chain
    // with more themes than it holds never reads the same.
    struct ThemeKey {
        static constexpr int MAX_THEMES = 4;
        uint64_t revision = 0;
        uint64_t changes = 0;
        int themes = -1;
        const Theme* chain[MAX_THEMES] = {};
        bool operator==(const ThemeKey& o) const;
    };
    ThemeKey theme_key() const;

private:
    template <class T>
    static const T* find_theme_item(const Control* self, const std::string& name,
                                    const T* (Theme::*find)(std::string_view, std::string_view) const);
    void theme_types(std::vector<std::string>& out) const;
    void on_tree_entered();
    void on_tree_exiting();
    // Recomputes position and size from anchors, offsets and the parent's size.
    void update_rect();
    void apply_rect(const Vector2& position, const Vector2& size);
    void notify_theme_changed();
    void notify_parent_minimum_size_changed();

    float anchor_[4] = {0, 0, 0, 0};
    float offset_[4] = {0, 0, 0, 0};
    Vector2 position_;
    Vector2 size_;
    Vector2 scale_{1.0f, 1.0f};
    float rotation_ = 0.0f;
    Vector2 pivot_;
    Vector2 custom_minimum_size_;
    int h_flags_ = SIZE_FILL;
    int v_flags_ = SIZE_FILL;
    float stretch_ratio_ = 1.0f;
    MouseFilter mouse_filter_ = MOUSE_FILTER_STOP;
    FocusMode focus_mode_ = FOCUS_NONE;
    bool clip_contents_ = false;
    std::string tooltip_text_;
    TooltipHook tooltip_hook_;
    Ref<Theme> theme_;
    std::string type_variation_;
    std::vector<const char*> theme_types_;
    // Grows with each of the control's own theme changes (see ThemeKey).
    uint64_t theme_changes_ = 0;
    std::unordered_map<std::string, Color> color_overrides_;
    std::unordered_map<std::string, int> constant_overrides_;
    std::unordered_map<std::string, Ref<Font>> font_overrides_;
    std::unordered_map<std::string, int> font_size_overrides_;
    std::unordered_map<std::string, Ref<StyleBox>> style_overrides_;
};

// The node as a control, or null: a bit test in place of a dynamic_cast, for the layout's and the
// theme lookups' walks over parents and children.
inline Control* as_control(Node* node) {
    return node != nullptr && node->is_kind(Node::KIND_CONTROL) ? static_cast<Control*>(node) : nullptr;
}
inline const Control* as_control(const Node* node) {
    return node != nullptr && node->is_kind(Node::KIND_CONTROL) ? static_cast<const Control*>(node) : nullptr;
}

} // namespace engine
