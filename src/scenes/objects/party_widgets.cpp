/*
 * Builds three small display widgets out of child controls and switches them by visibility or
 * tint. The children are created in the constructors and belong to the scene tree; the widgets
 * keep plain pointers to them for later changes. The two difficulty widgets change only when
 * called, while the preview runs by itself from _ready on, with hold and blend calling each other
 * through tweens. Nearly all the parts ignore the mouse, so they don't catch clicks meant for what
 * lies around them.
 */
#include "scenes/objects/party_widgets.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/io/path.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/baked_art.h"

namespace game {

using engine::Vector2;

// --- Difficulty meter ------------------------------------------------------------------------------------

DiffMeter::DiffMeter(std::string name, int icon_count, engine::TextureCache* textures)
    : engine::Control(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    const engine::Ref<engine::Texture> skull =
        baked_texture(textures, "res://assets/sprites/status/skill_gem.png");
    for (int i = 0; i < icon_count; ++i) {
        auto* icon = add_child(std::make_unique<engine::TextureRect>("Icon" + std::to_string(i + 1)));
        // Icons are 9 wide and placed 10 apart, leaving a gap of 1; five icons make the meter 50
        // wide.
        icon->set_position(Vector2(10.0f * static_cast<float>(i), 0));
        icon->set_size(Vector2(9, 9));
        icon->set_mouse_filter(MOUSE_FILTER_IGNORE);
        icon->set_texture(skull);
        // The icons start out black, as for a difficulty of 0, until change_diff is called.
        icon->set_modulate(OFF);
        icons_.push_back(icon);
    }
    set_size(Vector2(10.0f * static_cast<float>(icon_count), 9));
}

// With n at 3, the icons at indices 0 to 2 turn white. Zero or less blackens the whole row, and an
// n above the icon count lights it all; the signed cast keeps a negative n comparing correctly.
void DiffMeter::change_diff(int64_t n) {
    for (size_t i = 0; i < icons_.size(); ++i)
        icons_[i]->set_modulate(static_cast<int64_t>(i) < n ? ON : OFF);
}

// --- Map difficulty indicator ------------------------------------------------------------------------

MapDifficultyIndicator::MapDifficultyIndicator(std::string name, int maps, int steps)
    : engine::Control(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    set_size(Vector2(6.0f * static_cast<float>(steps), 5));
    // The pictures lie on top of one another and start hidden, so nothing shows until change_map
    // picks one.
    for (int m = 0; m < maps; ++m) {
        auto* picture = create_child<engine::Control>("Map" + std::to_string(m + 1));
        picture->set_mouse_filter(MOUSE_FILTER_IGNORE);
        picture->set_size(get_size());
        for (int s = 1; s <= steps; ++s) {
            // The name is data here: change_diff reads the step number back from it, so it must
            // stay a plain number.
            auto* mark = picture->add_child(std::make_unique<engine::ColorRect>(
                std::to_string(s), engine::Color(0.9f, 0.35f, 0.2f, 1.0f)));
            mark->set_position(Vector2(6.0f * static_cast<float>(s - 1), 0));
            mark->set_size(Vector2(4, 4));
            mark->set_mouse_filter(MOUSE_FILTER_IGNORE);
        }
        picture->hide();
        map_scenes_.push_back(picture);
    }
}

// Ids start at 1, so id 1 shows the picture at index 0. An id outside the range hides them all.
void MapDifficultyIndicator::change_map(int64_t id) {
    for (size_t i = 0; i < map_scenes_.size(); ++i)
        map_scenes_[i]->set_visible(static_cast<int64_t>(i) == id - 1);
}

// Fractions are rounded down: 3.7 shows marks 1 to 3, and anything below 1 shows none. Hidden
// pictures are updated too, so change_map and change_diff can be called in either order.
void MapDifficultyIndicator::change_diff(double d) {
    const int64_t whole = static_cast<int64_t>(std::floor(d));
    for (engine::Control* picture : map_scenes_) {
        for (int i = 0; i < picture->get_child_count(); ++i) {
            auto* mark = dynamic_cast<engine::Control*>(picture->get_child(i));
            if (mark == nullptr) continue;
            // std::stoll throws on a name that doesn't start with a number, so other controls must
            // not be added to a picture.
            const int64_t number = std::stoll(mark->get_name());
            mark->set_visible(number <= whole);
        }
    }
}

// --- Endless preview ---------------------------------------------------------------------------------------

void EndlessPreview::_resized() {
    // The pointers can still be null, because the constructor sets the size before it creates the
    // pictures.
    for (engine::TextureRect* r : {texture_b_, texture_a_})
        if (r != nullptr) r->set_size(get_size());
}

EndlessPreview::EndlessPreview(std::string name) : engine::Control(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    set_size(Vector2(64, 36));
    // Child order is drawing order: B lies at the bottom, A fades in over it, and the stars come
    // on top of both.
    texture_b_ = add_child(std::make_unique<engine::TextureRect>("TextureB"));
    texture_a_ = add_child(std::make_unique<engine::TextureRect>("TextureA"));
    for (engine::TextureRect* r : {texture_b_, texture_a_}) {
        r->set_size(get_size());
        r->set_mouse_filter(MOUSE_FILTER_IGNORE);
    }
    texture_a_->set_modulate(engine::Color(1, 1, 1, 0));
    stars_ = create_child<engine::Control>("Stars");
    stars_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    for (int i = 0; i < 6; ++i) {
        auto* star = stars_->add_child(std::make_unique<engine::ColorRect>(
            "Star" + std::to_string(i), engine::Color(1.0f, 0.94f, 0.48f, 1.0f)));
        // Columns are 10 apart and the rows repeat after three stars, giving heights of 4, 10, 16,
        // 4, 10, 16.
        star->set_position(
            Vector2(6.0f + 10.0f * static_cast<float>(i), 4.0f + 6.0f * static_cast<float>(i % 3)));
        star->set_size(Vector2(2, 2));
        star->set_mouse_filter(MOUSE_FILTER_IGNORE);
    }
    stars_->hide();
}

// Reads textures once to decide whether the loop runs, so they must be filled in before the
// preview enters the tree. A single texture is shown without any fading.
void EndlessPreview::_ready() {
    engine::Control::_ready();
    if (textures.size() < 2) {
        engine::push_warning("Need at least 2 textures.");
        if (!textures.empty()) texture_b_->set_texture(textures.front());
        return;
    }
    current_ = 0;
    texture_b_->set_texture(textures[0]);
    texture_a_->set_texture(textures[1]);
    hold();
}

// Waits, then starts the blend, whose end calls back here. With the default times a new texture
// takes over every 2.1 seconds.
void EndlessPreview::hold() {
    tween_ = create_tween();
    tween_->tween_interval(hold_time);
    tween_->tween_callback([this] { blend(); }, this);
}

void EndlessPreview::blend() {
    // Wraps around: with three textures, index 2 is followed by 0. The list must not be emptied
    // while the loop runs, since it is divided by and indexed here.
    const size_t next = (current_ + 1) % textures.size();
    texture_b_->set_texture(textures[current_]);
    texture_a_->set_texture(textures[next]);
    tween_ = create_tween();
    tween_->tween_method<float>(
        [this](float p) {
            // Only the upper picture's opacity changes; the lower one stays opaque, so the
            // background doesn't show through halfway.
            progress_ = p;
            texture_a_->set_modulate(engine::Color(1, 1, 1, p));
        },
        0.0f, 1.0f, transition_time);
    tween_->tween_callback(
        [this, next] {
            // The lower picture takes the new texture before the upper one turns transparent. Both
            // show the same image at that moment, so the swap can't be seen.
            current_ = next;
            progress_ = 0.0f;
            texture_b_->set_texture(textures[current_]);
            texture_a_->set_modulate(engine::Color(1, 1, 1, 0));
            hold();
        },
        this);
}

void EndlessPreview::show_stars() {
    stars_->show();
}

void EndlessPreview::hide_stars() {
    stars_->hide();
}

bool EndlessPreview::stars_shown() const {
    return stars_->is_visible();
}

} // namespace game
