/*
 * Small factories that create a node under a given parent, place it and return a raw pointer while
 * the parent keeps ownership. Labels, rectangles, pictures and boxes ignore the mouse, so they
 * don't take clicks meant for controls beneath them; buttons keep their own mouse handling. The
 * texture helpers bring a record's path to resource form before the baked art lookup.
 */
#include "scenes/objects/adventure_parts.h"

#include "engine/core/string_utils.h"
#include "engine/io/path.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/control.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"

namespace game::adventure_parts {

namespace {
// Compared with a strict less-than in button: a height of 16 keeps the theme font, while 15 takes
// SMALL_FONT_SIZE.
constexpr float SMALL_BUTTON_HEIGHT = 16.0f;
constexpr int SMALL_FONT_SIZE = 8;
} // namespace

// An empty key leaves the caption unset, for callers that fill in the text themselves later.
LocalizedLabel* label(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                      engine::Vector2 at, engine::Vector2 size, const std::string& key,
                      engine::HorizontalAlignment align) {
    auto* l = parent->create_child<LocalizedLabel>(texts, name);
    l->set_position(at);
    l->set_size(size);
    // The box is the label's least size too, so a long caption shrinks to fit it instead of growing it.
    l->set_custom_minimum_size(size);
    l->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    l->set_horizontal_alignment(align);
    l->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    if (!key.empty()) l->set_key(key);
    return l;
}

engine::ColorRect* rect(engine::Node* parent, const std::string& name, engine::Vector2 at,
                        engine::Vector2 size, engine::Color color) {
    auto* r = parent->create_child<engine::ColorRect>(name);
    r->set_position(at);
    r->set_size(size);
    r->set_color(color);
    r->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return r;
}

// The box keeps its given size whatever the texture measures, and the image is fitted inside with
// its proportions kept: a 32x16 texture in a 16x16 box shows as 16x8, centred.
engine::TextureRect* picture(engine::Node* parent, const std::string& name, engine::Vector2 at,
                             engine::Vector2 size, const engine::Ref<engine::Texture>& texture) {
    auto* p = parent->create_child<engine::TextureRect>(name);
    p->set_position(at);
    p->set_size(size);
    p->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    p->set_stretch_mode(engine::TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
    p->set_texture(texture);
    p->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return p;
}

// Draws nothing itself; it groups children, whose positions are then relative to its corner.
engine::Control* box(engine::Node* parent, const std::string& name, engine::Vector2 at,
                     engine::Vector2 size) {
    auto* b = parent->create_child<engine::Control>(name);
    b->set_position(at);
    b->set_size(size);
    b->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return b;
}

AudioButton* button(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                    const std::string& key, engine::Vector2 at, engine::Vector2 size) {
    auto* b = parent->create_child<AudioButton>(texts, name);
    b->set_position(at);
    b->set_size(size);
    // Without focus, the button can't be reached by keyboard navigation or hold the focus after a
    // click.
    b->set_focus_mode(engine::Control::FOCUS_NONE);
    // A button lower than the theme font's line takes the small font, so its caption stays inside it.
    if (size.y < SMALL_BUTTON_HEIGHT) b->add_theme_font_size_override("font_size", SMALL_FONT_SIZE);
    if (!key.empty()) b->set_key(key);
    return b;
}

namespace {

// Adds the resource prefix only when it's missing, so records may store their paths either way
// without the prefix being doubled.
std::string record_res_path(std::string_view path) {
    if (engine::begins_with(path, engine::path::RES_PREFIX)) return std::string(path);
    return std::string(engine::path::RES_PREFIX) + std::string(path);
}

} // namespace

engine::Ref<engine::Texture> record_texture(const engine::Node& node, std::string_view path) {
    // An empty path means no picture and gives a null reference; otherwise the bare prefix would
    // be looked up as a file.
    if (path.empty()) return {};
    return baked_texture(node, record_res_path(path));
}

// Same rules as the overload above, for callers that have the texture cache at hand rather than a
// node.
engine::Ref<engine::Texture> record_texture(engine::TextureCache* textures, std::string_view path) {
    if (path.empty()) return {};
    return baked_texture(textures, record_res_path(path));
}

// The border is a full-size rectangle with the body laid over it, one pixel in from each side: a
// 60x20 panel gets a 58x18 body at (1, 1). Border has to be added before Body, or it would cover
// it. Both sides of size should exceed 2 pixels.
engine::Control* panel(engine::Node* parent, const std::string& name, engine::Vector2 at,
                       engine::Vector2 size, engine::Color body, engine::Color border) {
    engine::Control* p = box(parent, name, at, size);
    rect(p, "Border", engine::Vector2(0, 0), size, border);
    rect(p, "Body", engine::Vector2(1, 1), size - engine::Vector2(2, 2), body);
    return p;
}

} // namespace game::adventure_parts
