/*
 * Stores theme items in maps keyed by one string made of type and name, builds the engine's own
 * look and keeps the project-wide theme. Setters and finders spell the key alike, so an item is
 * found only under the exact type it was set for; following a variation to its base is left to the
 * caller, through get_type_variation_base(). Each change raises a counter shared by all themes,
 * which readers can compare to learn whether an item they kept may be out of date. Finders return
 * pointers into the maps, with null for unset.
 */
#include "engine/ui/theme.h"

#include "engine/ui/style_box_flat.h"

namespace engine {

namespace {

// Held inside a function, so it is made on first use whichever code asks first. It starts null,
// and get_project_default() fills it in.
Ref<Theme>& project_theme() {
    static Ref<Theme> theme;
    return theme;
}

// The last three numbers are the border, the left and right margin, and the top and bottom margin:
// 1, 4, 2 means a border of 1 with 4 at the sides and 2 above and below.
Ref<StyleBoxFlat> flat(const Color& bg, const Color& border, int border_width, float margin_x,
                       float margin_y) {
    Ref<StyleBoxFlat> s = StyleBoxFlat::create(bg, border, border_width);
    s->set_content_margin(SIDE_LEFT, margin_x);
    s->set_content_margin(SIDE_RIGHT, margin_x);
    s->set_content_margin(SIDE_TOP, margin_y);
    s->set_content_margin(SIDE_BOTTOM, margin_y);
    return s;
}

Ref<Theme> build_engine_default() {
    Ref<Theme> t = make_ref<Theme>();
    t->set_default_font_size(Theme::DEFAULT_FONT_SIZE);
    const Color text(0.92f, 0.92f, 0.92f);
    const Color dim(0.55f, 0.55f, 0.55f);
    const Color panel_bg = Color::from_rgba8(36, 36, 48);
    const Color border = Color::from_rgba8(110, 110, 140);

    t->set_color("font_color", "Label", text);
    t->set_color("font_outline_color", "Label", Color::black());
    t->set_constant("line_spacing", "Label", 0);
    t->set_constant("outline_size", "Label", 0);

    // Each type gets its own entries because a find matches the type exactly; nothing in this
    // theme links CheckBox or OptionButton to Button.
    for (const char* type : {"Button", "CheckBox", "OptionButton"}) {
        t->set_color("font_color", type, text);
        t->set_color("font_hover_color", type, Color::white());
        t->set_color("font_pressed_color", type, Color::white());
        t->set_color("font_disabled_color", type, dim);
        t->set_constant("h_separation", type, 2);
        t->set_stylebox("normal", type, flat(Color::from_rgba8(60, 60, 80), border, 1, 4, 2));
        t->set_stylebox("hover", type, flat(Color::from_rgba8(80, 80, 110), border, 1, 4, 2));
        t->set_stylebox("pressed", type, flat(Color::from_rgba8(40, 40, 60), border, 1, 4, 2));
        t->set_stylebox("disabled", type, flat(Color::from_rgba8(45, 45, 50), dim, 1, 4, 2));
        Ref<StyleBoxFlat> focus = flat(Color::transparent(), Color::from_rgba8(230, 200, 90), 1, 4, 2);
        // With the centre left out only the border is drawn, so a box drawn beneath stays visible
        // inside the focus ring.
        focus->set_draw_center(false);
        t->set_stylebox("focus", type, focus);
    }
    t->set_constant("check_size", "CheckBox", 8);
    t->set_color("check_color", "CheckBox", Color::from_rgba8(120, 220, 120));
    t->set_constant("arrow_size", "OptionButton", 6);
    t->set_stylebox("panel", "PopupMenu", flat(panel_bg, border, 1, 2, 2));

    t->set_stylebox("panel", "Panel", flat(panel_bg, border, 1, 0, 0));
    t->set_stylebox("panel", "PanelContainer", flat(panel_bg, border, 1, 3, 3));
    // TooltipPanel gets a panel box of its own below. TooltipLabel gets no items here, so it
    // depends on the fallback to Label for its colours and constants.
    t->set_type_variation("TooltipPanel", "PanelContainer");
    t->set_type_variation("TooltipLabel", "Label");
    t->set_stylebox("panel", "TooltipPanel", flat(Color::from_rgba8(20, 20, 28, 235), border, 1, 3, 2));

    t->set_stylebox("background", "ProgressBar", flat(Color::from_rgba8(25, 25, 30), border, 1, 1, 1));
    t->set_stylebox("fill", "ProgressBar",
                    flat(Color::from_rgba8(80, 170, 90), Color::transparent(), 0, 1, 1));
    t->set_color("font_color", "ProgressBar", text);

    t->set_stylebox("slider", "HSlider", flat(Color::from_rgba8(25, 25, 30), border, 1, 0, 2));
    t->set_stylebox("grabber_area", "HSlider",
                    flat(Color::from_rgba8(90, 120, 200), Color::transparent(), 0, 0, 2));
    t->set_color("grabber_color", "HSlider", Color::from_rgba8(230, 230, 240));
    t->set_constant("grabber_size", "HSlider", 6);

    t->set_stylebox("normal", "LineEdit", flat(Color::from_rgba8(20, 20, 26), border, 1, 3, 2));
    t->set_stylebox("focus", "LineEdit",
                    flat(Color::from_rgba8(20, 20, 26), Color::from_rgba8(230, 200, 90), 1, 3, 2));
    t->set_stylebox("read_only", "LineEdit", flat(Color::from_rgba8(35, 35, 40), dim, 1, 3, 2));
    t->set_color("font_color", "LineEdit", text);
    t->set_color("font_placeholder_color", "LineEdit", dim);
    t->set_color("font_uneditable_color", "LineEdit", dim);
    t->set_color("caret_color", "LineEdit", Color::white());
    t->set_stylebox("normal", "SpinBox", flat(Color::from_rgba8(20, 20, 26), border, 1, 3, 2));
    t->set_color("font_color", "SpinBox", text);
    t->set_constant("arrow_width", "SpinBox", 8);

    t->set_constant("separation", "BoxContainer", 4);
    t->set_constant("separation", "HBoxContainer", 4);
    t->set_constant("separation", "VBoxContainer", 4);
    t->set_constant("h_separation", "GridContainer", 4);
    t->set_constant("v_separation", "GridContainer", 4);
    for (const char* m : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        t->set_constant(m, "MarginContainer", 0);

    // An empty box still counts as set, so find_stylebox() returns it and not null.
    t->set_stylebox("panel", "ScrollContainer", make_ref<StyleBoxEmpty>());
    t->set_constant("scroll_bar_width", "ScrollContainer", 4);
    t->set_color("scroll_bar_color", "ScrollContainer", Color::from_rgba8(25, 25, 30, 200));
    t->set_color("scroll_grabber_color", "ScrollContainer", Color::from_rgba8(150, 150, 170));

    t->set_stylebox("panel", "TabContainer", flat(panel_bg, border, 1, 3, 3));
    t->set_stylebox("tab_selected", "TabContainer", flat(Color::from_rgba8(70, 70, 100), border, 1, 4, 1));
    t->set_stylebox("tab_unselected", "TabContainer", flat(Color::from_rgba8(40, 40, 55), border, 1, 4, 1));
    t->set_stylebox("tab_disabled", "TabContainer", flat(Color::from_rgba8(30, 30, 35), dim, 1, 4, 1));
    t->set_color("font_selected_color", "TabContainer", Color::white());
    t->set_color("font_unselected_color", "TabContainer", text);
    t->set_color("font_disabled_color", "TabContainer", dim);
    return t;
}

} // namespace

Ref<Theme> Theme::get_project_default() {
    Ref<Theme>& theme = project_theme();
    // Null on the first call, and again after set_project_default() was given null; a fresh theme
    // takes its place either way.
    if (!theme) theme = make_ref<Theme>();
    return theme;
}

void Theme::set_project_default(Ref<Theme> theme) {
    project_theme() = std::move(theme);
    // Swapping themes sets no item, so the revision is raised here, or items read from the old
    // theme would pass as current.
    changed();
}

Ref<Theme> Theme::get_engine_default() {
    // Built once, on the first call, and shared by every caller, so a change made to it shows
    // everywhere.
    static Ref<Theme> theme = build_engine_default();
    return theme;
}

// font_color of Label becomes "Label/font_color". find_in() builds its key by itself and must keep
// the same form, or nothing set would be found.
std::string Theme::key(std::string_view name, std::string_view type) {
    std::string k;
    k.reserve(type.size() + name.size() + 1);
    k.append(type).push_back('/');
    k.append(name);
    return k;
}

void Theme::set_color(std::string_view name, std::string_view type, const Color& color) {
    // An existing item is written over in place, so a pointer got earlier from find_color() then
    // reads the new colour.
    colors_[key(name, type)] = color;
    changed();
}
void Theme::set_constant(std::string_view name, std::string_view type, int value) {
    constants_[key(name, type)] = value;
    changed();
}
void Theme::set_font(std::string_view name, std::string_view type, Ref<Font> font) {
    fonts_[key(name, type)] = std::move(font);
    changed();
}
void Theme::set_font_size(std::string_view name, std::string_view type, int size) {
    font_sizes_[key(name, type)] = size;
    changed();
}
void Theme::set_stylebox(std::string_view name, std::string_view type, Ref<StyleBox> style) {
    styles_[key(name, type)] = std::move(style);
    changed();
}

namespace {
// Looks the item up under "type/name", built in a buffer kept between lookups: controls ask for
// their theme items every frame, and a lookup must not allocate.
template <class M> auto* find_in(const M& map, std::string_view name, std::string_view type) {
    // One buffer per thread and map type, overwritten by each lookup. It holds just the key, so
    // the next lookup does not disturb a pointer already returned.
    thread_local std::string k;
    k.assign(type).push_back('/');
    k.append(name);
    auto it = map.find(k);
    // unordered_map does not move its elements when it grows, so the pointer lasts until clear()
    // or the end of the theme.
    return it == map.end() ? nullptr : &it->second;
}
} // namespace

const Color* Theme::find_color(std::string_view name, std::string_view type) const {
    return find_in(colors_, name, type);
}
const int* Theme::find_constant(std::string_view name, std::string_view type) const {
    return find_in(constants_, name, type);
}
const Ref<Font>* Theme::find_font(std::string_view name, std::string_view type) const {
    const Ref<Font>* f = find_in(fonts_, name, type);
    // A null font stored under the key counts as unset, so the caller can go on to its next
    // source.
    return f && *f ? f : nullptr;
}
const int* Theme::find_font_size(std::string_view name, std::string_view type) const {
    const int* s = find_in(font_sizes_, name, type);
    // A size of 0 or less means unset, unlike a constant, where 0 is a real value.
    return s && *s > 0 ? s : nullptr;
}
const Ref<StyleBox>* Theme::find_stylebox(std::string_view name, std::string_view type) const {
    const Ref<StyleBox>* s = find_in(styles_, name, type);
    return s && *s ? s : nullptr;
}

void Theme::set_type_variation(std::string_view variation, std::string_view base_type) {
    // An empty base removes the variation. So does a type named as its own base, which would
    // otherwise send a walk up the bases round in a circle.
    if (base_type.empty() || variation == base_type)
        variations_.erase(std::string(variation));
    else
        variations_[std::string(variation)] = std::string(base_type);
    changed();
}

std::string Theme::get_type_variation_base(std::string_view variation) const {
    auto it = variations_.find(std::string(variation));
    return it == variations_.end() ? std::string() : it->second;
}

// Pointers handed out by the finders dangle after this; the raised revision is the sign to look
// the items up again.
void Theme::clear() {
    default_font_ = Ref<Font>();
    default_font_size_ = 0;
    colors_.clear();
    constants_.clear();
    fonts_.clear();
    font_sizes_.clear();
    styles_.clear();
    variations_.clear();
    changed();
}

} // namespace engine
