#pragma once

#include <string>

#include "engine/ui/range.h"

namespace engine {

// A bar filled by the value's share of the range: the "background" style box, then the "fill" one
// (give an instance its own fill with add_theme_stylebox_override("fill", ...)), and the percentage
// ("42%") on top unless show_percentage is off.
class ProgressBar : public Range {
public:
    ProgressBar();
    explicit ProgressBar(std::string name);
    const char* get_class_name() const override { return "ProgressBar"; }

    void set_show_percentage(bool show);
    bool is_percentage_shown() const { return show_percentage_; }
    // The text drawn: the ratio as a whole percentage.
    std::string get_percentage_text() const;
    // The fill's rectangle for the current value (empty when nothing is filled).
    Rect2 get_fill_rect() const;

protected:
    Vector2 _get_minimum_size() const override;
    void _draw(CanvasDrawer& drawer) override;

private:
    bool show_percentage_ = true;
};

} // namespace engine
