/*
 * Builds the header row of a statistics list and turns presses into signals carrying a field name
 * and the tab; the sorting itself is left to the listeners. A column button's node name is the
 * thread through the code: it is set from the field, emitted on a press, and searched for when the
 * arrow is placed. The nodes are made in the constructor, while the column presses are wired on
 * the first tree entry. The swap button trades two column groups and reports that through both
 * signals.
 */
#include "scenes/objects/stats_top_bar.h"

#include <functional>

#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/ui/button.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/texture_rect.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/stat_colors.h"
#include "scenes/objects/stat_line.h"

namespace game {

using engine::Vector2;

namespace {

// Column widths that match the statistics line's header.
struct Column {
    const char* field;
    const char* caption;
    float width;
};

// The field becomes the node's name and so the sort key that is emitted; the caption plays no part
// in the lookup. Renaming a field here changes what listeners receive.
AudioButton* column(engine::Node* parent, const Column& c) {
    auto* b = parent->add_child(std::make_unique<AudioButton>(c.field));
    b->fit_mode = AudioButton::NONE;
    b->add_theme_font_size_override("font_size", StatLine::FONT_SIZE);
    b->set_custom_minimum_size(Vector2(c.width, StatsTopBar::HEIGHT));
    b->set_key(c.caption);
    return b;
}

// Draws an 8 by 8 icon. The cross fills columns 3 and 4 and rows 3 and 4. The other shape is a
// diamond cut by four diagonals: pixel (1,3) has sum 4 and difference 2, so it is filled, while
// (0,0) with sum 0 and (0,4) with difference 4 are left out.
engine::Ref<engine::Texture> small_icon(const engine::Color& colour, bool cross) {
    engine::Image image = engine::Image::create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = cross ? (x == 3 || x == 4 || y == 3 || y == 4)
                                  : (x + y >= 4 && x + y <= 10 && x - y <= 3 && y - x <= 3);
            if (on) image.set_pixel(x, y, colour);
        }
    return engine::Ref<engine::Texture>(engine::ImageTexture::create_from_image(image));
}

engine::Ref<engine::Texture> arrow_texture() {
    // Made on the first call and shared by all bars after that. Row y runs from x = y to 6 - y,
    // giving rows of 7, 5, 3 and 1 pixels, a triangle pointing down; set_filter_state flips it for
    // ascending order.
    static engine::Ref<engine::Texture> tex = [] {
        engine::Image image = engine::Image::create(7, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = y; x < 7 - y; ++x)
                image.set_pixel(x, y, engine::Color(1, 1, 1, 1));
        return engine::Ref<engine::Texture>(engine::ImageTexture::create_from_image(image));
    }();
    return tex;
}

} // namespace

StatsTopBar::StatsTopBar(int64_t tab, std::string name) : engine::Control(std::move(name)), stat_tab(tab) {
    // Both textures must exist before build(), which gives damage_texture to the swap button.
    healing_icon = small_icon(stat_colors::LIGHT_GREEN, true);
    damage_texture = small_icon(stat_colors::INDIAN_RED, false);
    build();
}

void StatsTopBar::build() {
    set_custom_minimum_size(Vector2(0, HEIGHT));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    filter_holder = add_child(std::make_unique<engine::HBoxContainer>("FilterHolder"));
    filter_holder->add_theme_constant_override("separation", 2);
    filter_holder->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* spacer = filter_holder->add_child(std::make_unique<engine::Control>("PortraitSpace"));
    spacer->set_custom_minimum_size(Vector2(16, HEIGHT));
    spacer->set_mouse_filter(MOUSE_FILTER_IGNORE);
    column(filter_holder, {keys::HERO_NAME, "Name", 62});
    column(filter_holder, {"hero_class", "Class", 54});
    column(filter_holder, {"level", "Lv", 18});
    auto* dmg = filter_holder->add_child(std::make_unique<engine::HBoxContainer>("DamageFilters"));
    dmg->add_theme_constant_override("separation", 2);
    dmg->set_mouse_filter(MOUSE_FILTER_IGNORE);
    column(dmg, {"damage", "DMG", 34});
    column(dmg, {"dps", "DPS", 30});
    column(dmg, {"boss_damage", "Boss", 34});
    damage_filters = dmg;
    // The same widths as the damage group, 34, 30 and 34 with two gaps of 2, so 102 in both. Keep
    // them equal, or the columns to the right shift on a swap.
    auto* sup = filter_holder->add_child(std::make_unique<engine::HBoxContainer>("SupportFilters"));
    sup->add_theme_constant_override("separation", 2);
    sup->set_mouse_filter(MOUSE_FILTER_IGNORE);
    column(sup, {"healing", "Heal", 34});
    column(sup, {"hps", "HPS", 30});
    column(sup, {"aggro_score", "Aggro", 34});
    sup->hide();
    support_filters = sup;
    column(filter_holder, {"kills", "K", 22});
    column(filter_holder, {"kill_assists", "A", 22});
    column(filter_holder, {"alive", "Status", 40});
    swap_button = filter_holder->add_child(std::make_unique<engine::Button>("SwapButton"));
    swap_button->set_toggle_mode(true);
    swap_button->set_custom_minimum_size(Vector2(14, HEIGHT));
    swap_button->set_icon(damage_texture);
    swap_button->toggled.connect(this, [this](bool on) { _on_swap_toggled(on); });
    // A child of the bar and not of the filter holder, whose layout would otherwise give it a slot
    // of its own and override the position set later.
    arrow = add_child(std::make_unique<engine::TextureRect>("DirectionArrow"));
    arrow->set_texture(arrow_texture());
    arrow->set_size(Vector2(7, 4));
    arrow->set_mouse_filter(MOUSE_FILTER_IGNORE);
    arrow->hide();
}

