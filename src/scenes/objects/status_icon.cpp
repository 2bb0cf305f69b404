/*
 * Implements the pooled status icon and the stock that makes such icons ahead of need. An icon
 * builds its nodes and four animations once, and setup and the play methods then only switch
 * between them. The expire animation ends by calling icon_left, which hides the icon and tells its
 * owner through tag_expired. The stock keeps its icons outside the tree and hands over ownership
 * with take.
 */
#include "scenes/objects/status_icon.h"

#include <memory>

#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

namespace game {

using engine::Animation;
using engine::Color;
using engine::Ref;
using engine::StringName;
using engine::Vector2;

namespace {
// The animations' names, made once: icons pop in and pulse on every status a hit adds.
struct AnimationNames {
    StringName popin{"popin"}, refresh{"refresh"}, fading{"fading"}, expire{"expire"};
};
const AnimationNames& animation_names() {
    static const AnimationNames names;
    return names;
}
} // namespace

StatusIcon::StatusIcon() : engine::Control("StatusIcon") {
    set_custom_minimum_size(Vector2(SIZE, SIZE));
    set_size(Vector2(SIZE, SIZE));
    // Scaling works around the pivot, so the centre keeps the pop and the pulse in place.
    set_pivot_offset(Vector2(SIZE / 2.0f, SIZE / 2.0f));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    sprite_ = create_child<engine::TextureRect>();
    sprite_->set_name("Sprite");
    sprite_->set_size(Vector2(SIZE, SIZE));
    sprite_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    waiting_label_ = std::make_unique<engine::Label>();
    // stack_label_ stays valid for the icon's whole life: waiting_label_ owns the label at first,
    // and the icon does once _apply_visuals adds it as a child.
    stack_label_ = waiting_label_.get();
    stack_label_->set_name("StackLabel");
    stack_label_->set_position(Vector2(SIZE - 7.0f, SIZE - 9.0f));
    stack_label_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    stack_label_->hide();
    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");

    const auto scale_track = [this](Animation& a) {
        return a.add_value_track<Vector2>([this](const Vector2& s) { set_scale(s); }, this);
    };
    const auto alpha_track = [this](Animation& a) {
        return a.add_value_track<Color>([this](const Color& c) { set_modulate(c); }, this);
    };
    const Color opaque = Color::white();
    const Color faint(1.0f, 1.0f, 1.0f, 0.35f);
    const Color clear(1.0f, 1.0f, 1.0f, 0.0f);

    auto popin = engine::make_ref<Animation>(POPIN_SEC);
    int s = scale_track(*popin);
    popin->value_track_insert_key(s, 0.0, Vector2(0.2f, 0.2f));
    // The pop overshoots: it reaches 1.25 at 0.14 of its 0.2 seconds, then settles to 1.
    popin->value_track_insert_key(s, POPIN_SEC * 0.7, Vector2(1.25f, 1.25f));
    popin->value_track_insert_key(s, POPIN_SEC, Vector2(1.0f, 1.0f));
    anim_->add_animation(animation_names().popin, popin);

    auto refresh = engine::make_ref<Animation>(REFRESH_SEC);
    s = scale_track(*refresh);
    refresh->value_track_insert_key(s, 0.0, Vector2(1.0f, 1.0f));
    refresh->value_track_insert_key(s, REFRESH_SEC / 2.0, Vector2(1.3f, 1.3f));
    refresh->value_track_insert_key(s, REFRESH_SEC, Vector2(1.0f, 1.0f));
    anim_->add_animation(animation_names().refresh, refresh);

    // Loops until something stops it. The first and last keys are both opaque, so the blink has no
    // jump where it wraps.
    auto fading = engine::make_ref<Animation>(FADING_SEC, Animation::LOOP_LINEAR);
    int a = alpha_track(*fading);
    fading->value_track_insert_key(a, 0.0, opaque);
    fading->value_track_insert_key(a, FADING_SEC / 2.0, faint);
    fading->value_track_insert_key(a, FADING_SEC, opaque);
    anim_->add_animation(animation_names().fading, fading);

    auto expire = engine::make_ref<Animation>(EXPIRE_SEC);
    a = alpha_track(*expire);
    expire->value_track_insert_key(a, 0.0, opaque);
    expire->value_track_insert_key(a, EXPIRE_SEC, clear);
    s = scale_track(*expire);
    expire->value_track_insert_key(s, 0.0, Vector2(1.0f, 1.0f));
    expire->value_track_insert_key(s, EXPIRE_SEC, Vector2(0.4f, 0.4f));
    // The call sits on the last key, so an expiry that is stopped early never reaches icon_left
    // and emits no tag_expired.
    const int calls = expire->add_method_track(this);
    expire->method_track_insert_key(calls, EXPIRE_SEC, [this] { icon_left(); });
    anim_->add_animation(animation_names().expire, expire);
}

StatusIcon::~StatusIcon() = default;

void StatusIcon::_enter_tree() {
    _apply_visuals();
}

// Clears what an interrupted animation left behind. The pop and the pulse have no alpha track, so
// an icon caught mid-blink or mid-expiry would otherwise stay partly transparent.
void StatusIcon::_show_opaque() {
    show();
    set_modulate(Color::white());
    set_scale(Vector2(1.0f, 1.0f));
    anim_->stop();
}

void StatusIcon::setup(std::string_view new_tag, const Ref<engine::Texture>& new_icon, int64_t new_stacks,
                       int new_class) {
    tag.assign(new_tag);
    icon = new_icon;
    stacks = new_stacks;
    status_class = new_class;
    _show_opaque();
    _apply_visuals();
    anim_->play(animation_names().popin);
}

void StatusIcon::play_refresh() {
    _show_opaque();
    _apply_visuals();
    anim_->play(animation_names().refresh);
}

void StatusIcon::play_fading() {
    show();
    anim_->stop();
    anim_->play(animation_names().fading);
}

void StatusIcon::play_expire() {
    show();
    anim_->stop();
    anim_->play(animation_names().expire);
}

void StatusIcon::reset_for_pool() {
    // Stopped first, so that no running animation writes over the values reset below or announces
    // an expiry for an idle icon.
    anim_->stop();
    tag.clear();
    icon = Ref<engine::Texture>();
    stacks = 0;
    status_class = 0;
    set_modulate(Color::white());
    set_scale(Vector2(1.0f, 1.0f));
    // The sprite holds its own reference, so both must be dropped for a pooled icon to let go of
    // its texture.
    sprite_->set_texture(Ref<engine::Texture>());
    stack_label_->set_text("");
    stack_label_->hide();
    hide();
}

void StatusIcon::icon_left() {
    // Hidden before the signal: a listener may reuse the icon at once through setup, and hiding
    // afterwards would undo its show().
    hide();
    tag_expired.emit(this);
}

void StatusIcon::_apply_visuals() {
    // A refresh shows the picture it already shows: nothing to lay out or draw again.
    if (sprite_->get_texture() != icon) sprite_->set_texture(icon);
    // A single stack shows no number; 3 stacks show "3".
    if (stacks > 1) {
        // The move leaves waiting_label_ null, so the label joins the icon only once, and later
        // changes just set its text.
        if (waiting_label_) add_child(std::move(waiting_label_));
        stack_label_->set_text(std::to_string(stacks));
        stack_label_->show();
    } else {
        stack_label_->set_text("");
        stack_label_->hide();
    }
}

// Counts waiting icons, not made ones: with 10 waiting and a count of 16 it makes 6. These also
// raise made_ and so use up part of the plan fill_some works through.
void StatusIconStock::prepare(size_t count) {
    icons_.reserve(count);
    while (icons_.size() < count) {
        icons_.push_back(std::make_unique<StatusIcon>());
        ++made_;
    }
}

bool StatusIconStock::fill_some(size_t count) {
    icons_.reserve(planned_);
    // made_ does not fall when an icon is taken, so the plan is a total and not a level to keep
    // up. With 384 planned and 16 a call, the 24th call makes the last ones and returns false.
    for (size_t i = 0; i < count && made_ < planned_; ++i) {
        icons_.push_back(std::make_unique<StatusIcon>());
        ++made_;
    }
    return made_ < planned_;
}

std::unique_ptr<StatusIcon> StatusIconStock::take() {
    if (icons_.empty()) return nullptr;
    // Taken from the back, so the other icons need not move.
    std::unique_ptr<StatusIcon> icon = std::move(icons_.back());
    icons_.pop_back();
    return icon;
}

} // namespace game
