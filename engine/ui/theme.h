#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/render/font.h"
#include "engine/ui/style_box.h"

namespace engine {

// Named colours, constants, fonts, font sizes and style boxes per control type ("Button",
// "Label", ...), plus type variations: a variation ("TooltipPanel") names a base type ("PanelContainer")
// whose items it falls back to. Controls look items up through their own overrides, then the themes
// of themselves and their ancestors, then the project default theme, then the engine's built-in one.
class Theme : public RefCounted {
public:
    static constexpr int DEFAULT_FONT_SIZE = 16;

    Theme() { changed(); }
    ~Theme() override { changed(); }
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;
    const char* get_class_name() const override { return "Theme"; }

    // Grows with every change to any theme (an item set or cleared, a theme made or gone, the project
    // default replaced): an item read from the themes while it read the same still stands.
    static uint64_t revision() { return revision_.load(std::memory_order_relaxed); }

    // The theme every control falls back to (the game sets its fonts on it). Never null.
    static Ref<Theme> get_project_default();
    static void set_project_default(Ref<Theme> theme);
    // The engine's built-in look, consulted last.
    static Ref<Theme> get_engine_default();

    void set_default_font(Ref<Font> font) {
        default_font_ = std::move(font);
        changed();
    }
    const Ref<Font>& get_default_font() const { return default_font_; }
    // 0 or less: unset.
    void set_default_font_size(int size) {
        default_font_size_ = size;
        changed();
    }
    int get_default_font_size() const { return default_font_size_; }

    void set_color(std::string_view name, std::string_view type, const Color& color);
    void set_constant(std::string_view name, std::string_view type, int value);
    void set_font(std::string_view name, std::string_view type, Ref<Font> font);
    void set_font_size(std::string_view name, std::string_view type, int size);
    void set_stylebox(std::string_view name, std::string_view type, Ref<StyleBox> style);

    const Color* find_color(std::string_view name, std::string_view type) const;
    const int* find_constant(std::string_view name, std::string_view type) const;
    const Ref<Font>* find_font(std::string_view name, std::string_view type) const;
    const int* find_font_size(std::string_view name, std::string_view type) const;
    const Ref<StyleBox>* find_stylebox(std::string_view name, std::string_view type) const;

    void set_type_variation(std::string_view variation, std::string_view base_type);
    // The base type of a variation, or "" when the type is none.
    std::string get_type_variation_base(std::string_view variation) const;
    void clear();

private:
    static std::string key(std::string_view name, std::string_view type);
    static void changed() { revision_.fetch_add(1, std::memory_order_relaxed); }

    static inline std::atomic<uint64_t> revision_{0};

    Ref<Font> default_font_;
    int default_font_size_ = 0;
    std::unordered_map<std::string, Color> colors_;
    std::unordered_map<std::string, int> constants_;
    std::unordered_map<std::string, Ref<Font>> fonts_;
    std::unordered_map<std::string, int> font_sizes_;
    std::unordered_map<std::string, Ref<StyleBox>> styles_;
    std::unordered_map<std::string, std::string> variations_;
};

} // namespace engine
