#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/ui/container.h"

namespace engine {

// One tab per child control (titled with the child's name unless set_tab_title says otherwise);
// only the current tab's child is shown, fitted inside the "panel" style below the row of tabs.
// Clicking a tab selects it, except a disabled one. tab_changed fires when the current tab changes.
class TabContainer : public Container {
public:
    TabContainer();
    explicit TabContainer(std::string name);
    const char* get_class_name() const override { return "TabContainer"; }

    int get_tab_count() const;
    Control* get_tab_control(int index) const;
    // Out of range: an error, nothing changes. Code may select a disabled tab.
    void set_current_tab(int index);
    int get_current_tab() const { return current_; }
    Control* get_current_tab_control() const { return get_tab_control(current_); }
    void set_tab_title(int index, const std::string& title);
    std::string get_tab_title(int index) const;
    void set_tab_disabled(int index, bool disabled);
    bool is_tab_disabled(int index) const;
    // The tab header's rectangle, local; empty out of range.
    Rect2 get_tab_rect(int index) const;
    float get_tab_bar_height() const;

    Signal<int> tab_changed;
    Signal<int> tab_clicked;

protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;
    void _gui_input(const InputEvent& event) override;
    void _draw(CanvasDrawer& drawer) override;

private:
    std::vector<Control*> tabs() const;
    void show_current();
    float tab_width(int index) const;

    int current_ = -1;
};

} // namespace engine
