/*
 * Builds, places, opens and closes a building's card. On first entering the tree fill() creates
 * the parts from the record, then open() waits a frame, places the card and widens it with a
 * tween. settle_layout() stacks the lower part under the description and runs again whenever the
 * text changes size. The built, show_cost, can_destroy and system settings choose the controls, so
 * they must be set before the card enters the tree. go_away() reverses the opening and frees the
 * card.
 */
#include "scenes/objects/building_popout.h"

#include <algorithm>

#include "engine/i18n/translation_server.h"
#include "engine/render/atlas_texture.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "resources/tree_servers.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::Color;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {
// The view size that open() keeps the card inside.
constexpr float VIEW_WIDTH = 480.0f;
constexpr float VIEW_HEIGHT = 270.0f;
constexpr float ROW = 12.0f;
// The least height of the description box; longer text grows beyond it.
constexpr float DESCRIPTION_HEIGHT = 22.0f;
} // namespace

BuildingPopout::BuildingPopout(std::string name) : engine::Control(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // The parts have their full width from the start, so clipping is what makes the widening size
    // reveal them.
    set_clip_contents(true);
}

void BuildingPopout::_enter_tree() {
    engine::Control::_enter_tree();
    // Entering the tree a second time must not build the parts and play the opening again.
    if (filled_) return;
    filled_ = true;
    // Invisible until open() has measured and placed the card, one frame later.
    set_modulate(Color(1, 1, 1, 0));
    if (!building_resource) {
        queue_free();
        return;
    }
    fill(tree_texts(*this, "BuildingPopout"));
    start_task(open());
}

// Upper parts go into content at fixed places, while all of variable height goes into below_, with
// by as the running height. Two heroes, two cost lines and a construct button give 24 + 24 + 18 =
// 66.
void BuildingPopout::fill(engine::TranslationServer& texts) {
    const AdventureBuilding& b = *building_resource;
    content = parts::panel(this, "Content", Vector2(0, 0), Vector2(WIDTH, 40));
    float y = 4.0f;
    parts::picture(content, "Picture", Vector2(4, y), Vector2(24, 24),
                   parts::record_texture(*this, b.building_sprite));
    name_label = parts::label(texts, content, "NameLabel", Vector2(30, y), Vector2(WIDTH - 34, 12),
                              b.building_name, engine::HorizontalAlignment::LEFT);
    description_label =
        parts::label(texts, content, "DescriptionLabel", Vector2(30, y + 12),
                     Vector2(WIDTH - 34, DESCRIPTION_HEIGHT), "", engine::HorizontalAlignment::LEFT);
    description_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    description_label->amt = b.building_impact;
    description_label->set_key(b.building_description);
    // What stands below the description moves down should the description wrap to more lines than
    // its box holds (in some languages): the card lays itself out again once the text has its size.
    below_ = parts::box(content, "Below", Vector2(0, y + 36.0f), Vector2(WIDTH, 0));
    float by = 0.0f;
    // One picture and name per hero class the building brings.
    for (size_t i = 0; i < b.unlocks_heros.size(); ++i) {
        const engine::Ref<CharClass>& cls = b.unlocks_heros[i];
        // An empty entry takes no row, though the index in the part names still counts it.
        if (!cls) continue;
        const std::string n = std::to_string(i);
        engine::Ref<engine::Texture> strip = parts::record_texture(*this, cls->art.char_texture);
        auto* icon = parts::picture(below_, "HeroIcon" + n, Vector2(6, by), Vector2(12, 12), {});
        // Cuts a square from the left end of the strip with the strip's height as its side: a 128
        // by 32 strip gives the first 32 by 32 pixels.
        if (strip)
            icon->set_texture(engine::AtlasTexture::create(
                strip, engine::Rect2(0, 0, static_cast<float>(strip->get_height()),
                                     static_cast<float>(strip->get_height()))));
        parts::label(texts, below_, "HeroName" + n, Vector2(20, by), Vector2(WIDTH - 24, ROW), cls->char_name,
                     engine::HorizontalAlignment::LEFT);
        by += ROW;
    }
    if (show_cost && !built) {
        cost_lines = parts::box(below_, "CostLines", Vector2(4, by), Vector2(WIDTH - 8, 0));
        float cy = 0.0f;
        for (const char* resource : {"coins", "wood", "ore"}) {
            const engine::Variant* amount = b.building_cost.getptr(engine::StringName(resource));
            // A resource absent from the cost gets no line and leaves no gap.
            if (amount == nullptr) continue;
            parts::label(texts, cost_lines, std::string("Cost_") + resource, Vector2(0, cy),
                         Vector2(WIDTH - 8, ROW),
                         texts.translate(resource == std::string("coins")  ? "Coins"
                                         : resource == std::string("wood") ? "Wood"
                                                                           : "Ore") +
                             ": " + std::to_string(amount->as_int()),
                         engine::HorizontalAlignment::LEFT);
            cy += ROW;
        }
        cost_lines->set_size(Vector2(WIDTH - 8, cy));
        by += cy;
    }
    if (built) {
        close_button =
            parts::button(texts, content, "CloseButton", "X", Vector2(WIDTH - 16, 2), Vector2(14, 12));
        close_button->pressed.connect(this, [this] {
            // Hidden at once, so it cannot be pressed again while the card closes.
            close_button->hide();
            go_away();
        });
        // Removal is offered only on a built card, so can_destroy has no effect on the others.
        if (can_destroy) {
            remove_button =
                parts::button(texts, below_, "RemoveButton", "Remove", Vector2(4, by + 2), Vector2(60, 14));
            remove_button->pressed.connect(this, [this] { _on_remove_pressed(); });
            by += 18.0f;
        }
    }
    if (system != "PC" && !built) {
        construct_button =
            parts::button(texts, below_, "ConstructButton", "Construct", Vector2(4, by + 2), Vector2(70, 14));
        construct_button->pressed.connect(this, [this] { construct.emit(); });
        by += 18.0f;
    }
    // Must be set before settle_layout(), which adds this height to the card.
    below_->set_size(Vector2(WIDTH, by));
    settle_layout();
    description_label->minimum_size_changed.connect(this, [this] { settle_layout(); });
    description_label->resized.connect(this, [this] { settle_layout(); });
    arrow = parts::rect(this, "Arrow", Vector2(-3, 0), Vector2(4, 4), Color(0.55f, 0.45f, 0.30f, 1.0f));
    if (!use_padding || built) set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Cards that carry buttons catch the mouse; a plain hover card on a PC does not.
    if (system != "PC" || built) content->set_mouse_filter(MOUSE_FILTER_STOP);
}

