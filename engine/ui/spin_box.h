#pragma once

#include <string>

#include "engine/ui/range.h"
#include "engine/ui/text_paragraph.h"

namespace engine {

// A number with a prefix and a suffix ("x 3 heroes") and two arrows on its right: the upper half
// adds one step, the lower half takes one away; so do the wheel and the "ui_up" / "ui_down" actions
// when focused.
class SpinBox : public Range {
public:
    SpinBox();
    explicit SpinBox(std::string name);
    const char* get_class_name() const override { return "SpinBox"; }

    void set_prefix(std::string prefix);
    const std::string& get_prefix() const { return prefix_; }
    void set_suffix(std::string suffix);
    const std::string& get_suffix() const { return suffix_; }
    void set_editable(bool editable) { editable_ = editable; }
    bool is_editable() const { return editable_; }
    // prefix + formatted value + suffix, with single spaces between the non-empty parts.
    std::string get_text() const;

protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(const InputEvent& event) override;
    void _draw(CanvasDrawer& drawer) override;
    void _value_changed(double) override { update_minimum_size(); }

private:
    std::string text_for(double value) const;
    double nudge() const { return get_step() > 0.0 ? get_step() : 1.0; }

    std::string prefix_;
    std::string suffix_;
    bool editable_ = true;
};

} // namespace engine
