#pragma once

#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/button.h"

namespace engine {

// A button that shows the selected one of its items and, when pressed, opens a list of them above
// everything; clicking an enabled item selects it (item_selected), clicking anywhere closes the list.
class OptionButton : public Button {
public:
    OptionButton();
    explicit OptionButton(std::string name);
    ~OptionButton() override;
    const char* get_class_name() const override { return "OptionButton"; }

    // id -1 takes the item's index as its id.
    void add_item(const std::string& text, int id = -1);
    void clear();
    int get_item_count() const { return int(items_.size()); }
    std::string get_item_text(int index) const;
    void set_item_text(int index, const std::string& text);
    int get_item_id(int index) const;
    // Index of the item with this id, or -1.
    int get_item_index(int id) const;
    void set_item_disabled(int index, bool disabled);
    bool is_item_disabled(int index) const;
    // Selects without item_selected; -1 selects nothing. Out of range: an error.
    void select(int index);
    int get_selected() const { return selected_; }
    int get_selected_id() const { return get_item_id(selected_); }

    bool is_popup_open() const;
    void show_popup();
    void hide_popup();
    // What a click on item index in the open list does (also for tests and keyboard code).
    void choose_item(int index);

    Signal<int> item_selected;

protected:
    void _pressed() override;
    Vector2 _get_minimum_size() const override;
    void _draw(CanvasDrawer& drawer) override;

private:
    struct Item {
        std::string text;
        int id = 0;
        bool disabled = false;
    };
    std::vector<Item> items_;
    int selected_ = -1;
    WeakRef<Control> popup_;
};

} // namespace engine