void BuildingPopout::settle_layout() {
    // Resizing the description below can emit the very signals that call this method, so nested
    // calls return at once.
    if (settling_) return;
    settling_ = true;
    // Takes the largest of the minimum box, the present size and the height of the wrapped lines.
    // The label stands at y 16: text 22 high puts the lower part at 16 + 24 = 40, and text 30 high
    // at 16 + 32 = 48.
    const float text_height =
        std::max({DESCRIPTION_HEIGHT, description_label->get_size().y,
                  float(description_label->get_line_count()) * description_label->get_line_height()});
    description_label->set_size(Vector2(WIDTH - 34, text_height));
    const float below_y = description_label->get_position().y + std::max(24.0f, text_height + 2.0f);
    below_->set_position(Vector2(0, below_y));
    content_height_ = below_y + below_->get_size().y + 4.0f;
    content->set_size(Vector2(WIDTH, content_height_));
    // The body stays one pixel inside the border on each side, hence 2 less in both directions.
    for (const char* part : {"Border", "Body"})
        if (auto* r = content->get_node_as<engine::ColorRect>(part))
            r->set_size(std::string(part) == "Border" ? Vector2(WIDTH, content_height_)
                                                      : Vector2(WIDTH - 2, content_height_ - 2));
    // An open card's clip follows.
    if (opened_) set_size(Vector2(get_size().x, content_height_));
    settling_ = false;
}