void StatsTopBar::_enter_tree() {
    engine::Control::_enter_tree();
    // A second entry would connect every button again, and one press would then emit
    // filter_pressed twice, moving the sort on by two steps.
    if (connected_) return;
    connected_ = true;
    // Every sounding button beneath the filter holder, at any depth, sorts by its own name.
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        for (engine::Node* child : node->get_children()) {
            // The swap button is made as a plain Button, so this cast passes over it; it has its
            // own handler from build().
            if (auto* button = dynamic_cast<AudioButton*>(child)) {
                const std::string name = button->get_name();
                button->pressed.connect(this, [this, name] {
                    // Stored before the signal, so a listener can already read the new value.
                    recent_filter = name;
                    filter_pressed.emit(name, stat_tab);
                });
            }
            walk(child);
        }
    };
    walk(filter_holder);
}

void StatsTopBar::_on_swap_toggled(bool on) {
    is_swapped = on;
    // Emitted while is_swapped is new but the column groups still show the old side.
    // filter_pressed comes last, once the groups and the icon have changed. recent_filter is left
    // alone, as no column was pressed.
    swapped_categories.emit(on, stat_tab);
    damage_filters->set_visible(!on);
    support_filters->set_visible(on);
    swap_button->set_icon(on ? healing_icon : damage_texture);
    filter_pressed.emit(std::string(), stat_tab);
}

void StatsTopBar::set_swapped(bool on) {
    // Touches only the button; the rest of the swap follows from its toggled signal in
    // _on_swap_toggled.
    swap_button->set_pressed(on);
}

void StatsTopBar::set_filter_state(const std::string& target_filter, bool show_direction, bool ascending) {
    if (!show_direction) {
        arrow->hide();
        return;
    }
    // A std::function because the search calls itself. It goes depth first, so it also reaches the
    // buttons inside the two groups, hidden or not.
    std::function<engine::Control*(engine::Node*)> find = [&](engine::Node* node) -> engine::Control* {
        for (engine::Node* child : node->get_children()) {
            if (auto* c = dynamic_cast<engine::Control*>(child);
                c != nullptr && c->get_name() == target_filter)
                return c;
            if (engine::Control* deeper = find(child)) return deeper;
        }
        return nullptr;
    };
    engine::Control* button = find(filter_holder);
    // An unknown name hides the arrow, so it does not stay at the column sorted before.
    if (button == nullptr) {
        arrow->hide();
        return;
    }
    // Hangs the 7 by 4 arrow on the button's lower right corner. A 34 by 14 button at (100,50) has
    // that corner at (134,64), so the arrow starts at (129,62) and reaches 2 pixels past both
    // edges. The position is taken once, so the row must be laid out by now.
    arrow->set_global_position(button->get_global_position() + button->get_size() - Vector2(5, 2));
    arrow->set_flip_v(ascending);
    arrow->show();
}

bool StatsTopBar::arrow_visible() const {
    return arrow != nullptr && arrow->is_visible();
}

AudioButton* StatsTopBar::column_button(const std::string& field) const {
    // The recursive search can also find a group such as DamageFilters; the cast then yields null.
    return dynamic_cast<AudioButton*>(filter_holder->find_child(field, true));
}

} // namespace game
