/*
 * Builds a party or mob portrait with its two markers hidden, then lays it out on the first tree
 * entry from the public fields. Those fields must therefore be set before the icon is added to the
 * tree, since later changes to them are not picked up. The entry either snaps straight to its end
 * state or runs a tween that ends in finish_entry, which records and plays the landing sound and
 * emits landed.
 */
#include "scenes/objects/stats_hero_icon.h"

#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/stat_colors.h"

namespace game {

using engine::Vector2;

StatsHeroIcon::StatsHeroIcon(std::string name) : engine::Control(std::move(name)) {
    set_custom_minimum_size(Vector2(SIZE, SIZE));
    set_size(Vector2(SIZE, SIZE));
    set_pivot_offset(Vector2(SIZE / 2, SIZE / 2));
    portrait = add_child(std::make_unique<CharIcon>("Portrait"));
    portrait->set_size(Vector2(SIZE, SIZE));
    portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    portrait->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* cross = add_child(std::make_unique<engine::Label>("Cross", "X"));
    cross->add_theme_font_size_override("font_size", 16);
    cross->add_theme_color_override("font_color", stat_colors::DARK_RED);
    cross->set_position(Vector2(3, -2));
    cross->set_mouse_filter(MOUSE_FILTER_IGNORE);
    cross->hide();
    overlay = cross;
    ascended_overlay = add_child(std::make_unique<engine::TextureRect>("AscendedOverlay"));
    ascended_overlay->set_size(Vector2(SIZE, SIZE));
    ascended_overlay->set_mouse_filter(MOUSE_FILTER_IGNORE);
    ascended_overlay->hide();
}

void StatsHeroIcon::_enter_tree() {
    engine::Control::_enter_tree();
    // Entering the tree again, after a reparent for instance, must not replay the drop or its
    // sound.
    if (shown_) return;
    shown_ = true;
    if (mob) {
        set_custom_minimum_size(Vector2(MOB_SIZE, MOB_SIZE));
        set_size(Vector2(MOB_SIZE, MOB_SIZE));
        portrait->set_size(Vector2(MOB_SIZE, MOB_SIZE));
        set_pivot_offset(Vector2(MOB_SIZE / 2, MOB_SIZE / 2));
    }
    portrait->set_texture(hero_texture);
    static_cast<CharIcon*>(portrait)->cut();
    // Ascension wins over death: with both flags set the marker shows and the cross stays hidden.
    if (left_via_ascension) {
        ascended_overlay->set_texture(stat_colors::ascended_marker());
        ascended_overlay->show();
    } else if (dead) {
        overlay->show();
    }
    // A skipped entry counts as entered but never lands: landed is not emitted and landed_with
    // stays 0, so nothing may wait for the signal here.
    if (skip) {
        set_scale(Vector2(1, 1));
        set_modulate(engine::Color::white());
        entered_ = true;
        return;
    }
    // The entry: dropped in from above full size, darkened, landing in full colour.
    set_scale(Vector2(1.8f, 1.8f));
    set_modulate(engine::Color(0.2f, 0.2f, 0.2f, 0.0f));
    engine::Ref<engine::Tween> tween = create_tween();
    tween->set_clock(engine::Clock::REAL);
    tween->set_parallel(true);
    tween->tween_property(scale_property(), Vector2(1, 1), ENTER_SECONDS)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN);
    tween->tween_property(modulate_property(), engine::Color::white(), ENTER_SECONDS);
    // Ends the parallel group, so the callback waits for both the scale and the colour instead of
    // starting beside them.
    tween->chain();
    tween->tween_callback([this] { finish_entry(); }, this);
}

void StatsHeroIcon::finish_entry() {
    entered_ = true;
    set_scale(Vector2(1, 1));
    set_modulate(engine::Color::white());
    landed_with = mob && play_sound ? MOB_LANDING : SMALL_LANDING;
    // Without a sound service the landing is silent, but landed is still emitted below.
    if (AudioManagerInterface* sounds = audio.get()) sounds->play_after_battle_effect(landed_with);
    landed.emit();
}

} // namespace game