// Puts the card right of the target and centres it vertically. For target (400, 100), card 132 by
// 80 and view 480 by 270, x would be 406 but is held at 480 - 132 - 8 = 340, and y is 60. The
// inner max keeps the upper bound from falling below the lower one, which std::clamp requires; an
// oversized card then sits at the top or left margin.
Vector2 BuildingPopout::placed_at(Vector2 target, Vector2 card, Vector2 view, bool padding, float top) {
    Vector2 at(target.x + ARROW_GAP_FROM_BUILDING, target.y - card.y / 2.0f);
    if (padding) {
        at.x = std::clamp(at.x, PADDING_FROM_SCREEN,
                          std::max(PADDING_FROM_SCREEN, view.x - card.x - PADDING_FROM_SCREEN));
        at.y = std::clamp(at.y, top, std::max(top, view.y - card.y - PADDING_FROM_SCREEN));
    }
    return at;
}

// Waits one frame so the labels can take their size before the card is measured.
engine::Task BuildingPopout::open() {
    co_await engine::next_frame();
    settle_layout();
    min_y = 9.0f;
    // Keeps the arrow 9 pixels from the card's top and bottom; on a very short card both limits
    // meet at 9.
    max_y = std::max(min_y, content_height_ - 9.0f);
    // Full height but no width, so the tween opens the card sideways.
    set_size(Vector2(0, content_height_));
    if (built || !use_padding) {
        // Centred on where it was put, kept between the top margin and the bottom of the view.
        const float target_y = get_position().y;
        const float top =
            std::clamp(target_y - content_height_ / 2.0f, top_margin,
                       std::max(top_margin, VIEW_HEIGHT - content_height_ - PADDING_FROM_SCREEN));
        set_position(Vector2(get_position().x, top));
        // The arrow keeps pointing at the target when the card was pushed aside. With height 60
        // and target y 20, the top moves from -10 to 8 and the arrow sits at 12.
        arrow_y = std::clamp(target_y - top, min_y, max_y);
    } else {
        set_position(placed_at(target_global, Vector2(WIDTH, content_height_),
                               Vector2(VIEW_WIDTH, VIEW_HEIGHT), true, top_margin));
        arrow_y = std::clamp(target_global.y - get_position().y, min_y, max_y);
    }
    arrow->set_position(Vector2(0, arrow_y - 2.0f));
    tween_ = create_tween();
    tween_->set_parallel(true);
    tween_->tween_property(modulate_property(), Color(1, 1, 1, 1), OPEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN);
    tween_->tween_property(size_property(), Vector2(WIDTH, content_height_), OPEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN);
    // Runs after both parallel tweens. The size tween aims at a height fixed when it started, so
    // settling again picks up text that grew meanwhile; from here on settle_layout() resizes the
    // card itself.
    tween_->chain()->tween_callback(
        [this] {
            opened_ = true;
            settle_layout();
        },
        this);
}

// Works once; later calls return, so a single closing tween runs and frees the card. Outside the
// tree it frees the card without a tween.
void BuildingPopout::go_away() {
    if (going_) return;
    going_ = true;
    if (!is_inside_tree()) {
        queue_free();
        return;
    }
    // An unfinished opening would otherwise keep driving the same size and alpha.
    if (tween_) tween_->kill();
    tween_ = create_tween();
    tween_->set_parallel(true);
    tween_->tween_property(modulate_property(), Color(1, 1, 1, 0), OPEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    tween_->tween_property(size_property(), Vector2(1, get_size().y), OPEN_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    tween_->chain()->tween_callback([this] { queue_free(); }, this);
}

// Needs two presses: the first arms the button and changes its text, the second within 2 seconds
// emits destroy_building and closes the card.
void BuildingPopout::_on_remove_pressed() {
    if (remove_button == nullptr) return;
    if (!remove_armed_) {
        remove_armed_ = true;
        remove_button->set_key("Are you Sure?");
        start_task(remove_timeout(++remove_token_));
        return;
    }
    remove_armed_ = false;
    // Makes the pending timeout stale, so it no longer touches the button.
    ++remove_token_;
    destroy_building.emit();
    go_away();
}

// Disarms only if its token is still the latest. Arming hands out token 1; confirming after one
// second raises it to 2, and the timeout for 1 then ends without effect.
engine::Task BuildingPopout::remove_timeout(int64_t token) {
    co_await engine::wait_seconds(DESTROY_CONFIRM_SEC);
    if (token != remove_token_) co_return;
    remove_armed_ = false;
    if (remove_button != nullptr) remove_button->set_key("Remove");
}

} // namespace game
