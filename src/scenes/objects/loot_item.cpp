/*
 * Builds one row of a loot list, fills it once from the fields set on it and brings it into view.
 * Entering the tree picks the name, icon, colour and size, makes the body transparent and starts a
 * task that, a frame later, shows the row at once if it already overlaps its clipping ancestor.
 * Otherwise check_visible starts a fall at the first overlap, and the end of that fall calls
 * play_impact. Both ways set has_fallen, which keeps a second fall from starting.
 */
#include "scenes/objects/loot_item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "services/adventure_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {
const Color GOLD(1.0f, 0.84f, 0.0f, 1.0f);
const Color WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const Color SILVER(0.75f, 0.75f, 0.75f, 1.0f);
const Color DEEP_SKY_BLUE(0.0f, 0.75f, 1.0f, 1.0f);
constexpr float FALL_HEIGHT = 14.0f;
} // namespace

LootItem::LootItem(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_custom_minimum_size(Vector2(WIDTH, HEIGHT));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // The fall moves and fades this box alone. The row keeps its own rectangle, which the
    // visibility tests read, so an offset body cannot change their result.
    body = parts::box(this, "Body", Vector2(0, 0), Vector2(WIDTH, HEIGHT));
    background_panel =
        parts::rect(body, "Background", Vector2(0, 0), Vector2(WIDTH, HEIGHT), Color(1, 1, 1, 0.07f));
    icon = parts::picture(body, "Icon", Vector2(2, 1), Vector2(14, 14), {});
    name_label = parts::label(translations, body, "NameLabel", Vector2(20, 1), Vector2(172, 14), "",
                              engine::HorizontalAlignment::LEFT);
    value_label = parts::label(translations, body, "ValueLabel", Vector2(194, 1), Vector2(46, 14), "",
                               engine::HorizontalAlignment::RIGHT);
}

// The loop runs on past a match, so the last threshold reached wins; this needs the values in
// ascending order. Size 0 stands both for the first name and for an amount below it, and only the
// empty name tells them apart.
void LootItem::resource_name(double amount, bool is_ore, std::string& name, int64_t& size) {
    name.clear();
    size = 0;
    const auto& values = is_ore ? AdventureManager::ore_values : AdventureManager::wood_values;
    const auto& names = is_ore ? AdventureManager::ORE_NAMES : AdventureManager::WOOD_NAMES;
    for (size_t i = 0; i < values.size(); ++i)
        if (amount >= static_cast<double>(values[i])) {
            name = std::string(names[i]);
            size = static_cast<int64_t>(i);
        }
}

std::string LootItem::value_text(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return std::to_string(static_cast<int64_t>(value));
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

double LootItem::impact_trauma(int64_t size) {
    switch (size) {
        case 0:
            return 0.0;
        case 1:
            return 0.2;
        case 2:
            return 0.3;
        default:
            return 0.4;
    }
}

void LootItem::_enter_tree() {
    engine::Control::_enter_tree();
    // A row that leaves the tree and enters again keeps its content and is not hidden a second
    // time.
    if (shown_) return;
    shown_ = true;
    icon->set_texture(baked_texture(*this, COIN_ICON));
    show_row();
    body->set_modulate(Color(1, 1, 1, 0));
    start_task(reveal_if_visible());
}

// The first kind that matches wins: wood or ore, refreshes, blueprint, then plain loot by value,
// so 120 gives white and size 2. The size set here later decides the height and time of the fall,
// the sound and the trauma.
void LootItem::show_row() {
    background_panel->set_visible(show_background);
    value_label->set_key(value_text(item_value));
    std::string shown_name = item_name;
    Color name_color = WHITE;
    bool colored = true;
    if (wood || ore) {
        resource_name(item_value, ore, shown_name, item_size);
        icon->set_texture(baked_texture(*this, ore ? ORE_ICON : WOOD_ICON));
        colored = false;
    } else if (refreshes) {
        icon->set_texture(baked_texture(*this, REFRESH_ICON));
        shown_name = REFRESH_NAME;
        item_size = 0;
        colored = false;
    } else if (blueprint) {
        icon->set_texture(blueprint);
        name_color = DEEP_SKY_BLUE;
        item_size = 0;
    } else if (item_value >= 200.0) {
        name_color = GOLD;
        item_size = 3;
    } else if (item_value >= 100.0) {
        name_color = WHITE;
        item_size = 2;
    } else if (item_value >= 50.0) {
        name_color = SILVER;
        item_size = 1;
    } else {
        item_size = 0;
        colored = false;
    }
    if (colored) name_label->add_theme_color_override("font_color", name_color);
    name_label->set_key(shown_name);
}

engine::Task LootItem::reveal_if_visible() {
    // check_visible may start the fall during this frame; the test below then leaves it running.
    co_await engine::next_frame();
    if (has_fallen) co_return;
    // A row that already lies in the visible part of the list shows at once.
    engine::Control* clip = get_parent_control();
    while (clip != nullptr && !clip->is_clipping_contents())
        clip = clip->get_parent_control();
    if (clip != nullptr && clip->get_global_rect().intersects(get_global_rect())) just_show();
}

void LootItem::check_visible(const engine::Rect2& visible) {
    if (has_fallen || !is_inside_tree()) return;
    if (!visible.intersects(get_global_rect())) return;
    has_fallen = true;
    // Size 0 falls 14 units in 0.25 seconds, size 3 falls 56 in 0.45.
    const double seconds = item_size <= 1 ? 0.25 : (item_size == 2 ? 0.35 : 0.45);
    body->set_position(Vector2(0, -FALL_HEIGHT * static_cast<float>(1 + item_size)));
    body->set_modulate(Color(1, 1, 1, 0));
    fall_ = create_tween();
    fall_->set_parallel(true);
    fall_->tween_property(body->position_property(), Vector2(0, 0), seconds)
        ->set_trans(item_size >= 3 ? engine::Tween::TRANS_BACK : engine::Tween::TRANS_QUAD)
        ->set_ease(engine::Tween::EASE_OUT);
    fall_->tween_property(body->modulate_property(), Color(1, 1, 1, 1), seconds * 0.6);
    // chain() makes the landing wait for the parallel move and fade; the fade ends first, at 60%
    // of the time.
    fall_->chain()->tween_callback([this] { play_impact(); }, this);
}

void LootItem::play_impact() {
    ++impacts;
    if (AudioManagerInterface* sounds = audio.get()) sounds->play_loot_sfx(std::min<int64_t>(item_size, 3));
    if (add_trauma) add_trauma(impact_trauma(item_size));
}

void LootItem::just_show() {
    // Killing the tween also drops its landing callback, so a fall cut short makes no sound or
    // shake.
    if (fall_) fall_->kill();
    has_fallen = true;
    body->set_position(Vector2(0, 0));
    body->set_modulate(Color(1, 1, 1, 1));
    body->set_scale(Vector2(1, 1));
}

} // namespace game
